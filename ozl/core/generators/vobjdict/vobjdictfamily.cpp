// Registers the "gen_vobjdict.c" generators with the generation run.

#include "generatorregistry.h"
#include "vobjdictgenerator.h"
#include "vobjdictgeneratorv4.h"

namespace {

GeneratorFamily vobjDictFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        VobjDictGeneratorBase* generator = nullptr;
        if (request.v4)
            generator = new VobjDictGeneratorV4(request.compactArrayDescription);
        else
            generator = new VobjDictGenerator(request.compactArrayDescription);
        generator->setSpecialVirtualObjects(request.specialVirtualObjects);
        return generator;
    };
    // No virtual objects: no file (the run deletes a stale one).
    family.prepare = [](AbstractGenerator* generator) {
        return static_cast<VobjDictGeneratorBase*>(generator)->collectVirtualObjects();
    };
    return family;
}

const bool vobjDictFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::VobjDict, vobjDictFamily());

} // namespace
