// Registers the J1939 DBC generator with the generation run.

#include "dbcgenerator.h"
#include "generatorregistry.h"

namespace {

GeneratorFamily dbcFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest&) -> AbstractGenerator* { return new DBCGenerator; };
    return family;
}

const bool dbcFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::Dbc, dbcFamily());

} // namespace
