// Registers the "gen_define.h" generators and the C# build-properties writer
// with the generation run.

#include "csharpprops.h"
#include "defineheadergenerator.h"
#include "generatorregistry.h"

namespace {

// The constant gives the call a place at namespace scope, so the family is registered during
// static initialisation, without a call from elsewhere.
const bool registeredDefine = GeneratorRegistry::registerFamily(
        GeneratorKind::Define,
        {[](const GeneratorRequest& request) -> AbstractGenerator* {
             return new DefineHeaderGenerator(request.v4 ? ProjectOptions::Stack::V4 : ProjectOptions::Stack::Classic);
         },
         nullptr,
         [](AbstractGenerator* generator) {
             // A generator of another type gives nullptr here and so an empty user section.
             const auto* define = qobject_cast<DefineHeaderGenerator*>(generator);
             return define ? define->userSection() : QString();
         }});

const bool registeredProps = GeneratorRegistry::registerCSharpPropsWriter(&generateCSharpProps);

} // namespace
