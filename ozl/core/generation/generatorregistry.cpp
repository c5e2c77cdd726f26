/*
 * Keeps one process-wide table from generator kind to factory functions, plus a single writer for
 * the C# props files. Lookups hand out copies made under the mutex, so a later replacement does
 * not alter what a caller already holds. create() and isAvailable() both go through family(),
 * which makes an unregistered kind and a family without a create function look the same to them.
 * outputName() does not depend on registration, so a message can name the output of a kind that
 * has no factory.
 */
#include "generatorregistry.h"

#include <QHash>
#include <QMutex>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<int, GeneratorFamily> families;
    GeneratorRegistry::CSharpPropsWriter cSharpProps;
};

Registry& registry()
{
    // Built on the first call, because families register from static initialisers in other source
    // files, whose order against a namespace-scope object here would not be defined.
    static Registry instance;
    return instance;
}

} // namespace

bool GeneratorRegistry::registerFamily(GeneratorKind kind, GeneratorFamily family)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.families.insert(static_cast<int>(kind), std::move(family));
    return true;
}

void GeneratorRegistry::unregisterFamily(GeneratorKind kind)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.families.remove(static_cast<int>(kind));
}

bool GeneratorRegistry::isAvailable(GeneratorKind kind)
{
    return static_cast<bool>(family(kind).create);
}

GeneratorFamily GeneratorRegistry::family(GeneratorKind kind)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.families.value(static_cast<int>(kind));
}

AbstractGenerator* GeneratorRegistry::create(const GeneratorRequest& request)
{
    const GeneratorFamily f = family(request.kind);
    // The factory runs after family() has released the mutex, so it may call the registry itself;
    // QMutex is not recursive and would deadlock if it were still held.
    return f.create ? f.create(request) : nullptr;
}

bool GeneratorRegistry::registerCSharpPropsWriter(CSharpPropsWriter writer)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.cSharpProps = std::move(writer);
    return true;
}

GeneratorRegistry::CSharpPropsWriter GeneratorRegistry::cSharpPropsWriter()
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.cSharpProps;
}

QString GeneratorRegistry::outputName(GeneratorKind kind)
{
    switch (kind) {
    case GeneratorKind::Indices: return QStringLiteral("gen_indices.h");
    case GeneratorKind::TextDoc: return QStringLiteral("textual documentation");
    case GeneratorKind::Html: return QStringLiteral("HTML documentation");
    case GeneratorKind::ObjDict: return QStringLiteral("gen_objdict.c");
    case GeneratorKind::VobjDict: return QStringLiteral("gen_vobjdict.c");
    case GeneratorKind::MultiPro: return QStringLiteral("gen_mp.c");
    case GeneratorKind::J1939TextDoc: return QStringLiteral("j1939 textual documentation");
    case GeneratorKind::RawCanTextDoc: return QStringLiteral("rawcan_doc.txt");
    case GeneratorKind::RawCanDbc: return QStringLiteral("raw CAN DBC file");
    case GeneratorKind::J1939Html: return QStringLiteral("J1939 HTML documentation");
    case GeneratorKind::Dbc: return QStringLiteral("DBC File");
    case GeneratorKind::Srdo: return QStringLiteral("gen_srdo.c");
    case GeneratorKind::Define: return QStringLiteral("gen_define.h");
    case GeneratorKind::Pgn: return QStringLiteral("gen_pgn.c");
    case GeneratorKind::Eds: return QStringLiteral("EDS file");
    case GeneratorKind::ExtDecl: return QStringLiteral("gen_extern_decl.h");
    case GeneratorKind::Sdm: return QStringLiteral("gen_sdg.c");
    case GeneratorKind::Indication: return QStringLiteral("gen_indication.h");
    case GeneratorKind::Csv: return QStringLiteral("CSV documentation");
    case GeneratorKind::Icsv: return QStringLiteral("ICSV documentation");
    case GeneratorKind::Xdd: return QStringLiteral("XDD file");
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn about a kind that has no name here.
    return QString();
}
