#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AbstractGenerator;

// The generator families the generation run knows, in the terms of its
// sequence. A family is available once its library part has registered a
// factory for it; until then the run reports it as not available.
enum class GeneratorKind {
    Indices,          // gen_indices.h
    TextDoc,          // <base>_doc.txt of a CANopen line
    Html,             // HTML documentation of a CANopen line
    ObjDict,          // gen_objdict.c (+ user header)
    VobjDict,         // gen_vobjdict.c
    MultiPro,         // gen_mp.c
    J1939TextDoc,     // <base>_doc.txt of a J1939 line
    RawCanTextDoc,    // <base>_doc.txt of a raw CAN line
    RawCanDbc,        // <base>.dbc of a raw CAN line
    J1939Html,        // HTML documentation of a J1939 line
    Dbc,              // <base>.dbc of a J1939 line
    Srdo,             // gen_srdo.c
    Define,           // gen_define.h
    Pgn,              // gen_pgn.c
    Eds,              // <base>.eds
    ExtDecl,          // gen_extern_decl.h
    Sdm,              // gen_sdg.c
    Indication,       // gen_indication.h
    Csv,              // <base>.csv
    Icsv,             // <base>.icsv
    Xdd               // <base>.xdd
};

// What the run asks of a family's factory beyond the common setters.
struct GeneratorRequest
{
    GeneratorKind kind = GeneratorKind::Define;
    bool v4 = false;                        // V4 stack variant
    bool compactArrayDescription = false;   // object dictionaries
    bool cia510SdoServer = false;           // ObjDict on the CAM11/CAM21 road
    bool staticSrdoData = false;            // Srdo
    bool specialVirtualObjects = false;     // VobjDict
    QList<quint8> lineList;                 // Indices
    QList<quint8> claimlessLines;           // Indices: lines without PGN 60928 in its view
    std::optional<bool> writeDescription;   // Icsv (only set when false)
    QString edsVariant;                     // Eds
    bool canFd = false;                     // Eds
    bool classical = false;                 // Eds
};

struct GeneratorFamily
{
    // Creates the generator (no parent; the run deletes it).
    std::function<AbstractGenerator*(const GeneratorRequest&)> create;
    // Optional; called after the setters and before checkOutputWritable().
    // False: there is nothing to generate (no virtual objects).
    std::function<bool(AbstractGenerator*)> prepare;
    // Optional; called after the job: the user section kept from an
    // existing gen_define.h.
    std::function<QString(AbstractGenerator*)> userSection;
};

// Factories of the generator families. A family registers itself from its
// own source file, e.g.
//   static const bool registered = GeneratorRegistry::registerFamily(
//       GeneratorKind::Pgn, { [](const GeneratorRequest& r) -> AbstractGenerator* {
//           return r.v4 ? new PGNGeneratorV4 : new PGNGenerator; } });
// Registration happens at start-up or in tests, before a run.
class GeneratorRegistry
{
public:
    // Replaces an earlier registration of the kind. Returns true.
    static bool registerFamily(GeneratorKind kind, GeneratorFamily family);
    static void unregisterFamily(GeneratorKind kind);
    static bool isAvailable(GeneratorKind kind);
    // An empty family (no create) when the kind is not registered.
    static GeneratorFamily family(GeneratorKind kind);
    // nullptr when the kind is not registered or its factory declines.
    static AbstractGenerator* create(const GeneratorRequest& request);

    // Writer of gen_define.props and Directory.Build.props from gen_define.h.
    using CSharpPropsWriter = std::function<bool(const QString& genDefinePath, const QString& outputDirectory)>;
    static bool registerCSharpPropsWriter(CSharpPropsWriter writer);
    static CSharpPropsWriter cSharpPropsWriter();

    // The output a family writes, for messages ("gen_objdict.c", "EDS file").
    static QString outputName(GeneratorKind kind);
};
