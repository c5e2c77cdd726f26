// Registers the multi-protocol generators ("gen_mp.c", "gen_rawcan.c",
// "gen_uds.c") with the generation run.

#include "generatorregistry.h"
#include "multiprogenerator.h"
#include "multiprogeneratorv4.h"

namespace {

GeneratorFamily multiProFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        if (request.v4)
            return new MultiProGeneratorV4;
        return new MultiProGenerator;
    };
    return family;
}

const bool multiProFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::MultiPro, multiProFamily());

} // namespace
