// Registers the EDS writer with the generation run.

#include "edsgenerator.h"
#include "generatorregistry.h"

namespace {

GeneratorFamily edsFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        return new EDSGenerator(request.edsVariant, request.canFd, request.classical);
    };
    return family;
}

const bool edsFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Eds, edsFamily());

} // namespace
