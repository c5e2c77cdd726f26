// Registers the "gen_objdict.c" generators with the generation run.

#include "generatorregistry.h"
#include "objdictgenerator.h"
#include "objdictgeneratorv4.h"

namespace {

GeneratorFamily objDictFamily()
{
    GeneratorFamily family;
    // The caller receives a plain pointer from new and takes over its lifetime. The SDO server
    // setting is applied to either variant before it is handed out.
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        ObjDictGeneratorBase* generator = nullptr;
        if (request.v4)
            generator = new ObjDictGeneratorV4(request.compactArrayDescription);
        else
            generator = new ObjDictGenerator(request.compactArrayDescription);
        generator->setCam11Cam21SdoServer(request.cia510SdoServer);
        return generator;
    };
    return family;
}

// The constant exists for its initialiser, which performs the registration during static
// initialisation.
const bool objDictFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::ObjDict, objDictFamily());

} // namespace
