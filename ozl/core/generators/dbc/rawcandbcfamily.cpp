// Registers the raw CAN DBC writer with the generation run.

#include "generatorregistry.h"
#include "rawcandbcgenerator.h"

namespace {

GeneratorFamily rawCanDbcFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest&) -> AbstractGenerator* { return new RawCANDBCGenerator; };
    return family;
}

const bool rawCanDbcFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::RawCanDbc, rawCanDbcFamily());

} // namespace
