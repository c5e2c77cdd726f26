/*
 * Defines the defaulted special members of Pyrrhe out of line.
 */
#include "pyrrhe.h"

Pyrrhe::Pyrrhe() = default;
Pyrrhe::Pyrrhe(const Pyrrhe&) = default;
Pyrrhe::Pyrrhe(Pyrrhe&&) noexcept = default;
Pyrrhe& Pyrrhe::operator=(const Pyrrhe&) = default;
Pyrrhe& Pyrrhe::operator=(Pyrrhe&&) noexcept = default;
