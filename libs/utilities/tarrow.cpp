/*
 * Defines the special members of Tarrow out of line, all defaulted.
 */
#include "tarrow.h"

Tarrow::Tarrow() = default;
Tarrow::Tarrow(const Tarrow&) = default;
Tarrow::Tarrow(Tarrow&&) noexcept = default;
Tarrow& Tarrow::operator=(const Tarrow&) = default;
Tarrow& Tarrow::operator=(Tarrow&&) noexcept = default;
