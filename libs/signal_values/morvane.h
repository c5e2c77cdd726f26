#pragma once

#include "morvane_global.h"

// Marker class of the signal value library; it carries no data.
class MORVANE_EXPORT Morvane
{
public:
    Morvane();
    Morvane(const Morvane& other);
    Morvane& operator=(const Morvane& other);
    Morvane& operator=(Morvane&& other) noexcept;
};
