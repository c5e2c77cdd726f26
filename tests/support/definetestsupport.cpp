/*
 * Runs the define generator on a project database and judges the header it writes. A test changes
 * settings with applySettings(), generates into a folder, reads gen_define.h back as text and
 * hands it to checkLines(), or lets stackUseOf() turn it into a C source that compileProblems()
 * checks against the same folder. generateWithConsole() reaches the same header through a separate
 * process instead of a generator object. Checks report by text, where an empty string means that
 * nothing is wrong.
 */
#include "ccompiler.h"
#include "definetestsupport.h"

#include "define/defineheadergenerator.h"
#include "objectdatabase.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace DefineTest {

RunResult runGenerator(ObjectDataBase* db, bool v4, Lines lines, const QString& folder)
{
    RunResult result;
    // The stack is fixed by the constructor; the two line flags are plain members and must be set
    // before start(), as must the database, folder, name and node.
    auto generator = std::make_unique<DefineHeaderGenerator>(v4 ? ProjectOptions::Stack::V4 : ProjectOptions::Stack::Classic);
    generator->mHasJ1939 = lines.hasJ1939;
    generator->mMultiProtocol = lines.multiProtocol;
    generator->setDatabase(db);
    generator->setOutputDirectory(folder);
    // The name contains a C comment end, so a generator that copies it unchanged into a comment
    // block would cut that block short and the header would not compile.
    generator->setBaseName(QStringLiteral("demo */ project"));
    generator->setNode(0);

    // The spy is connected before start(), otherwise progress reported early in the run would be
    // lost.
    QSignalSpy spy(generator.get(), &AbstractGenerator::progress);
    // A return value other than 0 means refused. The result then keeps its defaults, with error
    // still false, so a caller has to look at started first.
    result.started = generator->start() == 0;
    if (!result.started)
        return result;
    generator->waitForFinished();
    // After the thread has ended it can post nothing more, so a single sendPostedEvents() delivers
    // everything still queued for objects of this thread before the spy is read.
    if (generator->mThread)
        generator->mThread->wait();
    QCoreApplication::sendPostedEvents();
    for (const QList<QVariant>& signal : std::as_const(spy))
        result.progress << signal.at(0).toInt();
    result.error = generator->hasGeneratorError();
    result.errorText = generator->generatorErrorText();
    result.userSection = generator->userSection();
    result.warnings = generator->warnings();
    return result;
}

// Stops at the first setting that cannot be applied; those before it stay in the database.
bool applySettings(ObjectDataBase& db, const QStringList& settings)
{
    for (const QString& setting : settings) {
        // The first '=' separates item and value, so a value may contain more of them. In
        // "G:limit_check=1" it is at position 13: the item is the 11 characters from position 2,
        // the value starts at 14.
        const int equals = setting.indexOf(QLatin1Char('='));
        const QString item = setting.mid(2, equals - 2);
        const QString value = setting.mid(equals + 1);
        // Stays false when no prefix matches, so an unknown prefix is reported like a refused
        // setting.
        bool ok = false;
        if (setting.startsWith(QLatin1String("G:")))
            ok = db.setGeneralSetting(item, value);
        else if (setting.startsWith(QLatin1String("J:")))
            ok = db.setJ1939Setting(item, value);
        else if (setting.startsWith(QLatin1String("M:")))
            ok = db.setMiscSetting(item, value);
        else if (setting.startsWith(QLatin1String("E:")))
            ok = db.setEnergyBusSetting(item, value);
        else if (setting.startsWith(QLatin1String("D:")))
            ok = db.setDescriptionSetting(item, value);
        if (!ok) {
            qWarning() << "cannot apply" << setting;
            return false;
        }
    }
    return true;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Text mode turns
// CR LF into LF, which lets lines() split at LF alone.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text.toUtf8()) >= 0;
}

// Text that ends in a line feed gives an empty last element: "a\nb\n" becomes "a", "b" and "".
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

// Lines are compared whole, blanks included. The first mismatch is returned at once, with `once`
// examined before `absent`.
QString checkLines(const QString& header, const QStringList& once, const QStringList& absent)
{
    const QStringList headerLines = lines(header);
    for (QString line : once) {
        int wanted = 1;
        // "2*#define X 1" sets wanted to 2 and is cut to "#define X 1"; the loop variable is a
        // copy because of this cut.
        if (line.startsWith(QLatin1String("2*"))) {
            wanted = 2;
            line.remove(0, 2);
        }
        const int found = int(headerLines.count(line));
        if (found != wanted) {
            // Show the lines that define the same name.
            const QString key = line.section(QRegularExpression(QStringLiteral("[ \t]")), 0, 1);
            // For "#define CO_COB_CNT 10u" the key is "#define CO_COB_CNT". filter() finds it
            // anywhere in a line, so the same define with another value shows up, and longer names
            // beginning with it do too.
            return QStringLiteral("%1 found %2 times; similar: %3")
                .arg(line)
                .arg(found)
                .arg(headerLines.filter(key).join(QStringLiteral(" | ")));
        }
    }
    for (const QString& start : absent) {
        for (const QString& line : headerLines) {
            if (line.startsWith(start))
                return QStringLiteral("unexpected: %1").arg(line);
        }
    }
    return QString();
}

QString compileProblems(const QString& folder, const QString& source)
{
    return CCompiler::syntaxErrors({ source }, { folder });
}

// Scans the header as text, without a preprocessor, and emits one array per list found. An excess
// element fails as a compiler warning turned into an error; a missing one would be filled with
// zero silently, which is why some lists also get an assertion.
QString stackUseOf(const QString& header, const QString& declarations)
{
    // ELEMENTS counts through an unsized compound literal: two unsigned long values give twice the
    // size of one, so 2. A list macro passed to it is expanded after the arguments are split, so
    // its commas do no harm.
    QString c = QStringLiteral(
            "#include <stddef.h>\n"
            "#include \"gen_define.h\"\n"
            "#if defined(CO_MULTI_LINE_CNT)\n#define LINES CO_MULTI_LINE_CNT\n"
            "#elif defined(CAN_MULTI_LINE_CNT)\n#define LINES CAN_MULTI_LINE_CNT\n"
            "#else\n#define LINES 1u\n#endif\n"
            "#define ELEMENTS(type, list) (sizeof((const type[]){ list }) / sizeof(type))\n"
            "typedef unsigned char (*NodeIdFunction)(void);\n");
    c += declarations;
    // Lists the stack indexes by line: exactly one element per line.
    static const QStringList exactPerLine {
        "J1939_RECEIVE_PGN_COUNTS", "J1939_RECEIVE_PGN_CFG_COUNTS", "J1939_TRANSMIT_PGN_COUNTS", "J1939_SSDO_COUNTS",
        "J1939_CSDO_COUNTS", "J1939_SDG_TRANS_COUNTS", "J1939_SDG_REC_COUNTS", "RAWCAN_RECEIVE_COUNTS",
        "RAWCAN_TRANSMIT_COUNTS", "CO_COB_COUNTS", "CORE_COB_COUNTS", "CO_OBJECT_COUNTS", "CO_TXPDO_COUNTS",
        "CO_RXPDO_COUNTS", "CO_SSDO_COUNTS", "CO_CSDO_COUNTS", "CO_ASSIGN_COUNTS", "CO_MAX_ASSIGN_COUNTS",
        "CO_GUARDING_COUNTS", "CO_ERR_CTRL_COUNTS", "CO_ERR_HIST_COUNTS", "CO_ACT_ERR_HIST_COUNTS",
        "CO_EMCY_CONS_COUNTS", "CO_SRDO_COUNTS", "CO_NETWORK_ROUTING_COUNTS", "CO_USDO_SERVER_MAX_CONN_COUNTS",
        "CO_USDO_CLIENT_MAX_CONN_COUNTS", "CO_STORE_NVS_CNT", "CO_NODE_ID_FUNCTIONS" };
    // Lists of at most one element per line that do not end in _COUNTS.
    static const QStringList otherLists { "CO_NODE_IDS", "CO_STORE_NVS_CNT", "CO_VIRTUAL_OBJECT_CNT",
                                          "CO_NODE_ID_FUNCTIONS" };
    // Needs a blank or tab after the name, so function-like macros and defines without a value are
    // not matched.
    static const QRegularExpression define(QStringLiteral("^#define ([A-Z0-9_]+)[ \\t]"),
                                           QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = define.globalMatch(header);
    QStringList seen;
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // A name defined in two branches must be used once only, or use_<name> would be defined
        // twice. A name in exactPerLine that does not end in _COUNTS has to be in otherLists too,
        // or it is skipped here.
        if (seen.contains(name) || !(name.endsWith(QLatin1String("_COUNTS")) || otherLists.contains(name)))
            continue;
        seen << name;
        // Function addresses cannot initialise unsigned long elements without a diagnostic, so
        // this list gets a pointer type.
        const QString type = name == QLatin1String("CO_NODE_ID_FUNCTIONS") ? QStringLiteral("NodeIdFunction")
                                                                             : QStringLiteral("unsigned long");
        c += QStringLiteral("const %2 use_%1[LINES] = { %1 };\n").arg(name, type);
        if (exactPerLine.contains(name))
            c += QStringLiteral("_Static_assert(ELEMENTS(%2, %1) == LINES, \"%1: one element per line\");\n")
                     .arg(name, type);
    }
    // A single value, not a list; initialising a file-scope constant with it requires a constant
    // expression.
    if (header.contains(QLatin1String("#define J1939_TIMER_INTERVAL")))
        c += QStringLiteral("const unsigned long use_timer = J1939_TIMER_INTERVAL;\n");
    return c;
}

// Node 0 must exist. Its record is read first so that addNode() receives the other fields as they
// were.
bool generateBesideProject(ObjectDataBase& db)
{
    ObjectDataBase::NODE_DATA_T node;
    if (!db.getNodeData(0, node))
        return false;
    node.outputpath = QStringLiteral("./");
    return db.addNode(0, node);
}

ConsoleRun generateWithConsole(const QString& project, const QString& folder)
{
    ConsoleRun run;
    const QString cli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");
    // `ran` tells only that the program exists; a failed start or a timeout is reported in output.
    run.ran = QFileInfo::exists(cli);
    if (!run.ran)
        return run;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(cli, {QStringLiteral("-project"), project});
    // Allows 30 seconds to start and 240 to finish. The header is read in either case.
    if (!process.waitForStarted(30000) || !process.waitForFinished(240000))
        run.output = QStringLiteral("ozl_cli did not run to its end");
    else
        run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.header = readText(folder + QStringLiteral("/gen_define.h"));
    return run;
}

} // namespace DefineTest
