/*
 * Adds only construction and destruction; the base class does the work.
 */
#include "codefinegenerator.h"

CoDefineGenerator::CoDefineGenerator()
    : DefineHeaderGenerator(false)
{
}

CoDefineGenerator::~CoDefineGenerator() = default;
