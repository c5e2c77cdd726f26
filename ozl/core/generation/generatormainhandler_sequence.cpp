// The generator sequence of a run: which generators run for the project's
// lines, in which order, and which of them may run ahead of their turn.

#include "generatormainhandler.h"

#include "abstractgenerator.h"
#include "addressclaim.h"
#include "cppoutputconverter.h"
#include "objectdatabase.h"

#include <QCoreApplication>

#include <algorithm>

bool GeneratorMainHandler::runSequence(const RunState& state)
{
    Sequence sequence(state);
    sequence.mixed = state.rawCan || (state.canopen && state.j1939);
    for (quint8 line : state.lines)
        sequence.canopenLines += mOptions.line(line).isCANopen() ? 1 : 0;
    sequence.claimFirst = claimComesFirst(sequence);

    addOpeningDocuments(sequence);
    if (state.canopen && !state.j1939 && !state.rawCan)
        runObjectDictionary(sequence);
    else if (sequence.mixed)
        addMultiProtocolOpening(sequence);
    else
        runStretch(sequence.opening);

    // The rest of the sequence is one stretch: the steps that read the
    // project only and write files of their own run ahead; the address
    // claim writers start in their turn; the safety generators and the
    // file actions run alone in theirs.
    if (sequence.mixed)
        addJ1939DbcFiles(sequence);
    if (!sequence.rest.isEmpty())
        sequence.rest.last().eventsAfter = true;
    addSrdo(sequence);
    addDefine(sequence);
    if (state.j1939 && !state.canopen && !state.rawCan)
        addJ1939Files(sequence);
    addDeclarations(sequence);

    if (!state.canopen && !mOptions.udsStaticIndication)
        return runRest(sequence);
    addCANopenFiles(sequence);
    if (!runRest(sequence))
        return false;
    if (mOptions.cppOutput)
        writeCppCopies();
    return true;
}

GeneratorMainHandler::Step GeneratorMainHandler::lineStep(const Sequence& sequence, GeneratorKind kind, bool setMultiLine,
                                                          quint8 line, const QString& started, const QString& notWritable) const
{
    Step step;
    step.request.kind = kind;
    step.request.v4 = mOptions.isV4();
    step.setMultiLine = setMultiLine;
    step.multiLine = sequence.state.multiLine;
    step.line = line;
    step.startedMessage = started;
    step.notWritableMessage = notWritable;
    return step;
}

GeneratorMainHandler::Step GeneratorMainHandler::actionStep(std::function<void()> run)
{
    Step step;
    step.action = std::move(run);
    return step;
}

bool GeneratorMainHandler::onlyProtocol(quint8 line) const
{
    const ProjectOptions::Line entry = mOptions.line(line);
    return int(entry.isCANopen()) + int(entry.isJ1939()) + int(entry.isRawCan()) == 1;
}

// gen_mp.c's start writes the address claim into lines that have none;
// started before the other steps, it lets gen_indices.h run beside it,
// which leaves out the claim written after its view. Only where the claim
// is new on every line and no other step before it reads PGNs.
bool GeneratorMainHandler::claimComesFirst(const Sequence& sequence) const
{
    bool first = sequence.mixed && mAheadLimit > 0;
    for (quint8 line : sequence.state.lines) {
        const ProjectOptions::Line entry = mOptions.line(line);
        if ((entry.isCANopen() && !onlyProtocol(line))
            || mDatabase->getPGNs(line, ObjectDataBase::DirectionTransmit, false).contains(AddressClaim::Pgn))
            first = false;
    }
    return first;
}

// gen_indices.h and the documents of the CANopen lines. A line of one
// protocol writes documents no other line writes; the HTML documents of
// CANopen lines set the database's description line, so they run ahead
// only when there is one of them.
void GeneratorMainHandler::addOpeningDocuments(Sequence& sequence) const
{
    const RunState& state = sequence.state;
    const QString& folder = mOutputDirectory;
    const QString& base = mBaseName;
    if ((state.canopen || state.j1939 || state.rawCan) && !state.udsBootloader) {
        Step step = lineStep(sequence, GeneratorKind::Indices, true, 0, tr("Generation of gen_indices.h in %1 started").arg(folder),
                             tr("The file in gen_indices.h in %1 is not writable").arg(folder));
        step.request.lineList = state.lines;
        if (sequence.claimFirst)
            step.request.claimlessLines = state.lines;
        step.setNode = false;
        step.mayRunAhead = true;
        sequence.opening << step;
    }
    if (!state.canopen)
        return;
    for (quint8 line : state.lines) {
        if (!mOptions.line(line).isCANopen())
            continue;
        Step step = lineStep(sequence, GeneratorKind::TextDoc, true, line,
                             tr("Generation of textual object dictionary documentation in %1 started").arg(folder),
                             tr("The file in %2_doc.txt in %1 is not writable").arg(folder, base));
        step.mayRunAhead = onlyProtocol(line);
        sequence.opening << step;
    }
    for (quint8 line : state.lines) {
        const ProjectOptions::Line entry = mOptions.line(line);
        if (!entry.isCANopen())
            continue;
        Step step = lineStep(sequence, GeneratorKind::Html, true, line,
                             tr("Generation of HTML object dictionary documentation in %1 started").arg(folder),
                             tr("The file in %2.html in %1 is not writable").arg(folder, base));
        if (entry.isJ1939() || entry.isRawCan())
            step.fileNameSuffix = QStringLiteral("_co");
        step.eventsAfter = true;
        step.mayRunAhead = onlyProtocol(line) && sequence.canopenLines == 1;
        sequence.opening << step;
    }
}

// A CANopen-only project: the opening stretch with gen_objdict.c, then
// gen_vobjdict.c, which is removed when it has nothing to write.
void GeneratorMainHandler::runObjectDictionary(Sequence& sequence)
{
    const QString& folder = mOutputDirectory;
    Step objdict = lineStep(sequence, GeneratorKind::ObjDict, false, 0, tr("Generation of gen_objdict.c in %1 started").arg(folder),
                            tr("The file gen_objdict.c in %1 is not writable").arg(folder));
    objdict.request.compactArrayDescription = mOptions.compactArrayDescription;
    objdict.eventsAfter = true;
    objdict.mayRunAhead = true;
    sequence.opening << objdict;
    runStretch(sequence.opening);

    Step vobjdict = lineStep(sequence, GeneratorKind::VobjDict, false, 0, tr("Generation of gen_vobjdict.c in %1 started").arg(folder),
                             tr("The file gen_vobjdict.c in %1 is not writable").arg(folder));
    vobjdict.request.compactArrayDescription = mOptions.compactArrayDescription;
    vobjdict.request.specialVirtualObjects = mSpecialVirtualObjects;
    if (runStep(vobjdict) == StepOutcome::NothingToDo)
        removeOutputFile(QStringLiteral("/gen_vobjdict.c"));
    QCoreApplication::processEvents();
}

// gen_mp.c and the documents of the J1939 and raw CAN lines. The opening
// reads the project only, each step writing files of its own, but for
// gen_mp.c, whose start writes the address claim the J1939 documents read.
// It runs as one stretch with the rest, whose steps that read no address
// claim start beside it.
void GeneratorMainHandler::addMultiProtocolOpening(Sequence& sequence) const
{
    const RunState& state = sequence.state;
    const QString& folder = mOutputDirectory;
    const QString& base = mBaseName;
    Step multiPro = lineStep(sequence, GeneratorKind::MultiPro, false, 0, tr("Generation of gen_mp.c in %1 started").arg(folder),
                             tr("The file gen_mp.c in %1 is not writable").arg(folder));
    multiPro.mayRunAhead = true;
    multiPro.writesOnStart = true;
    multiPro.startsFirst = sequence.claimFirst;
    sequence.opening << multiPro;
    for (quint8 line : state.lines) {
        const ProjectOptions::Line entry = mOptions.line(line);
        if (entry.isJ1939()) {
            Step step = lineStep(sequence, GeneratorKind::J1939TextDoc, true, line,
                                 tr("Generation of textual PGN documentation in %1 started").arg(folder),
                                 tr("The file in %2_doc.txt in %1 is not writable").arg(folder, base));
            step.mayRunAhead = onlyProtocol(line);
            sequence.opening << step;
        }
        if (entry.isRawCan()) {
            Step text = lineStep(sequence, GeneratorKind::RawCanTextDoc, true, line,
                                 tr("Generation of raw CAN text documentation in %1 started").arg(folder),
                                 tr("The file %2_doc.txt in %1 is not writable").arg(folder, base));
            text.mayRunAhead = onlyProtocol(line);
            sequence.opening << text;
            Step dbc = lineStep(sequence, GeneratorKind::RawCanDbc, true, line,
                                tr("Generation of raw CAN DBC file in %1 started").arg(folder),
                                tr("The file %2.dbc in %1 is not writable").arg(folder, base));
            dbc.mayRunAhead = onlyProtocol(line);
            sequence.opening << dbc;
        }
    }
    for (quint8 line : state.lines) {
        const ProjectOptions::Line entry = mOptions.line(line);
        if (!entry.isJ1939())
            continue;
        Step step = lineStep(sequence, GeneratorKind::J1939Html, true, line,
                             tr("Generation of HTML pgn documentation in %1 started").arg(folder),
                             tr("The file in %2.html in %1 is not writable").arg(folder, base));
        if (entry.isCANopen() || entry.isRawCan())
            step.fileNameSuffix = QStringLiteral("_j1939");
        step.eventsAfter = true;
        step.mayRunAhead = onlyProtocol(line);
        sequence.opening << step;
    }
}

// The DBC files of the J1939 lines; each writes the address claim anew at
// its turn, which its job, started ahead, reads from its own records.
void GeneratorMainHandler::addJ1939DbcFiles(Sequence& sequence) const
{
    for (quint8 line : sequence.state.lines) {
        if (!mOptions.line(line).isJ1939())
            continue;
        Step dbc = lineStep(sequence, GeneratorKind::Dbc, true, line, tr("Generation of DBC_file in %1 started").arg(mOutputDirectory),
                            tr("The file %2.dbc in %1 is not writable").arg(mOutputDirectory, mBaseName));
        dbc.mayRunAhead = true;
        dbc.writesOnStart = true;
        dbc.startWritesAtTurn = true;
        dbc.eventsAfter = true;
        sequence.rest << dbc;
    }
}

// gen_srdo.c, where a line has SRDO objects; its failure ends the run, so
// nothing after it has started then.
void GeneratorMainHandler::addSrdo(Sequence& sequence)
{
    int srdoObjects = 0;
    for (quint8 line : sequence.state.lines)
        srdoObjects += mDatabase->getIndices(line, 0x1301, 0x137F).size();
    if (srdoObjects == 0 || !mGenerateSrdo)
        return;
    Step step = lineStep(sequence, GeneratorKind::Srdo, false, 0, tr("Generation of gen_srdo.c in %1 started").arg(mOutputDirectory),
                         tr("The file gen_srdo.c in %1 is not writable").arg(mOutputDirectory));
    step.request.staticSrdoData = mOptions.staticSrdoData;
    step.barrier = true;
    step.exclusive = true;
    step.eventsAfter = true;
    step.finished = [this](AbstractGenerator* generator) {
        if (!generator->hasGeneratorError())
            return true;
        log(generator->generatorErrorText());
        return false;
    };
    sequence.rest << step;
}

// gen_define.h, and the C# property files made from it.
void GeneratorMainHandler::addDefine(Sequence& sequence)
{
    const QString folder = mOutputDirectory;
    Step step = lineStep(sequence, GeneratorKind::Define, false, 0, tr("Generation of gen_define.h in %1 started").arg(folder),
                         tr("The file gen_define.h in %1 is not writable").arg(folder));
    step.hasJ1939 = sequence.state.j1939;
    step.multiProtocol = sequence.mixed;
    step.mayRunAhead = true;
    // The DBC files ahead of it write the generators' own claim of their
    // line anew at their turn: once each line has it, they change nothing
    // it reads.
    QList<quint8> j1939Lines;
    for (quint8 line : sequence.state.lines) {
        if (mOptions.line(line).isJ1939())
            j1939Lines << line;
    }
    step.claimSettled = [this, j1939Lines]() {
        return std::all_of(j1939Lines.cbegin(), j1939Lines.cend(),
                           [this](quint8 line) { return AddressClaim::isGenerated(mDatabase.data(), line); });
    };
    const GeneratorFamily family = GeneratorRegistry::family(GeneratorKind::Define);
    step.finished = [this, family](AbstractGenerator* generator) {
        const QString userSection = family.userSection ? family.userSection(generator).trimmed() : QString();
        if (!userSection.isEmpty())
            log(tr("gen_define.h contains user section:\n%1").arg(userSection));
        return true;
    };
    sequence.rest << step;

    if (mOptions.cSharpProps) {
        sequence.rest << actionStep([this, folder]() {
            const auto writer = GeneratorRegistry::cSharpPropsWriter();
            if (!writer) {
                log(tr("<b>ERROR - Generation of gen_define.props and Directory.Build.props is not available in this build.</b>"));
                noteMissing(QStringLiteral("gen_define.props"));
            } else if (writer(QStringLiteral("%1/gen_define.h").arg(folder), folder)) {
                log(tr("Generation of gen_define.props and Directory.Build.props in %1 finished").arg(folder));
            } else {
                log(tr("The files gen_define.props and Directory.Build.props in %1 are not writable").arg(folder));
                noteMissing(QStringLiteral("gen_define.props"));
            }
        });
    }
    sequence.rest.last().eventsAfter = true;
}

// A J1939-only project: gen_pgn.c (its start writes the address claim), the
// object dictionary of the SDO server, the documents and DBC files of the
// lines, and the removal of the files the project does not make.
void GeneratorMainHandler::addJ1939Files(Sequence& sequence)
{
    const RunState& state = sequence.state;
    const QString& folder = mOutputDirectory;
    const QString& base = mBaseName;
    Step pgn = lineStep(sequence, GeneratorKind::Pgn, false, 0, tr("Generation of gen_pgn.c in %1 started").arg(folder),
                        tr("The file gen_pgn.c in %1 is not writable").arg(folder));
    pgn.mayRunAhead = true;
    pgn.writesOnStart = true;
    sequence.rest << pgn;
    if (mOptions.cia510Server) {
        Step objdict = lineStep(sequence, GeneratorKind::ObjDict, false, 0,
                                tr("Generation of gen_objdict.c for CAM11/CAM21 SDO server in %1 started").arg(folder),
                                tr("The file gen_objdict.c in %1 is not writable").arg(folder));
        objdict.request.cia510SdoServer = true;
        objdict.mayRunAhead = true;
        sequence.rest << objdict;
        // It sets the description line the object dictionary reads; what
        // follows starts after it.
        Step eds = lineStep(sequence, GeneratorKind::Eds, true, 0,
                            tr("Generation of %2 EDS file in %1 started (for CAM11/CAM21 SDO Server)").arg(folder, base),
                            tr("The EDS file %2.eds in %1 is not writable").arg(folder, base));
        eds.barrier = true;
        sequence.rest << eds;
    }
    sequence.rest.last().eventsAfter = true;
    for (quint8 line : state.lines) {
        Step step = lineStep(sequence, GeneratorKind::J1939TextDoc, true, line,
                             tr("Generation of textual PGN documentation in %1 started").arg(folder),
                             tr("The file in %2_doc.txt in %1 is not writable").arg(folder, base));
        step.mayRunAhead = true;
        sequence.rest << step;
    }
    for (quint8 line : state.lines) {
        Step step = lineStep(sequence, GeneratorKind::J1939Html, true, line,
                             tr("Generation of HTML pgn documentation in %1 started").arg(folder),
                             tr("The file in %2.html in %1 is not writable").arg(folder, base));
        step.mayRunAhead = true;
        step.eventsAfter = true;
        sequence.rest << step;
    }
    addJ1939DbcFiles(sequence);
    const bool adapter = mOptions.j1939Adapter;
    sequence.rest << actionStep([this, adapter]() {
        if (!adapter) {
            removeOutputFile(QStringLiteral("/gen_j1939_adapter.c"));
            removeOutputFile(QStringLiteral("/gen_j1939_adapter.cs"));
            removeOutputFile(QStringLiteral("/j1939_adapter.cs"));
            removeOutputFile(QStringLiteral("/j1939_adapter.c"));
        } else {
            QCoreApplication::processEvents();
        }
        removeOutputFile(QStringLiteral("/gen_indication.h"));
    });
}

// gen_extern_decl.h for projects with J1939 or raw CAN lines (gen_objdict.c
// of a CANopen project includes it for its application variables), and the
// safety file after it.
void GeneratorMainHandler::addDeclarations(Sequence& sequence) const
{
    const RunState& state = sequence.state;
    const bool canopenDeclarations = !state.j1939 && !state.rawCan && state.objectVariables;
    if (!((state.j1939 || state.rawCan) && !state.udsBootloader) && !canopenDeclarations)
        return;
    Step step = lineStep(sequence, GeneratorKind::ExtDecl, false, 0, tr("Generation of gen_extern_decl.h in %1 started").arg(mOutputDirectory),
                         tr("The file gen_extern_decl.h in %1 is not writable").arg(mOutputDirectory));
    step.mayRunAhead = true;
    // The claim has no application variables: nothing of it is declared.
    step.readsNoClaim = true;
    sequence.rest << step;
    if (mOptions.safety() && !canopenDeclarations) {
        Step sdm = sdmStep();
        sdm.barrier = true;
        sdm.exclusive = true;
        sequence.rest << sdm;
    }
    sequence.rest.last().eventsAfter = true;
}

// The static UDS indications and the CSV, ICSV, EDS and XDD files of the
// CANopen lines.
void GeneratorMainHandler::addCANopenFiles(Sequence& sequence)
{
    const RunState& state = sequence.state;
    const QString& folder = mOutputDirectory;
    const QString& base = mBaseName;
    // Static UDS indications exist on the V4 stack only: a classic project
    // gets the classic header, and only for its CANopen lines.
    if (state.canopen || mOptions.isV4()) {
        Step step = lineStep(sequence, GeneratorKind::Indication, false, 0, tr("Generation of gen_indication in %1 started").arg(folder),
                             tr("The file gen_indication.h in %1 is not writable").arg(folder));
        step.mayRunAhead = true;
        step.readsNoClaim = true;
        step.eventsAfter = true;
        sequence.rest << step;
    }
    QList<quint8> canopenLines;
    for (quint8 line : state.lines) {
        if (mOptions.line(line).isCANopen())
            canopenLines << line;
    }
    for (quint8 line : canopenLines) {
        Step step = lineStep(sequence, GeneratorKind::Csv, true, line, tr("Generation of CSV file (deprecated) in %1 started").arg(folder),
                             tr("The file %2.csv in %1 is not writable").arg(folder, base));
        step.mayRunAhead = true;
        step.readsNoClaim = true;
        step.eventsAfter = true;
        sequence.rest << step;
    }
    for (quint8 line : canopenLines) {
        Step step = lineStep(sequence, GeneratorKind::Icsv, true, line, tr("Generation of ICSV file in %1 started").arg(folder),
                             tr("The file %2.icsv in %1 is not writable").arg(folder, base));
        if (mOptions.documentationDisabled)
            step.request.writeDescription = false;
        step.mayRunAhead = true;
        step.readsNoClaim = true;
        step.eventsAfter = true;
        sequence.rest << step;
    }

    // The EDS and XDD files set the description line: with one CANopen line
    // it stays the one the HTML document set; with more they run alone.
    const auto describing = [&sequence](Step& step) {
        step.mayRunAhead = sequence.canopenLines <= 1;
        step.readsNoClaim = true;
        step.barrier = !step.mayRunAhead;
        step.exclusive = !step.mayRunAhead;
    };
    for (quint8 line : canopenLines) {
        const QStringList variants = collectEdsDefines(line);
        for (Step& step : edsSteps(state.multiLine, line, variants)) {
            describing(step);
            sequence.rest << step;
        }
        if (variants.size() > 1) {
            sequence.rest.last().finished = [this](AbstractGenerator*) {
                log(tr("Warning: multiple different EDS files to be generated.\n"));
                return true;
            };
        }
    }
    if (mOptions.canFdSupported < 1)
        return;
    for (quint8 line : canopenLines) {
        Step step = lineStep(sequence, GeneratorKind::Xdd, true, line, tr("Generation of XDD file in %1 started").arg(folder),
                             tr("The XDD file %2.xdd in %1 is not writable").arg(folder, base));
        step.eventsBeforeWait = true;
        step.eventsAfter = true;
        describing(step);
        sequence.rest << step;
    }
}

// The opening steps of a multi-protocol project run in one stretch with the
// rest; false when a step ended the run early.
bool GeneratorMainHandler::runRest(Sequence& sequence)
{
    if (sequence.mixed)
        sequence.rest = sequence.opening + sequence.rest;
    return runStretch(sequence.rest);
}

// The C++ copies of the generated C files.
void GeneratorMainHandler::writeCppCopies()
{
    CppOutputConverter converter(mOutputDirectory);
    if (!converter.convert() && converter.lastError() != CppOutputConverter::Error::NoObjectDictionary) {
        log(tr("<b>ERROR - Generation of the C++ copies in %1 failed.</b>").arg(mOutputDirectory) + QLatin1Char(' ')
            + converter.errorString());
        noteMissing(QStringLiteral("gen_objdict.cpp"));
    }
}
