// Registers the "gen_extern_decl.h" / "gen_var_decl.c" generators with the
// generation run.

#include "extdeclgenerator.h"
#include "extdeclgeneratorv4.h"
#include "generatorregistry.h"

namespace {

GeneratorFamily extDeclFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        if (request.v4)
            return new ExtDeclGeneratorV4;
        return new ExtDeclGenerator;
    };
    return family;
}

const bool registered = GeneratorRegistry::registerFamily(GeneratorKind::ExtDecl, extDeclFamily());

} // namespace
