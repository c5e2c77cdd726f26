/*
 * Defines the defaulted special members of Morvane out of line.
 */
#include "morvane.h"

Morvane::Morvane() = default;
Morvane::Morvane(const Morvane&) = default;
Morvane& Morvane::operator=(const Morvane&) = default;
Morvane& Morvane::operator=(Morvane&&) noexcept = default;
