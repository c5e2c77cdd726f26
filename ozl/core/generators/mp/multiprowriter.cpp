// The frame of the multi-protocol file: the protocols present, the head with
// its includes and the user header, the sections of the object dictionary
// and PGN writers and the raw CAN configuration.

#include "multiprowriter.h"

#include "codewriter.h"
#include "ctext.h"
#include "objdict/objdictgeneratorbase.h"
#include "objectdatabase.h"
#include "pgn/pgngeneratorbase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <memory>

namespace {

// form() picks a row by position, so the classic row must stay first and the V4 row second. The
// values are matched to the fields of Form by position as well: a field added there needs its
// value at the same place in both rows. The "$line$" in the last classic texts is a placeholder
// for the line number, not part of the generated C code.
const MultiProWriter::Form kMultiProForms[] = {
    { ProjectOptions::Stack::Classic, "CO", "MP_PROTOCOL_TYPE_T", "MP_PROT_TYPE_", "RET_INVALID_PARAMETER",
      "RET_SERVICE_NOT_INITIALIZED", "commonStackInit", "iso_tp.h",
      /* combinedRawCanLines */ false, /* commonFunction */ true, /* omitsEmptyRawCanConfig */ true,
      /* tabbedJ1939LineHead */ false, /* rxMonitoringTime */ false, /* rawCanMultiLineModes */ false,
      /* udsStaticIndications */ false, /* coreHeaders */ false, /* olderInitForm */ true,
      /* canopenSequences */ false, /* pgnServiceValues */ false, /* udsOnlyFile */ false,
      "const",
      "mpStackInit",
      "RET_T mpStackInit_common(void);\n",
      "",
      "\n{\n",
      "\n/*  stack initialization */\n",
      "RET_T mpStackInit(\n"
      "         CO_EVENT_STORE_T\tpLoadFunction,\n"
      "         MP_PROTOCOL_TYPE_T\t*pProtType",
      ",\n         BOOL_T *pModes",
      "",
      ", MP_PROTOCOL_TYPE_T protType",
      ", MP_PROTOCOL_TYPE_T protType, BOOL_T fdMode",
      "\tUNSIGNED8 canLine,\n\tMP_PROTOCOL_TYPE_T protType\n",
      "\tUNSIGNED8 canLine,\n\tMP_PROTOCOL_TYPE_T protType,\n\tBOOL_T fdMode\n",
      nullptr,
      "protType",
      "fdMode",
      "    }\n    return(retVal);\n}\n\n",
      "    /*\n"
      "     * Currently this function is only required to initialize PDO Routing.\n"
      "     * Without it the function is empty, but may be used later for additional\n"
      "     * purposes.\n"
      "     */\n",
      "\n/* number of objects */\n",
      "",
      "",
      nullptr,
      ", pProtType[$line$]",
      ", pProtType[$line$], pModes[$line$]" },
    { ProjectOptions::Stack::V4, "CORE", "CORE_PROTOCOL_TYPE_T", "CORE_PROT_TYPE_", "RET_PARAMETER_INVALID",
      "RET_NOT_INITIALIZED", "coreStackInit", "core_isotp.h",
      /* combinedRawCanLines */ true, /* commonFunction */ false, /* omitsEmptyRawCanConfig */ false,
      /* tabbedJ1939LineHead */ true, /* rxMonitoringTime */ true, /* rawCanMultiLineModes */ true,
      /* udsStaticIndications */ true, /* coreHeaders */ true, /* olderInitForm */ false,
      /* canopenSequences */ true, /* pgnServiceValues */ true, /* udsOnlyFile */ true,
      "/* rawCAN initalization values */\n"
      "CORE_CONST",
      "rawcanStackInit",
      "RET_T rawcanStackInit_common(const RAWCAN_SERVICE_INIT_VAL_T *initVars);\n",
      "\n/*  stack initialization for RawCAN stack */\n",
      " {\n",
      "",
      "\n/*  stack initialization for CAN-MultiProtocol stack */\n"
      "RET_T mpStackInit(\n"
      "         CORE_PROTOCOL_TYPE_T\t*pProtType"
      "\n#ifdef CANOPEN_SUPPORTED\n"
      "         , CO_EVENT_STORE_T\tpLoadFunction\n"
      "#endif /* CANOPEN_SUPPORTED */\n",
      ",        BOOL_T *pModes",
      "CAN_LINE_TYPE CAN_LINE;\n",
      "",
      ", BOOL_T *pModes",
      "\tUNSIGNED8 canLine\n",
      "\tUNSIGNED8 canLine\n\t, BOOL_T *pModes\n",
      "CANOPEN_SUPPORTED",
      nullptr,
      "pModes",
      "    };\n\n    return(retVal);\n}\n\n\n",
      "    /*\n"
      "     * Currently the function is empty, but may be used later for additional\n"
      "     * purposes.\n"
      "     */\n",
      "",
      "\n/* number of CANopen objects */\n",
      "/* rawCAN configuration */\n",
      "    (void)pLoadFunction;\n",
      "",
      ", pModes" },
};

// Upper bound for the line ids asked from the project, which gives the nodes 0 to 31.
constexpr quint8 kMaxLines = 32;

} // namespace

// The reference leads into a static table, so a writer can keep it as long as it lives. A stack
// other than V4 gets the classic row.
const MultiProWriter::Form& MultiProWriter::form(ProjectOptions::Stack stack)
{
    return kMultiProForms[stack == ProjectOptions::Stack::V4 ? 1 : 0];
}

// Keeps references only, so the generator, the PGN writer and the stack object must outlive the
// writer. The generator and the stack may be one and the same object.
MultiProWriter::MultiProWriter(ObjDictGeneratorBase& objDict, PGNGeneratorBase& pgn, Stack& stack, const Form& form)
    : mObjDict(objDict)
    , mPgn(pgn)
    , mStack(stack)
    , mForm(form)
{
}

bool MultiProWriter::multiLineCode(const ProjectOptions& options, ProjectOptions::Stack stack)
{
    return options.multiLineCode(stack == ProjectOptions::Stack::V4);
}

// Collects the protocols of all lines, then decides by precedence. The boot loader test comes
// first, so a single-line V4 boot loader gets its own file even when its line is raw CAN. One raw
// CAN line next to a CANopen line gives MultiProtocol, and so does a project without lines,
// because no earlier test matches.
MultiProWriter::FileKind MultiProWriter::fileKind(const ProjectOptions& options, ProjectOptions::Stack stack)
{
    bool canopen = false;
    bool j1939 = false;
    bool rawCan = false;
    for (const quint8 id : options.lineIds(kMaxLines)) {
        const ProjectOptions::Line line = options.line(id);
        canopen = canopen || isCanopenLine(line, stack);
        j1939 = j1939 || line.isJ1939(stack);
        rawCan = rawCan || line.isRawCan(stack);
    }
    if (form(stack).udsOnlyFile && options.udsBootloader && !multiLineCode(options, stack))
        return FileKind::UdsOnly;
    if (rawCan && !canopen && !j1939)
        return FileKind::RawCanOnly;
    return FileKind::MultiProtocol;
}

QString MultiProWriter::fileName(FileKind kind)
{
    switch (kind) {
    case FileKind::RawCanOnly: return QStringLiteral("gen_rawcan.c");
    case FileKind::UdsOnly: return QStringLiteral("gen_uds.c");
    case FileKind::MultiProtocol: break;
    }
    return QStringLiteral("gen_mp.c");
}

// ---- small pieces ------------------------------------------------------------------

QString MultiProWriter::wd() const
{
    return QStringLiteral("    %1_HANDLE_WATCHDOG\n").arg(QLatin1String(mForm.prefix));
}

// The object dictionary generator's check: the stacks name the watchdog alike.
QString MultiProWriter::retValCheck(int indent) const
{
    return mObjDict.retValCheck(indent);
}

void MultiProWriter::writeRetValCheck(CodeWriter& out) const
{
    mObjDict.writeRetValCheck(out);
}

QString MultiProWriter::protocol(const char* name) const
{
    return QLatin1String(mForm.protocolPrefix) + QLatin1String(name);
}

ProjectOptions::LineType MultiProWriter::type(quint8 line) const
{
    return mOptions.lineType(line);
}

// A line of type CANopenRawCan counts as CANopen only where the stack serves combined lines: yes
// for V4, no for classic. The file kind, the includes and the object dictionary tables all depend
// on this one test, so they cannot disagree about such a line.
bool MultiProWriter::isCanopenLine(const ProjectOptions::Line& line, ProjectOptions::Stack stack)
{
    return line.isCANopen() && (form(stack).combinedRawCanLines || line.type != ProjectOptions::LineType::CANopenRawCan);
}

bool MultiProWriter::canopenLine(quint8 line) const
{
    return isCanopenLine(mOptions.line(line), mForm.stack);
}

// Stops at the first line that needs the tables. A project with only J1939 lines gets them if the
// CiA 510 server is on and one of those lines has objects; with the server off, or without
// objects, it gets none.
bool MultiProWriter::hasObjectDictionary(const ProjectOptions& options, const ObjDictModel& model,
                                         ProjectOptions::Stack stack)
{
    // A UDS boot loader's file holds what its initialisation uses: no object
    // dictionary and no CANopen or J1939 services.
    if (fileKind(options, stack) == FileKind::UdsOnly)
        return false;
    for (const quint8 id : options.lineIds(kMaxLines)) {
        const ProjectOptions::Line line = options.line(id);
        if (isCanopenLine(line, stack))
            return true;
        // The CiA 510 server of a J1939 line works on the line's objects,
        // which the object dictionary tables hold.
        if (options.cia510Server && line.isJ1939(stack) && !model.objects(id).isEmpty())
            return true;
    }
    return false;
}

bool MultiProWriter::j1939Line(quint8 line) const
{
    return mOptions.line(line).isJ1939(mForm.stack);
}

bool MultiProWriter::rawCanLine(quint8 line) const
{
    return mOptions.line(line).isRawCan(mForm.stack);
}

// The two raw CAN combinations have a function in V4 only, while CANopenJ1939 has one in both
// stacks. The switch has no default branch, so a compiler can warn when a line type is added and
// not handled here.
bool MultiProWriter::hasLineFunction(quint8 line) const
{
    using Type = ProjectOptions::LineType;
    switch (type(line)) {
    case Type::CANopen:
    case Type::J1939:
    case Type::RawCan:
    case Type::CANopenJ1939:
        return true;
    case Type::CANopenRawCan:
    case Type::J1939RawCan:
        return mForm.combinedRawCanLines;
    case Type::None:
        break;
    }
    return false;
}

// ---- the object dictionary layout ------------------------------------------------------------

const ObjDictModel& MultiProWriter::model() const
{
    return mObjDict.model();
}

// Asks for one of the two counts and passes null for the other; descriptionRows() does the
// reverse.
int MultiProWriter::assignRows(quint8 line) const
{
    int rows = 0;
    mObjDict.lineRowCounts(line, &rows, nullptr);
    return rows;
}

int MultiProWriter::descriptionRows(quint8 line) const
{
    int rows = 0;
    mObjDict.lineRowCounts(line, nullptr, &rows);
    return rows;
}

quint16 MultiProWriter::assignStart(quint8 line) const
{
    int rows = 0;
    for (quint8 below = 0; below < line; ++below)
        rows += assignRows(below);
    return quint16(rows);
}

// Works like assignStart(), but on the description rows. The two tables are counted separately, so
// the start in one says nothing about the start in the other.
quint16 MultiProWriter::descriptionStart(quint8 line) const
{
    int rows = 0;
    for (quint8 below = 0; below < line; ++below)
        rows += descriptionRows(below);
    return quint16(rows);
}

// ---- the job ------------------------------------------------------------------------

void MultiProWriter::decidePresence()
{
    // The lines and the multi-line form come first, since the loops below and the later sections
    // work from them. The options must already be copied into mOptions.
    mLines = mOptions.lineIds(kMaxLines);
    mMultiLine = multiLineCode(mOptions, mForm.stack);
    // The flags are only ever switched on in the loop, so they are cleared here; otherwise a
    // second write() would keep protocols of the run before.
    mCanopen = mJ1939 = mRawCan = false;
    for (const quint8 line : std::as_const(mLines)) {
        mCanopen = mCanopen || canopenLine(line);
        mJ1939 = mJ1939 || j1939Line(line);
        mRawCan = mRawCan || rawCanLine(line);
    }
    const FileKind kind = fileKind(mOptions, mForm.stack);
    mUdsOnly = kind == FileKind::UdsOnly;
    mRawCanOnly = kind == FileKind::RawCanOnly;

    ObjectDataBase* db = mObjDict.database();
    // Counts both directions over all raw CAN lines together. A single identifier on one line is
    // enough to keep the configuration for every line.
    int canIds = 0;
    for (const quint8 line : std::as_const(mLines)) {
        if (rawCanLine(line))
            canIds += int(db->getCANIDs(line, ObjectDataBase::DirectionReceive).size()
                          + db->getCANIDs(line, ObjectDataBase::DirectionTransmit).size());
    }
    // The classic stack gets no raw CAN configuration without identifiers.
    mNoCanIds = mForm.omitsEmptyRawCanConfig && mRawCanOnly && canIds == 0;

    mOdTables = hasObjectDictionary(mOptions, model(), mForm.stack);

    // Held as a number because writeUserHeader() adds it to the string default setting.
    mOverwrite = mOptions.overwritesPredefinedConnectionSet() ? 1 : 0;
}

void MultiProWriter::declareAddressClaim(PGNGeneratorBase& pgn, AbstractGenerator& generator, ProjectOptions::Stack stack)
{
    ObjectDataBase* db = generator.database();
    pgn.setDatabase(db);
    pgn.setOptions(generator.options());
    pgn.mMultiLine = multiLineCode(generator.options(), stack);
    pgn.setNode(0);
    // The PGN writer has its options, form and node by now; without a database there is nothing to
    // declare the claim in.
    if (!db)
        return;
    // The guard lives to the end of the function, so it also covers the two calls that close the
    // database again.
    const ObjectDataBase::StartWrites writes(db);
    // Opens the database for the declaration and holds its updates back meanwhile. The two calls
    // after the declaration set fixed values rather than those found on entry: the database is
    // left blocked, with updates allowed. A return placed in between would leave it open.
    db->setBlocked(false);
    db->setBlockUpdates(true);
    pgn.declareIdentify(true);
    db->setBlocked(true);
    db->setBlockUpdates(false);
}

// Opens the target, lets write() fill it and commits last. Each failure leaves its reason in
// mError, which errorText() hands to the generator.
bool MultiProWriter::writeFile()
{
    const QString folder = mObjDict.outputDirectory();
    // The name depends on the project only; it is decided again by write().
    CodeWriter out(folder, fileName(fileKind(mObjDict.options(), mForm.stack)));
    // A rough estimate of 128 per project row, so 1000 rows reserve 128000 in advance.
    out.reserve(mObjDict.projectRowCount() * 128);
    if (!out.open()) {
        mError = out.errorText();
        return false;
    }
    if (!write(out, folder)) {
        // write() has already stored the reason, so only the unfinished output is dropped here; a
        // file from an earlier run stays as it was.
        out.cancel();
        return false;
    }
    if (!out.commit()) {
        mError = out.errorText();
        return false;
    }
    return true;
}

bool MultiProWriter::write(CodeWriter& out, const QString& outputDirectory)
{
    // The writer works on its own copy of the options. file(), decidePresence() and the section
    // methods read this copy, so it has to be set before any of them runs.
    mOptions = mObjDict.options();
    mOut = &out;
    mError.clear();

    if (!mObjDict.prepareJob()) {
        mError = mObjDict.generatorErrorText();
        return false;
    }
    decidePresence();
    // The older initialisation form declares no CANopen service values, so
    // the stack's start would name a variable nothing defines.
    if (mForm.olderInitForm && mCanopen && !mOptions.newInitStructure) {
        // Returns before anything is written and before the section writers are given `out`. The
        // file name in the message depends on mOptions, which is set above.
        mError = QStringLiteral("%1: the CANopen lines of the classic stack need the new initialisation structures "
                                "(setting \"new_init_structure\" = 1).")
                     .arg(file());
        return false;
    }
    // The sections follow the multi-line form of this file.
    mObjDict.mMultiLine = mMultiLine;
    mObjDict.mGenerateML = false;
    mPgn.mMultiLine = mMultiLine;
    // From here on both section writers borrow `out`, which belongs to the caller. The multi-line
    // form is set on them before they write their first line.
    mObjDict.setOutput(&out);
    mPgn.setWriter(&out);

    writeFileHeader(outputDirectory);
    if (!mError.isEmpty())
        return false;

    // The object dictionary sections, which follow the PGN and CAN-ID
    // tables, are written aside while a thread of its own writes those
    // tables (its heap then holds only what one table needs at a time).
    if (mOdTables && !mUdsOnly) {
        // Two threads write at once, so each needs a target of its own: the PGN writer keeps
        // `out`, while the object dictionary generator is switched to `sections`. The switch must
        // come before the thread starts.
        CodeWriter sections;
        sections.spool();
        mObjDict.setOutput(&sections);
        std::unique_ptr<QThread> tables(QThread::create([this]() {
            // It reads as the job does: beside the project's writers held off.
            ObjectDataBase* db = mObjDict.database();
            db->setBlockUpdates(true);
            db->beginReadScope();
            writePgnSections();
            // Undone in reverse order. The database connection belongs to this thread, so it is
            // released here, inside the thread, and not after the wait.
            db->endReadScope();
            db->setBlockUpdates(false);
            db->releaseThreadConnection();
        }));
        tables->start();
        writeCanopenSections();
        // Nothing may touch `out` before the thread has ended. Only then are the collected
        // sections appended, which puts them behind the PGN tables whichever side finished first.
        // The thread also uses this writer, so it must not outlive the call.
        tables->wait();
        mObjDict.setOutput(&out);
        out.take(sections);
    } else {
        // With no object dictionary sections to write alongside, the tables are written directly
        // in the job's own thread.
        if (!mUdsOnly)
            writePgnSections();
        if (mOdTables)
            writeCanopenSections();
    }
    // The rows take the addresses of mapping tables by name, and C needs those declared first, so
    // this follows the PGN sections. The initialisation comes later still, because it refers to
    // the configurations.
    if (mRawCan && !mUdsOnly)
        writeRawCanConfig();
    writeStackInit();
    // userOverwriteCobIdSettings (classic) or genLoadIndication (V4).
    if (!mUdsOnly)
        mObjDict.writeCobIdOverwrite();

    // The caller may destroy `out` after this call, so the borrowed pointers are cleared.
    mObjDict.setOutput(nullptr);
    mPgn.setWriter(nullptr);
    mOut = nullptr;
    // An error recorded by this writer wins; the generator's text is taken only when there is
    // none. Section errors thus surface here, after all sections have run.
    if (mObjDict.hasGeneratorError() && mError.isEmpty())
        mError = mObjDict.generatorErrorText();
    return mError.isEmpty();
}

void MultiProWriter::writePgnSections()
{
    // May run in the table thread while the object dictionary sections are being written, so it
    // uses only the PGN writer and mMultiLine, which nobody changes during that time. The order of
    // the calls is the order of the tables in the C file.
    mPgn.readSafetySupport();
    mPgn.writeManagedVariables(mMultiLine);
    mPgn.writeMappingTables(mMultiLine);
    mPgn.writeNamePgnConfig(mMultiLine);
    mPgn.writeTxPgnConfig(mMultiLine);
    mPgn.writeRxPgnConfig(mMultiLine);
    mPgn.writeJ1939Config(mMultiLine);
}

// The counterpart of writePgnSections(): it stays in the job's thread and writes only through the
// object dictionary generator, to whatever output that has been given.
void MultiProWriter::writeCanopenSections()
{
    mObjDict.writeManagedVariables();
    mObjDict.writeConstants();
    mObjDict.writeApplicationVariables();
    mObjDict.writeObjectDescription();
    mObjDict.writeOdAssign();
    mObjDict.writePdoMappingTables();
    mObjDict.writeOdDataVariables();
}

// ---- the head --------------------------------------------------------------------------

void MultiProWriter::writeFileHeader(const QString& outputDirectory)
{
    CodeWriter& out = *mOut;
    // The mere presence of this file in the output folder drops the include; its content is not
    // read.
    const bool stdlib = !QFileInfo::exists(outputDirectory + QStringLiteral("/no_stdlib_include.txt"));
    QString title = QStringLiteral("object dictionary + PGN/SPN table + CAN-ID table + initialization");
    if (mRawCanOnly)
        title = QStringLiteral("CAN-ID table + initialization");
    else if (mUdsOnly)
        title = QStringLiteral("Initialization");
    out.print("/*\n"
              " * $title$ for $base$ - generated by $application$ $version$\n"
              " * $date$\n"
              " */\n",
              { { "title", title },
                { "base", CodeWriter::commentText(mObjDict.baseName()) },
                { "application", CodeWriter::commentText(QCoreApplication::applicationName()) },
                { "version", CodeWriter::commentText(mObjDict.mAppVersion) },
                { "date", QDateTime::currentDateTime().toString(Qt::TextDate) } });
    if (stdlib)
        out.print("#include <stdlib.h>\n"
                  "\n");
    // The main stack header follows the kind of file: raw CAN only, boot loader or, for everything
    // else, the multi-protocol header.
    out.print("#include <gen_define.h>\n"
              "#include <$stack$.h>\n",
              { { "stack", mRawCanOnly ? QStringLiteral("rawcan_rawcan") : mUdsOnly ? QStringLiteral("core_common") : QStringLiteral("mp_mp") } });
    if (mOptions.uds())
        out.print("#include <$isotp$>\n"
                  "#include <uds_uds.h>\n",
                  { { "isotp", QLatin1String(mForm.isoTpHeader) } });
    // The project setting alone is not enough: the classic form has no static indications, so the
    // setting has no effect there.
    const bool udsIndications = mForm.udsStaticIndications && mOptions.udsStaticIndication;
    if (udsIndications)
        out.raw(QStringLiteral("#include <uds_indication.h>\n"));
    if (mCanopen || udsIndications)
        out.raw(QStringLiteral("#include <gen_indication.h>\n"));
    if (!mUdsOnly) {
        // The classic stack takes the core headers when the project says so.
        const bool core = mForm.coreHeaders || mOptions.coreDataTypeHeader;
        // V4 always yields names such as icore_queue.h. The classic stack yields ico_queue.h
        // unless the project asks for the core headers.
        out.print("#include <$i$_commtask.h>\n"
                  "#include <$i$_cobhandler.h>\n"
                  "#include <$i$_queue.h>\n"
                  "#include <gen_extern_decl.h>\n",
                  { { "i", core ? QStringLiteral("icore") : QStringLiteral("ico") } });
    }
    if (mOptions.cia510Server) {
        out.raw(QStringLiteral("#include <j1939_cam11_cam21.h>\n"));
        if (!mRawCanOnly)
            out.raw(QStringLiteral("#include <ico_odaccess.h>\n"));
    }
    out.raw(QStringLiteral("\n"));

    // Header names are separated by white space of any length; a name that
    // an include cannot carry is left out.
    {
        const QStringList headers = CText::includeNames(mOptions.applicationHeaders);
        if (!headers.isEmpty()) {
            out.print("/* application header file(s) */\n");
            for (const QString& header : std::as_const(headers))
                out.print("#include <$header$>\n", { { "header", header } });
            out.line();
        }
    }

    // The storage-class defines below also give the watchdog its default.
    out.raw(QStringLiteral("\n"));
    // Included ahead of the defines, so that whatever the user header defines is already known
    // when the compiler reaches them.
    writeUserHeader(outputDirectory);
    if (mMultiLine)
        writePrototypes();
    out.raw(mObjDict.storageClassDefines());
    out.raw(mStack.indicationPointers());
    writeObjectCounts();
}

void MultiProWriter::writeUserHeader(const QString& outputDirectory)
{
    const QString name = QStringLiteral("gen_user.h");
    // Below 1 means that the project wants neither the overwrite function nor string defaults. No
    // include is written then, and a header left by an earlier run is removed so that it cannot be
    // mistaken for a current one. With the overwrite alone the sum is 1 and the header is written.
    if (mOverwrite + mOptions.stringDefaults < 1) {
        const QString path = outputDirectory + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            QFile::remove(path);
        return;
    }
    // The include goes into the C file, the header text into a writer of its own. That header is
    // committed here, before the C file is complete. On failure mError is set, and write() tests
    // it right after the head.
    mOut->raw(QStringLiteral("#include <gen_user.h>\n"));
    CodeWriter header(outputDirectory, name);
    if (!header.open()) {
        mError = header.errorText();
        return;
    }
    ObjDictGeneratorBase::writeUserHeaderText(header, mObjDict.baseName(), QCoreApplication::applicationName(),
                                              mObjDict.mAppVersion, true, mMultiLine);
    if (!header.commit())
        mError = header.errorText();
}

void MultiProWriter::writePrototypes() const
{
    CodeWriter& out = *mOut;
    const bool fd = mOptions.canFd();
    // Must match the names of the function definitions. A V4 project with raw CAN only gets
    // rawcanStackInit_line0, while one that also has CANopen gets mpStackInit_line0.
    const QString stem = QLatin1String(mRawCanOnly ? mForm.rawCanStem : "mpStackInit");
    out.raw(QStringLiteral("/* these functions may be used by the application to initialize only a sub set of all lines.*/\n"));
    if (mRawCanOnly)
        out.raw(QLatin1String(mForm.rawCanCommonPrototype));
    else if (mForm.commonFunction)
        out.print("RET_T mpStackInit_common(CO_EVENT_STORE_T pLoadFunction, MP_PROTOCOL_TYPE_T *pProtType$modes$);\n",
                  { { "modes", fd ? QStringLiteral(", BOOL_T *pModes") : QString() } });
    const QString parameters = mRawCanOnly ? QString() : QLatin1String(fd ? mForm.lineParametersFd : mForm.lineParameters);
    for (const quint8 line : std::as_const(mLines)) {
        if (hasLineFunction(line))
            out.print("RET_T $stem$_line$line$(UNSIGNED8 canLine$parameters$);\n",
                      { { "stem", stem }, { "line", QString::number(line) }, { "parameters", parameters } });
    }
    // One finish function serves all lines, so it stands outside the loop.
    out.print("RET_T $stem$_finish(void);\n\n", { { "stem", stem } });
}

void MultiProWriter::writeObjectCounts() const
{
    CodeWriter& out = *mOut;
    const int assigned = mObjDict.assignRowCount();
    out.raw(QLatin1String(mForm.objectsHead));
    // Without assigned rows neither count is defined, and at most the stack's heading appears.
    // With 12 rows the first define reads CO_OD_ASSIGN_CNT 12u.
    if (assigned == 0)
        return;
    out.print("$head$"
              "#define CO_OD_ASSIGN_CNT $assigned$u\n"
              "#define CO_OBJ_DESC_CNT $descriptions$u\n"
              "\n"
              "\n",
              { { "head", QLatin1String(mForm.canopenObjectsHead) },
                { "assigned", QString::number(assigned) },
                { "descriptions", QString::number(mObjDict.descriptionRowCount()) } });
}

// ---- raw CAN configuration ---------------------------------------------------------------

void MultiProWriter::writeRawCanRow(quint8 line, quint32 canId, quint8 direction, const QString& prefix) const
{
    // Writes one element of a C initialiser whose values are matched by position, so their order
    // and presence must follow the stack's structure. A transmit row holds identifier, mapping,
    // cycle time, inhibit time and count. A receive row holds identifier, ignore mask, mapping,
    // the monitoring time in V4 only, and count.
    CodeWriter& out = *mOut;
    ObjectDataBase* db = mObjDict.database();
    ObjectDataBase::CANID record;
    db->getCANIDData(line, canId, direction, record);
    // The stack walks exactly the rows of the mapping table, which the PGN
    // writer writes for an identifier with data elements only.
    const int mappings = int(db->getDataElements(line, canId, direction).size());
    const bool transmit = direction == ObjectDataBase::DirectionTransmit;
    const QString id = QString::number(canId);
    out.print("    {\n");
    CodeWriter::Indent fields(out);
    // The value is written in decimal and repeated in hexadecimal for the reader, padded to at
    // least four digits: 291 becomes "291u" with 0x0123 in the comment. Longer identifiers keep
    // all their digits.
    out.print("$id$u, /* CANID number 0x$hex$ */ \n",
              { { "id", id }, { "hex", QString::number(canId, 16).rightJustified(4, QLatin1Char('0')) } });
    if (!transmit)
        out.print("0u, /*  RX ignore mask */ \n");
    if (mappings > 0)
        out.print("&$prefix$$direction$_mapping_$id$[0], \n",
                  { { "prefix", prefix }, { "direction", transmit ? QStringLiteral("tx") : QStringLiteral("rx") }, { "id", id } });
    else
        out.print("NULL, /* no mappings */\n");
    if (transmit)
        out.print("$cycle$u, /* cycletime in ms */ \n"
                  "$inhibit$u, /* inhibit time in ms */ \n",
                  { { "cycle", QString::number(record.cycletime_ms) }, { "inhibit", QString::number(record.inhibittime_ms) } });
    else if (mForm.rxMonitoringTime)
        out.print("$cycle$u, /* monitoring time in ms (0 .. acyclic) */ \n", { { "cycle", QString::number(record.cycletime_ms) } });
    out.print("$count$u /* number of mappings */\n", { { "count", QString::number(mappings) } });
    // No line break follows, because the caller adds the comma between rows.
    out.raw("    }");
}

void MultiProWriter::writeRawCanConfig()
{
    ObjectDataBase* db = mObjDict.database();
    CodeWriter& out = *mOut;
    out.print("\n/* configuration of raw CAN settings */\n");
    for (const quint8 line : std::as_const(mLines)) {
        if (!rawCanLine(line))
            continue;
        const QString prefix = mMultiLine ? QStringLiteral("l%1_").arg(line) : QString();
        const QString suffix = mMultiLine ? QStringLiteral("_l%1").arg(line) : QString();
        const QList<quint32> transmit = db->getCANIDs(line, ObjectDataBase::DirectionTransmit);
        const QList<quint32> receive = db->getCANIDs(line, ObjectDataBase::DirectionReceive);
        auto table = [&](const QList<quint32>& ids, quint8 direction, const char* comment, const char* type,
                         const char* name) {
            // Standard C has no arrays of length zero, so an empty direction gets no table, and
            // the configuration below writes 0 instead of its address.
            if (ids.isEmpty())
                return;
            out.print("$comment$static $type$\t$name$$suffix$[$size$] = {\n",
                      { { "comment", QLatin1String(comment) },
                        { "type", QLatin1String(type) },
                        { "name", QLatin1String(name) },
                        { "suffix", suffix },
                        { "size", QString::number(ids.size()) } });
            for (qsizetype i = 0; i < ids.size(); ++i) {
                writeRawCanRow(line, ids.at(i), direction, prefix);
                // The comma separates rows, so the last one goes without.
                out.line(i + 1 < ids.size() ? QStringLiteral(",") : QString());
            }
            out.line("};");
        };
        table(transmit, ObjectDataBase::DirectionTransmit, "/*  TX CANID definitions */\n", "RAWCAN_TR_CONFIG_T",
              "rawcanTransmitConfig");
        table(receive, ObjectDataBase::DirectionReceive, "/*  RX CANID definitions */\n", "RAWCAN_REC_CONFIG_T",
              "rawcanReceiveConfig");
        // Set only if no line has an identifier, so both tables were left out as well and the
        // heading above is all that remains.
        if (mNoCanIds)
            continue;
        out.raw(QLatin1String(mForm.rawCanConfigHead));
        out.print("RAWCAN_CONFIG_T  rawcanConfig$suffix$ = {\n", { { "suffix", suffix } });
        {
            CodeWriter::Indent fields(out);
            // Each pointer is followed by its count. Two transmit identifiers and no receive ones
            // in single-line code give &rawcanTransmitConfig[0], 2, 0, 0. Both tables are written
            // above because their addresses are used here.
            out.print("$transmit$\n"
                      "$transmitCount$, \n"
                      "$receive$\n"
                      "$receiveCount$, \n",
                      { { "transmit", transmit.isEmpty() ? QStringLiteral("0, ") : QStringLiteral("&rawcanTransmitConfig%1[0],").arg(suffix) },
                        { "transmitCount", QString::number(transmit.size()) },
                        { "receive", receive.isEmpty() ? QStringLiteral("0, ") : QStringLiteral("&rawcanReceiveConfig%1[0], ").arg(suffix) },
                        { "receiveCount", QString::number(receive.size()) } });
        }
        out.line("};");
    }
}
