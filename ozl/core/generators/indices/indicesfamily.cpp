// Registers the index defines generator with the generation run.

#include "generatorregistry.h"
#include "indicesgenerator.h"

namespace {

const bool registeredIndices = GeneratorRegistry::registerFamily(
        GeneratorKind::Indices, {[](const GeneratorRequest& request) -> AbstractGenerator* {
            auto* generator = new IndicesGenerator;
            generator->setLineList(request.lineList);
            generator->setClaimlessLines(request.claimlessLines);
            return generator;
        },
        nullptr, nullptr});

} // namespace
