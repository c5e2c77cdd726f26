// Registers the XDD writer with the generation run.

#include "generatorregistry.h"
#include "xddgenerator.h"

namespace {

GeneratorFamily xddFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest&) -> AbstractGenerator* { return new XDDGenerator; };
    return family;
}

const bool xddFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Xdd, xddFamily());

} // namespace
