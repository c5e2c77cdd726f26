// Registers the documentation writers (text, HTML, CSV, ICSV) with the
// generation run.

#include "csvgenerator.h"
#include "generatorregistry.h"
#include "htmlgenerator.h"
#include "icsvgenerator.h"
#include "j1939htmlgenerator.h"
#include "j1939textdocgenerator.h"
#include "rawcantextdocgenerator.h"
#include "textdocgenerator.h"

namespace {

// One instantiation per generator class that needs nothing from the request. The lambda captures
// nothing and makes a new generator on each call.
template <typename Generator>
GeneratorFamily plainFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest&) -> AbstractGenerator* { return new Generator; };
    return family;
}

// Separate from plainFamily because this generator takes an option from the request.
GeneratorFamily icsvFamily()
{
    GeneratorFamily family;
    family.create = [](const GeneratorRequest& request) -> AbstractGenerator* {
        auto* generator = new ICSVGenerator;
        // An unset option leaves the generator's own default in place, which is different from
        // passing false.
        if (request.writeDescription.has_value())
            generator->setWriteDescription(*request.writeDescription);
        return generator;
    };
    return family;
}

// The constant exists for its initialiser, which performs the registrations during static
// initialisation. The && chain runs from top to bottom and stops at the first registration that
// returns false, leaving the later kinds unregistered.
const bool docsFamilyRegistered = GeneratorRegistry::registerFamily(GeneratorKind::TextDoc, plainFamily<TextDocGenerator>())
                     && GeneratorRegistry::registerFamily(GeneratorKind::J1939TextDoc, plainFamily<J1939TextDocGenerator>())
                     && GeneratorRegistry::registerFamily(GeneratorKind::RawCanTextDoc, plainFamily<RawCANTextDocGenerator>())
                     && GeneratorRegistry::registerFamily(GeneratorKind::Html, plainFamily<HTMLGenerator>())
                     && GeneratorRegistry::registerFamily(GeneratorKind::J1939Html, plainFamily<J1939HTMLGenerator>())
                     && GeneratorRegistry::registerFamily(GeneratorKind::Csv, plainFamily<CSVGenerator>())
                     && GeneratorRegistry::registerFamily(GeneratorKind::Icsv, icsvFamily());

} // namespace
