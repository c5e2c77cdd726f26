// Registers the "gen_pgn.c" generators with the generation run.

#include "generatorregistry.h"
#include "pgngenerator.h"
#include "pgngeneratorv4.h"

namespace {

GeneratorFamily pgnFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        if (request.v4)
            return new PGNGeneratorV4;
        return new PGNGenerator;
    };
    return family;
}

// Registration happens as a side effect of initialising this constant during static
// initialisation, before main() normally starts; the variable itself only keeps the result of that
// call.
const bool pgnFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Pgn, pgnFamily());

} // namespace
