// Registers the safety generators ("gen_sdg.c", "gen_srdo.c") with the
// generation run.

#include "generatorregistry.h"
#include "sdmgenerator.h"
#include "sdmgeneratorv4.h"
#include "srdogeneratorstatic.h"

namespace {

// The lambda runs once per request and picks the class by the stack version. The generator is
// returned as a raw pointer that nothing here deletes.
GeneratorFamily sdmFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        if (request.v4)
            return new SDMGeneratorV4;
        return new SDMGenerator;
    };
    return family;
}

GeneratorFamily srdoFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        auto* generator = new SrdoGeneratorStatic;
        generator->setStaticData(request.staticSrdoData ? 1 : 0);
        return generator;
    };
    return family;
}

// The constants exist for their initializers: registration happens during static initialization,
// before main, so the registry must already be usable then.
const bool sdmRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Sdm, sdmFamily());
const bool srdoRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Srdo, srdoFamily());

} // namespace
