// Registers the "gen_extern_decl.h" / "gen_var_decl.c" generator with the
// generation run.

#include "extdeclgenerator.h"
#include "generatorregistry.h"

namespace {

GeneratorFamily extDeclFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        return new ExtDeclGenerator(request.v4 ? ProjectOptions::Stack::V4 : ProjectOptions::Stack::Classic);
    };
    return family;
}

// The constant matters only for its initialiser: when the program sets up its static data,
// registerFamily() is called and the family becomes known to the registry.
const bool extDeclFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::ExtDecl, extDeclFamily());

} // namespace
