/*
 * Runs the shared declaration generator with its V4 switch on.
 */
#include "extdeclgeneratorv4.h"

ExtDeclGeneratorV4::ExtDeclGeneratorV4()
    : ExtDeclGeneratorBase(true)
{
}

ExtDeclGeneratorV4::~ExtDeclGeneratorV4() = default;
