#pragma once

#include "pyrrhe_global.h"

// Marker class of the library; it carries no data.
class PYRRHE_EXPORT Pyrrhe
{
public:
    Pyrrhe();
    Pyrrhe(const Pyrrhe& other);
    Pyrrhe(Pyrrhe&& other) noexcept;
    Pyrrhe& operator=(const Pyrrhe& other);
    Pyrrhe& operator=(Pyrrhe&& other) noexcept;
};
