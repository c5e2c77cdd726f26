// Registers the "gen_define.h" generators and the C# build-properties writer
// with the generation run.

#include "codefinegenerator.h"
#include "csharpprops.h"
#include "gendefinegenerator.h"
#include "generatorregistry.h"

namespace {

const bool registeredDefine = GeneratorRegistry::registerFamily(
        GeneratorKind::Define,
        {[](const GeneratorRequest& request) -> AbstractGenerator* {
             if (request.v4)
                 return new GenDefineGenerator;
             return new CoDefineGenerator;
         },
         nullptr,
         [](AbstractGenerator* generator) {
             const auto* define = qobject_cast<DefineHeaderGenerator*>(generator);
             return define ? define->userSection() : QString();
         }});

const bool registeredProps = GeneratorRegistry::registerCSharpPropsWriter(&generateCSharpProps);

} // namespace
