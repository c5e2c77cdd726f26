/*
 * Adds nothing to its base class but the constructor argument true.
 */
#include "gendefinegenerator.h"

GenDefineGenerator::GenDefineGenerator()
    : DefineHeaderGenerator(true)
{
}

GenDefineGenerator::~GenDefineGenerator() = default;
