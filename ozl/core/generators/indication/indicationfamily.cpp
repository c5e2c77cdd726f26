// Registers the "gen_indication.h" generators with the generation run.

#include "generatorregistry.h"
#include "indicationgenerator.h"
#include "indicationgeneratorv4.h"

namespace {

GeneratorFamily indicationFamily()
{
    GeneratorFamily family;
    // Each call allocates a new generator and hands it to the caller; request.v4 picks the stack.
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        if (request.v4)
            return new IndicationGeneratorV4;
        return new IndicationGenerator;
    };
    return family;
}

// Registration is a side effect of initialising this constant, without any explicit call.
const bool indicationFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Indication, indicationFamily());

} // namespace
