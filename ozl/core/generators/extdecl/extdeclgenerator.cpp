#include "extdeclgenerator.h"

ExtDeclGenerator::ExtDeclGenerator()
    : ExtDeclGeneratorBase(false)
{
}

ExtDeclGenerator::~ExtDeclGenerator() = default;
