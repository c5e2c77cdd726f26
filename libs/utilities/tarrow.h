#pragma once

#include "tarrow_global.h"

// Marker class of the library; it carries no data.
class TARROW_EXPORT Tarrow
{
public:
    Tarrow();
    Tarrow(const Tarrow& other);
    Tarrow(Tarrow&& other) noexcept;
    Tarrow& operator=(const Tarrow& other);
    Tarrow& operator=(Tarrow&& other) noexcept;
};
