/*
 * Runs the object dictionary generator on small hand-built projects and on imported device files,
 * and examines gen_objdict.c as text, as tables and as C code. A test fills a database and calls
 * generate() or runGenerator() with a Run that selects the variant. The text then goes to
 * checkTables(), which parses the tables and follows the references between them, and to
 * compiles(), which writes matching headers and calls the compiler. Output folders lie below one
 * temporary directory held by the test object. Further tests cover progress, blocked writes,
 * failures, gen_user.h and a comparison with stored files.
 */
#include "ccompiler.h"
#include "objdictfixture.h"
#include "objdict/objdictgenerator.h"
#include "objdict/objdictgeneratorv4.h"
#include "testpaths.h"

#include "abstractgenerator.h"
#include "edsimporter.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "testfixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace ObjDictFixture;

namespace {

// Set during static initialisation, before main() has created the application object, so
// stackStubDir() must work without one.
const QString kStub = TestPaths::stackStubDir();

// A file that cannot be opened gives a null string. Tests that need content therefore check for an
// empty text.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The defaults describe a classic run without compact rows and without the CAM11/CAM21 server. The
// tests fill the structure by position, as in Run { true, false, false } for V4, so a new member
// belongs at the end.
struct Run
{
    bool v4 = false;
    bool compact = false;
    bool cam = false;
};

// Runs the generator of the registry the way the generation run does; the
// job's error text (this build always reports the sections it leaves out)
// and the progress values it reported.
QString runGenerator(ObjectDataBase& db, const QString& folder, const Run& run, QList<int>* progress = nullptr,
                     const std::function<void(quint8)>& onProgress = {})
{
    // The request selects the generator class and its options. Database, folder and node are set
    // on the created object afterwards.
    GeneratorRequest request;
    request.kind = GeneratorKind::ObjDict;
    request.v4 = run.v4;
    request.compactArrayDescription = run.compact;
    request.cia510SdoServer = run.cam;
    // The registry may have nothing for the request, and the null pointer is then reported as text
    // like every other failure. The unique_ptr keeps the generator alive until the thread has
    // ended below.
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    if (!generator)
        return QStringLiteral("generator not registered");
    generator->setDatabase(&db);
    generator->setOutputDirectory(folder);
    generator->setBaseName(QStringLiteral("fixture"));
    generator->setNode(0);
    // The check comes before start(), so a folder refused here ends the attempt before any job
    // exists.
    if (!generator->checkOutputWritable())
        return QStringLiteral("output not writable");
    // The direct connection runs the lambda in the thread that emits the signal, so the values are
    // in the list without an event loop. The list is read only after the thread has been waited
    // for.
    QList<int> seen;
    QObject::connect(generator.get(), &AbstractGenerator::progress, generator.get(),
                     [&seen](quint8 value) { seen << value; }, Qt::DirectConnection);
    // The receiver belongs to the calling thread, so the callback runs there, while the blocking
    // connection holds the job until it returns. This works only if progress is emitted from
    // another thread and waitForFinished() lets events through; otherwise both sides would wait
    // for each other.
    QObject receiver;
    if (onProgress)
        QObject::connect(generator.get(), &AbstractGenerator::progress, &receiver, onProgress,
                         Qt::BlockingQueuedConnection);
    if (generator->start() != 0)
        return QStringLiteral("start refused");
    generator->waitForFinished();
    // Being finished as a job is not yet the end of the thread. Waiting for it makes the progress
    // list complete before it is copied, and keeps the generator from being destroyed under a
    // running thread.
    if (QThread* thread = generator->mThread.data())
        thread->wait();
    if (progress)
        *progress = seen;
    // An empty result means success. The text is returned only when the generator reports an
    // error.
    return generator->hasGeneratorError() ? generator->generatorErrorText() : QString();
}

// Runs gcc on the generated file against the stack stub and the fixture's
// headers; the compiler's messages on failure.
bool compiles(const QString& folder, bool v4, ObjectDataBase& db, QString* message)
{
    // The headers depend on the variant and on the database, so they are written anew into the
    // output folder, which then serves as the include path.
    if (!writeCompileHeaders(folder, v4, db)) {
        *message = QStringLiteral("cannot write the headers");
        return false;
    }
    *message = CCompiler::syntaxErrors({ folder + QStringLiteral("/gen_objdict.c") }, { folder });
    // Success is judged by the compiler's silence: the function returns true only if no message
    // came back.
    return message->isEmpty();
}

// ---- reading the generated tables back ------------------------------------------

struct DescriptionRow
{
    int line = -1;  // -1: the comment names no line
    quint16 index = 0;
    // Kept as int like the other counts, so it can be put into messages and comparisons as a
    // number; a quint8 could be taken for a character.
    int sub = 0;
    QString type;   // the type code (classic) or data type (V4)
    QString kind;   // V4: the data specification
    // The row in the array that belongs to the type. Some service and SRDO types put the object
    // index there instead, which is why checkTables() follows it only for variable and pointer
    // rows.
    int position = 0;
};

// One row of od_assign, the way from an object to its descriptions. In { 0x2000u, 2u, 5u,
// CO_ODTYPE_ARRAY, 3u } the object has two rows starting at row 3, and its highest sub-index is 5.
struct AssignRow
{
    quint16 index = 0;
    int count = 0;
    int highest = 0;
    QString type;
    int first = 0;
};

// The counts start at -1 so that a missing #define cannot be mistaken for a table with no rows.
struct Tables
{
    int descriptionCount = -1;
    int assignCount = -1;
    QList<DescriptionRow> description;
    QList<AssignRow> assign;
    QMap<QString, QStringList> arrays;  // name -> rows
    QMap<QString, int> declared;        // name -> declared size
};

// Reads the tables with one pattern each and leaves all judgement to checkTables(). A row the
// pattern does not match is not reported here; it shows up as a difference between the declared
// count and the rows found.
Tables parse(const QString& text)
{
    Tables tables;
    static const QRegularExpression counts(QStringLiteral("#define (CO_OD_ASSIGN_CNT|CO_OBJ_DESC_CNT) (\\d+)u\n"));
    for (auto it = counts.globalMatch(text); it.hasNext();) {
        // The conditional expression yields one of the two members as the target of the
        // assignment, so a single statement serves both defines.
        const auto match = it.next();
        (match.captured(1) == QLatin1String("CO_OD_ASSIGN_CNT") ? tables.assignCount : tables.descriptionCount) =
            match.captured(2).toInt();
    }
    // One pattern serves both stack variants. The data specification is an optional column that
    // only V4 has, the pair of limit columns is present only with limit checking, and the line
    // number in the comment only in multi-line output. Index and sub-index come from the comment
    // and the first column, since the row itself has no index.
    static const QRegularExpression description(QStringLiteral(
        "\t\\{ \\(UNSIGNED8\\)(\\d+)u, (\\w+) *, (?:(CO_DSPEC\\w*), )?\\(UNSIGNED16\\)(\\d+)u, [A-Z_| ]+,  \\(UNSIGNED16\\)\\d+u"
        "(?:, \\(UNSIGNED16\\)\\d+u, \\(UNSIGNED16\\)\\d+u)?\\},/\\* (?:(\\d+)-)?0x([0-9a-f]{4}):(\\d+)\\*/ \n"));
    for (auto it = description.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        DescriptionRow row;
        row.sub = match.captured(1).toInt();
        row.type = match.captured(2);
        row.kind = match.captured(3);
        row.position = match.captured(4).toInt();
        row.line = match.captured(5).isEmpty() ? -1 : match.captured(5).toInt();
        row.index = quint16(match.captured(6).toUInt(nullptr, 16));
        tables.description << row;
    }
    // The five groups match the members of AssignRow in order. Only the first is hexadecimal.
    static const QRegularExpression assign(QStringLiteral("\t\\{ 0x([0-9a-f]{4})u, (\\d+)u, (\\d+)u, (\\w+), (\\d+)u \\},\n"));
    for (auto it = assign.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        tables.assign << AssignRow { quint16(match.captured(1).toUInt(nullptr, 16)), match.captured(2).toInt(),
                                     match.captured(3).toInt(), match.captured(4), match.captured(5).toInt() };
    }
    // Takes static arrays whose name starts with od_ and notes the declared size next to the body.
    // The body reaches over several lines up to the first closing brace, so the dot has to match
    // line ends.
    static const QRegularExpression array(
        QStringLiteral("\nstatic [^\n=]*\t\\**(od_\\w+)\\[(\\d+)\\][^\n]*= \\{\n(.*?)\\};\n"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = array.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(1);
        tables.declared.insert(name, match.captured(2).toInt());
        // The blank after the line end is optional in the separator because INTEGER32 arrays put
        // one in front of the tab. Without it those rows would keep a leading blank.
        tables.arrays.insert(name, match.captured(3).split(QRegularExpression(QStringLiteral(",\n ?"))));
    }
    return tables;
}

// The array a managed or pointer row of the type lives in: "u8", "i16" ...
QString arrayType(QString type)
{
    // Strips prefix and suffix, so that CO_DTYPE_U16_VAR and the V4 name CORE_DTYPE_U16 both give
    // "u16". BOOL has no array of its own and shares that of UNSIGNED8.
    type = type.trimmed();
    type.remove(QRegularExpression(QStringLiteral("^(CO|CORE)_DTYPE_")));
    type.remove(QRegularExpression(QStringLiteral("_(VAR|PTR)$")));
    return type == QLatin1String("BOOL") ? QStringLiteral("u8") : type.toLower();
}

// What the stack relies on: the counts are the rows, every od_assign row
// points at the rows of its own object, every variable row at the row of
// its own sub-object, every declared size is its row count.
void checkTables(const QString& text)
{
    // The checks return from this function when they fail, not from the test that called it. The
    // test is marked as failed but carries on with the statements after the call.
    const Tables tables = parse(text);
    QCOMPARE(tables.descriptionCount, int(tables.description.size()));
    QCOMPARE(tables.assignCount, int(tables.assign.size()));
    QVERIFY(!tables.description.isEmpty());

    for (const AssignRow& row : tables.assign) {
        // Checked before the inner loop, because description.at() may not be called with a row
        // beyond the end.
        QVERIFY2(row.first + row.count <= tables.description.size(), qPrintable(QString::number(row.index, 16)));
        // -2 stands for no row seen so far. -1 cannot be used, as it already means a comment
        // without a line number.
        int line = -2;
        for (int r = row.first; r < row.first + row.count; ++r) {
            const DescriptionRow& described = tables.description.at(r);
            QVERIFY2(described.index == row.index,
                     qPrintable(QStringLiteral("0x%1 points at row %2 of 0x%3")
                                    .arg(row.index, 4, 16, QLatin1Char('0'))
                                    .arg(r)
                                    .arg(described.index, 4, 16, QLatin1Char('0'))));
            // The first row sets the line and the others are compared with it, so an object cannot
            // mix descriptions of two lines.
            if (line == -2)
                line = described.line;
            QCOMPARE(described.line, line);
        }
    }

    // A declared size that is too large would still compile and leave zeroed rows at the end, so
    // the compiler would not notice it. The sizes are therefore compared with the rows.
    for (auto it = tables.declared.constBegin(); it != tables.declared.constEnd(); ++it)
        QVERIFY2(tables.arrays.value(it.key()).size() == it.value(), qPrintable(it.key()));

    for (const DescriptionRow& row : tables.description) {
        // V4 names the storage in a column of its own, classic in the suffix of the type code. A
        // filled kind column is enough to tell which of the two a row comes from.
        const bool v4 = !row.kind.isEmpty();
        const bool variable = v4 ? row.kind == QLatin1String("CO_DSPEC_VAR") : row.type.endsWith(QLatin1String("_VAR"));
        const bool pointer = v4 ? row.kind == QLatin1String("CO_DSPEC_PTR") : row.type.endsWith(QLatin1String("_PTR"));
        // Constants and the types that the stack serves itself do not point into these arrays, so
        // there is nothing to follow.
        if (!variable && !pointer)
            continue;
        // Managed variables live in arrays such as od_u8, pointers to application variables in
        // arrays such as od_ptr_u8.
        const QString array = (pointer ? QStringLiteral("od_ptr_") : QStringLiteral("od_")) + arrayType(row.type);
        if (!tables.arrays.contains(array))
            continue;  // strings, octet strings and domains have their own tables
        const QStringList rows = tables.arrays.value(array);
        // A position beyond the array would make the stack read foreign memory at run time, and
        // the compiler has no way to see it.
        QVERIFY2(row.position < rows.size(), qPrintable(array));
        const QString comment = row.line < 0 ? QStringLiteral("0x%1:%2 */").arg(row.index, 4, 16, QLatin1Char('0')).arg(row.sub)
                                             : QStringLiteral("-0x%1:%2 */").arg(row.index, 4, 16, QLatin1Char('0')).arg(row.sub);
        QVERIFY2(rows.at(row.position).endsWith(comment),
                 qPrintable(QStringLiteral("%1[%2] = %3, expected %4").arg(array).arg(row.position).arg(rows.at(row.position), comment)));
    }
}

} // namespace

// The private slots ending in _data supply rows for the slot of the same name. The database is
// local to each test function, and the object itself keeps only the folder and the counter.
class TestObjDictGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fixtureCompiles_data();
    void fixtureCompiles();
    void importedEdsCompiles_data();
    void importedEdsCompiles();
    void sections_data();
    void sections();
    void progressAndBlockedDatabase();
    void userHeader_data();
    void userHeader();
    void failures_data();
    void failures();
    void serviceInitValues_data();
    void serviceInitValues();
    void golden_data();
    void golden();

private:
    QString generate(ObjectDataBase& db, const Run& run, QString* folderOut = nullptr);

    // The folder and everything below it is removed together with the test object, unless
    // initTestCase() switches that off.
    QTemporaryDir mDir;
    // Raised before each use, and shared by the tests that number their folders, so no two of
    // those runs write to the same place.
    int mRuns = 0;
};

void TestObjDictGenerator::initTestCase()
{
    // Test mode separates the standard locations from those of the user, so settings on the
    // machine cannot influence the output.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
    // OZL_KEEP_OUTPUT=1 keeps the generated files for a look.
    if (qEnvironmentVariableIsSet("OZL_KEEP_OUTPUT")) {
        mDir.setAutoRemove(false);
        qWarning() << "output in" << mDir.path();
    }
    // One known header stands for the whole stub folder. If the path is wrong it fails here once,
    // instead of as missing includes in every compile.
    QVERIFY2(QFile::exists(kStub + QStringLiteral("/co_odaccess.h")), qPrintable(kStub));
}

// Generates into a folder of its own; the text of gen_objdict.c.
QString TestObjDictGenerator::generate(ObjectDataBase& db, const Run& run, QString* folderOut)
{
    // The first run gets run1, the next run2. An output file found afterwards can therefore only
    // come from this run.
    const QString folder = mDir.filePath(QStringLiteral("run%1").arg(++mRuns));
    QDir().mkpath(folder);
    // Set before the generator starts, so the caller knows the folder even when the generation
    // fails.
    if (folderOut)
        *folderOut = folder;
    const QString error = runGenerator(db, folder, run);
    // The error goes to the log and the caller gets a null string. Tests that expect a certain
    // error call runGenerator() directly, because the text is lost here.
    if (!error.isEmpty()) {
        qWarning() << "generation:" << error;
        return QString();
    }
    return readFile(folder + QStringLiteral("/gen_objdict.c"));
}

void TestObjDictGenerator::fixtureCompiles_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("limitCheck");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cam");
    // For each stack variant there are eight combinations of compact rows, limit checking and one
    // or two lines, and one extra row for the CAM11/CAM21 server: eighteen rows in all.
    for (const bool v4 : { false, true }) {
        for (const bool compact : { false, true }) {
            for (const char* limit : { "0", "1" }) {
                for (const int lines : { 1, 2 }) {
                    QTest::addRow("%s, compact %d, limit check %s, %d line(s)", v4 ? "V4" : "classic", int(compact),
                                  limit, lines)
                        << v4 << compact << QString::fromLatin1(limit) << lines << false;
                }
            }
        }
        QTest::addRow("%s, CAM11/CAM21 SDO server", v4 ? "V4" : "classic") << v4 << false << QStringLiteral("1") << 1 << true;
    }
}

void TestObjDictGenerator::fixtureCompiles()
{
    QFETCH(bool, v4);
    QFETCH(bool, compact);
    QFETCH(QString, limitCheck);
    QFETCH(int, lines);
    QFETCH(bool, cam);

    ObjectDataBase db;
    QVERIFY(buildProject(db, lines));
    // Set after the project is built, so that this value applies and not one the fixture may have
    // chosen.
    QVERIFY(db.setGeneralSetting(QStringLiteral("limit_check"), limitCheck));

    QString folder;
    const QString text = generate(db, Run { v4, compact, cam }, &folder);
    QVERIFY(!text.isEmpty());
    QString message;
    // The generated text is appended to the compiler's messages, because the folder is gone by the
    // time somebody reads the failure.
    QVERIFY2(compiles(folder, v4, db, &message), qPrintable(message + text));
    checkTables(text);
    QVERIFY(QFile::exists(folder + QStringLiteral("/gen_user.h")));
}

void TestObjDictGenerator::importedEdsCompiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("refused");
    // The catalogues of every data type hold types the tables have no
    // storage for: the importer makes them virtual objects. An unknown data
    // type the generator refuses by name.
    const QHash<QString, QStringList> refusals {
        { QStringLiteral("sample.eds"),
          { QStringLiteral("0x2020 sub-index 0 of line 0 has the unknown data type 0x0040") } } };
    // Files are searched for in both fixture trees, subfolders included, so a device file added
    // there is tested without a change here.
    QStringList files;
    for (const QString& root : { TestPaths::fixturesDir(), TestFixtures::shared(QStringLiteral("eds")) }) {
        // Both spellings of the ending are listed, since on file systems that tell upper from
        // lower case one pattern may not find them all.
        QDirIterator it(root, { QStringLiteral("*.eds"), QStringLiteral("*.EDS") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Expected outputs of the golden tests are no input.
            if (!file.contains(QLatin1String("/golden/")))
                files << file;
        }
    }
    for (const QString& file : std::as_const(files)) {
        const QString name = QFileInfo(file).fileName();
        for (const bool v4 : { false, true })
            QTest::addRow("%s, %s", qPrintable(name), v4 ? "V4" : "classic") << file << v4 << refusals.value(name);
    }
    const QString publicFiles = TestFixtures::shared(QStringLiteral("eds"));
    // If the shared files are absent, the search above simply finds nothing there. This row passes
    // the missing folder on as a file, so the gap appears in the results instead of going
    // unnoticed.
    if (!QFileInfo::exists(publicFiles))
        QTest::newRow("public files") << publicFiles << false << QStringList();
}

void TestObjDictGenerator::importedEdsCompiles()
{
    QFETCH(QString, file);
    QFETCH(bool, v4);
    QFETCH(QStringList, refused);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(0, LineKind::CANopen);
    QVERIFY(project.ok());
    EDSImporter importer;
    QVERIFY(importer.setDatabase(&db));
    QVERIFY(importer.setFile(file));
    // start() only begins the import. The result is asked for after wait(), when the database has
    // been filled.
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.succeeded());

    // A refused file takes another way through the test: the error text itself is needed, which
    // generate() would not hand back. The folder is numbered by the same counter.
    if (!refused.isEmpty()) {
        const QString folder = mDir.filePath(QStringLiteral("run%1").arg(++mRuns));
        QDir().mkpath(folder);
        const QString error = runGenerator(db, folder, Run { v4, true, false });
        // Only parts of the message are compared, so other text around them does not matter.
        for (const QString& part : std::as_const(refused))
            QVERIFY2(error.contains(part), qPrintable(error));
        // The folder was new, so a gen_objdict.c found in it could only come from the refused run.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/gen_objdict.c")));
        return;
    }

    QString folder;
    const QString text = generate(db, Run { v4, true, false }, &folder);
    QVERIFY(!text.isEmpty());
    QString message;
    QVERIFY2(compiles(folder, v4, db, &message), qPrintable(message));
    checkTables(text);
}

// ---- the sections, case by case ------------------------------------------------------

namespace {

using Build = std::function<bool(ObjectDataBase&)>;

// One row of the sections test: how to fill the database, which variant to run, and the pieces of
// text that must and must not occur. Members left out at the end of the initialiser keep their
// defaults, so a case is compiled unless it says false.
struct TextCase
{
    Build build;
    Run run;
    QStringList present;
    QStringList absent;
    bool compile = true;  // the case declares every variable it names
};

// Short names for the access types keep the tables below readable. The third is spelled cnst
// because const is a keyword.
const QString rw = QStringLiteral("rw");
const QString ro = QStringLiteral("ro");
const QString cnst = QStringLiteral("const");

// Returns the sub-object by value, so a case can attach limits, a variable or a size to it in the
// same expression.
Sub entry(quint8 subIndex, quint16 type, const QString& access, const QString& value)
{
    return Sub(subIndex, type, access, value);
}

// Adds an object with the object code 7, a single variable. The line comes last and defaults to 0,
// since only the cases with several lines need it.
bool var(ObjectDataBase& db, quint16 index, const Sub& sub, quint8 line = 0)
{
    return addObject(db, line, index, 7, { sub });
}

// An ARRAY or RECORD with the count in sub-index 0 and the entries.
bool list(ObjectDataBase& db, quint16 index, int code, QList<Sub> entries, quint8 line = 0)
{
    // Sub-index 0 gets the number of entries, taken before it is inserted itself. That is not the
    // highest sub-index when there are gaps: entries 1, 2, 4 and 5 give 4.
    entries.prepend(Sub(0, 5, cnst, QString::number(entries.size())).constant());
    return addObject(db, line, index, code, entries);
}

bool settings(ObjectDataBase& db, const QList<QPair<const char*, const char*>>& items)
{
    // Stops at the first setting the database refuses. The case then fails in its build step and
    // not later with a misleading text comparison.
    for (const auto& item : items) {
        if (!db.setGeneralSetting(QLatin1String(item.first), QLatin1String(item.second)))
            return false;
    }
    return true;
}

} // namespace

// QTest stores the rows as variants, which needs the type to be declared to the meta-type system
// before the column is added. The macro must stand at global scope, so the unnamed namespace is
// closed before it and opened again after it.
Q_DECLARE_METATYPE(TextCase)

namespace {

// Adds rows to the data table of the running test, so it may only be called from sections_data()
// after the column exists. The other functions of this kind work the same way.
void limitAndVariableRows()
{
    const Run classic;

    // The constants show which values are stored: -5 is the default of 0x2001 in row 0, its limits
    // -100 and 0x64, which is 100, follow in rows 1 and 2, and the 7 of 0x2002 is row 3. The
    // read-only object has limits too, but they are not stored, and its limit columns stay 0.
    QTest::newRow("limits of a writable sub-object with limit checking, signed limits in C notation")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "limit_check", "0x1" } })
                             && var(db, 0x2001, entry(0, 3, rw, "-5").limits("-100", "0x64"))
                             && var(db, 0x2002, entry(0, 3, ro, "7").limits("-100", "200"));
                     },
                      classic,
                      { "od_const_i16[4] = {\n\t(INTEGER16)-5,\n\t(INTEGER16)-100,\n\t(INTEGER16)100,\n\t(INTEGER16)7};\n",
                        "CO_ATTR_LIMIT,  (UNSIGNED16)0u, (UNSIGNED16)1u, (UNSIGNED16)2u},/* 0x2001:0*/ \n",
                        "CO_ATTR_LIMIT,  (UNSIGNED16)3u, (UNSIGNED16)0u, (UNSIGNED16)0u},/* 0x2002:0*/ \n" },
                      {} };
    // The setting holds text that is no number and has to count as switched off. The array then
    // holds the default alone, and the row ends after its position.
    QTest::newRow("no limit columns without limit checking")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "limit_check", "abc" } })
                             && var(db, 0x2001, entry(0, 3, rw, "-5").limits("-100", "100"));
                     },
                      classic, { "od_const_i16[1] = {", "CO_ATTR_LIMIT,  (UNSIGNED16)0u},/* 0x2001:0*/ \n" }, {} };
    // With the value 2 the arrays are declared but get no values. The number 9029 is 0x2345, the
    // default of the first object, and must not appear with a row comment behind it.
    QTest::newRow("managed variables without initialisation, with a memory specifier")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "init_static_variables", "2" },
                                               { "static_memory_specifier", "__attribute__((aligned(4)))" } })
                             && var(db, 0x2001, entry(0, 6, rw, "0x2345")) && var(db, 0x2002, entry(0, 4, rw, "-1"));
                     },
                      classic,
                      { "static UNSIGNED16 CO_STORAGE_CLASS\tod_u16[1] __attribute__((aligned(4))) ;\n",
                        "static INTEGER32 CO_STORAGE_CLASS\tod_i32[1] __attribute__((aligned(4))) ;\n",
                        "    , &od_u16[0]\n" },
                      { "9029u /*" } };
    // "010" is read as octal, as in C, and appears as 8. Sub-index 1 of 0x1029 and of 0x1200 get
    // no row among the managed variables, as the stack keeps them; 4137 in the type column's
    // neighbour is 0x1029 itself. Sub-index 2 of 0x1029 is an ordinary managed variable again.
    QTest::newRow("managed variables: initialised, INTEGER32 rows, service objects left to the stack")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "init_static_variables", "1" } })
                             && list(db, 0x2001, 8, { entry(1, 4, rw, "-1"), entry(2, 4, rw, "7"), entry(3, 6, rw, "010") })
                             && list(db, 0x1029, 8, { entry(1, 5, rw, "0"), entry(2, 5, rw, "1") })
                             && list(db, 0x1200, 9, { entry(1, 7, ro, "0x600") });
                     },
                      classic,
                      { "od_i32[2]= {\n\t(INTEGER32)-1L /* 0x2001:1 */,\n \t(INTEGER32)7L /* 0x2001:2 */};\n",
                        "\t(UNSIGNED16)8u /* 0x2001:3 */}", "(UNSIGNED8)1u /* 0x1029:2 */",
                        "CO_DTYPE_U32_SDO_SERVER, (UNSIGNED16)1u, ", "CO_DTYPE_U8_ERRCTRL, (UNSIGNED16)4137u, " },
                      { "/* 0x1029:1 */", "/* 0x1200:1 */" } };
}

void applicationRows()
{
    const Run classic;
    const Run v4 { true, false, false };

    // "$s" in a name is replaced by the sub-index, so one name gives buf6 and buf7. The BOOL
    // variable joins the UNSIGNED8 pointers as their second row. A name that is a call is used
    // without the address operator for the INTEGER16 and with it for the type 22. The domain
    // starts as NULL with length 0, although a size of 99 was given.
    QTest::newRow("application variables: pointers, calls, substituted names, strings and domains")
        << TextCase { [](ObjectDataBase& db) {
                         return list(db, 0x2000, 9,
                                     { entry(1, 5, rw, "0").variable("myVar"), entry(2, 3, rw, "0").variable("getValue()"),
                                       entry(3, 22, rw, "0").variable("get24()"), entry(4, 9, rw, "abc").variable("text").sized(10),
                                       entry(5, 15, rw, "").variable("blob").sized(99),
                                       entry(6, 6, rw, "0").variable("buf$s"), entry(7, 6, rw, "0").variable("buf$s"),
                                       entry(8, 1, rw, "0").variable("flag"), entry(9, 12, rw, "0").variable("time") });
                     },
                      classic,
                      { "static UNSIGNED8 CO_CONST_STORAGE_CLASS * CO_CONST \tod_ptr_u8[2] = {\n\t&(myVar) /* 0x2000:1 */,\n"
                        "\t&(flag) /* 0x2000:8 */};\n",
                        "\tgetValue() /* 0x2000:2 */};", "\t&(get24()) /* 0x2000:3 */};",
                        "\t&(buf6) /* 0x2000:6 */,\n\t&(buf7) /* 0x2000:7 */};",
                        "od_ptr_u48[1] = {\n\t&(time) /* 0x2000:9 */};",
                        "static VIS_STRING\tod_vis_string[1] = {\n\t&(text[0])};\n"
                        "static UNSIGNED32\tod_vis_string_len[1] = {\n\t10ul};\n"
                        "static UNSIGNED32\tod_vis_string_actLen[1] = {\n\t10ul};\n",
                        "static CO_DOMAIN_PTR\tod_domain[1] = {\n\tNULL};\n"
                        "static UNSIGNED32 CO_STORAGE_CLASS\tod_domain_len[1] = {\n\t0ul};\n",
                        "CO_DTYPE_DOMAIN   , (UNSIGNED16)0u, ", "    , &od_ptr_u8[0]\n" },
                      { "od_const_vis_string" },
                      false };
    // V4 splits what classic puts into one type code: the data type stands in one column and the
    // kind of storage, pointer or constant, in the next. Both constant texts share one array, so
    // "id" is row 0 and the octet string row 1. Nothing may use the classic CO_CONST.
    QTest::newRow("V4 pointer tables and type columns")
        << TextCase { [](ObjectDataBase& db) {
                         return list(db, 0x2000, 9,
                                     { entry(1, 8, rw, "0").variable("gain"), entry(2, 10, ro, "|x01").variable("serial").sized(1),
                                       entry(3, 15, rw, "").variable("blob"), entry(4, 9, cnst, "id").constant(),
                                       entry(5, 10, cnst, "|x0102").constant() });
                     },
                      v4,
                      { "static REAL32 CORE_CONST_STORAGE_CLASS * CORE_CONST \tod_ptr_r32[1] = {",
                        "static UNSIGNED32 CORE_STORAGE_CLASS\tod_octet_string_len[1] = {",
                        "CORE_DTYPE_R32, CO_DSPEC_PTR, (UNSIGNED16)0u, ", "CORE_DTYPE_OCTET_STRING, CO_DSPEC_PTR, ",
                        "CORE_DTYPE_DOMAIN, CO_DSPEC_PTR, ", "CORE_DTYPE_STRING_NULL, CO_DSPEC_CONST, (UNSIGNED16)0u, ",
                        "CORE_DTYPE_OCTET_STRING, CO_DSPEC_CONST, (UNSIGNED16)1u, ",
                        "static CORE_CONST VIS_STRING CORE_CONST_STORAGE_CLASS\tod_const_vis_string[2] = {\n\t\"id\",\n\t\"\\x01\\x02\"};",
                        "CORE_CONST CO_OBJECT_DESC_T CORE_CONST_STORAGE_CLASS od_description[CO_OBJ_DESC_CNT] = {\n",
                        "CORE_CONST CO_OD_ASSIGN_T CORE_CONST_STORAGE_CLASS od_assign[CO_OD_ASSIGN_CNT] = {\n",
                        "CORE_CONST CO_OD_DATA_VARIABLES_T od_data_variables = {\n" },
                      { "CO_CONST " },
                      false };
    // After "|x" the digits are taken in pairs, and a single one left over becomes a byte of its
    // own: "|x414" gives 0x41 and 0x04. Quotes and backslashes have to be escaped, as the text
    // would otherwise end the C string early.
    QTest::newRow("constant octet strings are described as visible strings, texts escaped")
        << TextCase { [](ObjectDataBase& db) {
                         return var(db, 0x2001, entry(0, 10, cnst, "|x414").constant())
                             && var(db, 0x2002, entry(0, 9, cnst, "say \"hi\"\\").constant());
                     },
                      classic,
                      { "CO_DTYPE_VS_CONST , (UNSIGNED16)0u, ", "\t\"\\x41\\x04\",\n\t\"say \\\"hi\\\"\\\\\"};" }, {} };
}

void layoutRows()
{
    const Run classic;
    const Run compact { false, true, false };

    // 0x2000 keeps sub-indices 0 and 2, which are two rows from row 0, and its highest sub-index
    // stays 2. 0x2001 is virtual as a whole and gets no row in either table. 0x2002 follows at row
    // 2, which makes two objects and four rows.
    QTest::newRow("virtual objects and sub-objects have no rows")
        << TextCase { [](ObjectDataBase& db) {
                         return list(db, 0x2000, 9, { entry(1, 5, rw, "1").virtualObject(), entry(2, 5, rw, "2") })
                             && addObject(db, 0, 0x2001, 7, { entry(0, 5, rw, "3").virtualObject() })
                             && list(db, 0x2002, 8, { entry(1, 5, rw, "4") });
                     },
                      classic,
                      { "#define CO_OD_ASSIGN_CNT 2u\n#define CO_OBJ_DESC_CNT 4u\n", "\t{ 0x2000u, 2u, 2u, CO_ODTYPE_STRUCT, 0u },\n"
                        "\t{ 0x2002u, 2u, 1u, CO_ODTYPE_ARRAY, 2u },\n" },
                      { "0x2000:1*/", "0x2001u", "/* 0x2000:1 */" } };
    // In 0x2000 five alike entries shrink to one row, which leaves two with sub-index 0. In 0x2001
    // only the tail from sub-index 3 is alike, so four rows remain. 0x2002 lacks sub-index 3 and
    // keeps all five, and 0x1100 keeps its three. The first rows follow from the counts: 0, 3, 3 +
    // 2 = 5 and 5 + 4 = 9.
    QTest::newRow("compact tail: one row for alike entries")
        << TextCase { [](ObjectDataBase& db) {
                         QList<Sub> alike;
                         for (quint8 i = 1; i <= 5; ++i)
                             alike << entry(i, 6, rw, "9");
                         // Sub-index 2 has another access type and value than the entries after
                         // it, so the alike part cannot begin before sub-index 3.
                         QList<Sub> tail { entry(1, 5, rw, "1"), entry(2, 5, ro, "2") };
                         for (quint8 i = 3; i <= 5; ++i)
                             tail << entry(i, 5, rw, "3");
                         return list(db, 0x2000, 8, alike) && list(db, 0x2001, 8, tail)
                             && list(db, 0x2002, 8, { entry(1, 5, rw, "0"), entry(2, 5, rw, "0"), entry(4, 5, rw, "0"), entry(5, 5, rw, "0") })
                             && list(db, 0x1100, 8, { entry(1, 5, rw, "0"), entry(2, 5, rw, "0") });
                     },
                      compact,
                      { "\t{ 0x1100u, 3u, 2u, CO_ODTYPE_ARRAY, 0u },\n", "\t{ 0x2000u, 2u, 5u, CO_ODTYPE_ARRAY, 3u },\n",
                        "\t{ 0x2001u, 4u, 5u, CO_ODTYPE_ARRAY, 5u },\n", "\t{ 0x2002u, 5u, 5u, CO_ODTYPE_ARRAY, 9u },\n",
                        "CO_ATTR_DEFVAL | CO_ATTR_COMPACT,  (UNSIGNED16)0u},/* 0x2000:1*/ \n",
                        "CO_ATTR_DEFVAL | CO_ATTR_COMPACT,  (UNSIGNED16)4u},/* 0x2001:3*/ \n" },
                      { "0x2000:2*/", "0x2001:4*/" } };
    // With sub-index 0 there are 256 rows, one more than eight bits can count, while the highest
    // sub-index still is 255.
    QTest::newRow("more than 255 rows of one object")
        << TextCase { [](ObjectDataBase& db) {
                         QList<Sub> entries;
                         // The counter is an int on purpose: a quint8 is never greater than 255,
                         // so the loop would not end.
                         for (int i = 1; i <= 255; ++i)
                             entries << entry(quint8(i), 5, rw, "0");
                         return list(db, 0x2000, 8, entries);
                     },
                      classic, { "\t{ 0x2000u, 256u, 255u, CO_ODTYPE_ARRAY, 0u },\n", "#define CO_OBJ_DESC_CNT 256u\n" }, {} };
    // 0x1000 takes row 0, so 0x1a00 has to start at row 1 with a count of 1, although its first
    // row is sub-index 1 and not 0.
    QTest::newRow("an object without sub-index 0 points at its own rows")
        << TextCase { [](ObjectDataBase& db) {
                         return var(db, 0x1000, entry(0, 7, ro, "0").constant())
                             && addObject(db, 0, 0x1a00, 9, { entry(1, 7, cnst, "0x20000108").constant() });
                     },
                      classic, { "\t{ 0x1a00u, 1u, 1u, CO_ODTYPE_STRUCT, 1u },\n", "CO_DTYPE_U32_CONST, (UNSIGNED16)1u, " }, {} };
    QTest::newRow("sub-objects shared by all lines are described on line 0")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "line1type", "1" } }) && db.addNode(1, ObjectDataBase::NODE_DATA_T())
                             && var(db, 0x1000, entry(0, 7, ro, "0").constant()) && var(db, 0x2000, entry(0, 5, rw, "3").shared())
                             && var(db, 0x1000, entry(0, 7, ro, "0").constant(), 1)
                             && var(db, 0x2000, entry(0, 5, rw, "3").shared(), 1);
                     },
                      classic,
                      { "#define CO_OD_ASSIGN_CNT 4u\n#define CO_OBJ_DESC_CNT 3u\n", "od_u8[1]= {\n\t(UNSIGNED8)3u /* 0-0x2000:0 */};",
                        "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 1u },\n\t{ 0x1000u, 1u, 0u, CO_ODTYPE_VAR, 2u },\n"
                        "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 1u },\n" },
                      { "1-0x2000:0" } };
}

void srdoAndStringRows()
{
    const Run classic;

    // A mapping value holds index, sub-index and length in bits: 0x20000108 names 0x2000 sub-index
    // 1 with 8 bits, 0x20010008 names 0x2001 sub-index 0. Both mapped objects get the SRDO type
    // with their index as position, 8192 and 8193. Only the object that is not mapped remains in
    // the pointer table.
    QTest::newRow("static SRDO data: every SRDO mapping object names its sub-objects")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "static_srdo_data", "1" } })
                             && db.setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true"))
                             && list(db, 0x1381, 9, { entry(1, 7, cnst, "0x20000108").constant() })
                             && list(db, 0x13C0, 9, { entry(1, 7, cnst, "0x20010008").constant() })
                             && list(db, 0x2000, 9, { entry(1, 5, rw, "0").variable("mapped1") })
                             && var(db, 0x2001, entry(0, 5, rw, "0").variable("mapped2"))
                             && var(db, 0x2002, entry(0, 5, rw, "0").variable("plain"));
                     },
                      classic,
                      { "od_ptr_u8[1] = {\n\t&(plain) /* 0-0x2002:0 */};\n", "CO_DTYPE_U8_SRDO  , (UNSIGNED16)8192u, ",
                        "CO_DTYPE_U8_SRDO  , (UNSIGNED16)8193u, ", "CO_DTYPE_U8_PTR   , (UNSIGNED16)0u, " },
                      { "mapped" },
                      false };
    // Each value takes as many bytes as its variable is declared with, so the offsets are sums of
    // the sizes 5, 2, 3 and 13: 0, 5, 7 and 10. "ab" is filled up with zeros and "abcdef" is cut
    // to three bytes. The end of a C comment inside a value is broken up, as it would close the
    // comment around it. The upper-case "|X41" is plain text, not hexadecimal.
    QTest::newRow("string defaults: offsets of the declared sizes, values padded and cut")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "generate_string_defaults", "1" } })
                             && var(db, 0x2001, entry(0, 9, rw, "ab").variable("first").sized(5))
                             && var(db, 0x2002, entry(0, 10, rw, "|x4142").variable("second").sized(2))
                             && var(db, 0x2003, entry(0, 9, rw, "abcdef").variable("third").sized(3))
                             && var(db, 0x2004, entry(0, 9, rw, "end */ |X41").variable("item$S").sized(13))
                             && var(db, 0x2005, entry(0, 9, cnst, "no candidate").constant());
                     },
                      classic,
                      { "static CO_CONST char stringDefaultValues[] = {\n/* ab */ \n0x61, 0x62, 0x00, 0x00, 0x00, \n"
                        "/* 4142 */ \n0x41, 0x42, \n/* abcdef */ \n0x61, 0x62, 0x63, \n/* end * / |X41 */ \n"
                        "0x65, 0x6e, 0x64, 0x20, 0x2a, 0x2f, 0x20, 0x7c, 0x58, 0x34, 0x31, 0x00, 0x00, \n\n0x00}; \n\n",
                        "    /* 0: 2001 - 0 */\n    memcpy(first, &stringDefaultValues[0], 5);\n",
                        "    memcpy(second, &stringDefaultValues[5], 2);\n", "    memcpy(third, &stringDefaultValues[7], 3);\n",
                        "    memcpy(item00, &stringDefaultValues[10], 13);\n\n    return(RET_OK);\n}\n",
                        "\t&(item00[0])};\n" },
                      {},
                      false };
    // Without the setting no trace of the feature may remain: neither the bytes, nor the copy
    // function, nor the header that declares it. The second object only makes sure that there is
    // other content.
    QTest::newRow("string defaults switched off")
        << TextCase { [](ObjectDataBase& db) {
                         return var(db, 0x2001, entry(0, 9, rw, "ab").variable("first").sized(5))
                             && var(db, 0x2002, entry(0, 5, rw, "1"));
                     },
                      classic, {}, { "stringDefaultValues", "userOverwriteStringDefaultvalues", "gen_user.h" }, false };
    // With a single object on the line the copy function is still written, so callers find it, but
    // it has no statements other than the return.
    QTest::newRow("string defaults on a line of one object: only the function")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "generate_string_defaults", "1" } })
                             && var(db, 0x2001, entry(0, 9, rw, "ab").variable("first").sized(5));
                     },
                      classic, { "RET_T userOverwriteStringDefaultvalues(void)\n{\n\n    return(RET_OK);\n}\n", "#include <gen_user.h>\n" },
                      { "stringDefaultValues[]" },
                      false };
}

void headRows()
{
    const Run classic;
    const Run v4 { true, false, false };

    // The last header entry contains quotes and cannot be put into an include line, so it is
    // dropped whole and not cut. Blanks around a callback name are removed. onRead belongs to the
    // USDO client, which is not enabled here, so it must not appear.
    QTest::newRow("head: application headers split at white space (no include of a name it cannot carry), UDS headers, indication constants")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "applicationheader", " a.h  b.h\tc.h x.h\"//\"y.h " }, { "udsserver_supported", "1" },
                                               { "fct_pdo", "  onPdo  " }, { "usdo_server_enabled", "1" },
                                               { "usdo_server_write_ind_function", "onWrite" },
                                               { "usdo_client_read_ind_function", "onRead" } })
                             && var(db, 0x1000, entry(0, 7, ro, "0").constant());
                     },
                      classic,
                      { "#include <co_canopen.h>\n#include <iso_tp.h>\n#include <uds_uds.h>\n#include <gen_indication.h>\n\n",
                        "/* application header file(s) */\n#include \"a.h\"\n#include \"b.h\"\n#include \"c.h\"\n\n",
                        "CO_CONST CO_EVENT_PDO_T coEventPdoInd = onPdo;\n",
                        "CO_CONST CO_EVENT_USDO_SERVER_T coEventUsdoServerWriteInd = onWrite;\n",
                        "#ifndef CO_HANDLE_WATCHDOG\n#define CO_HANDLE_WATCHDOG\n#endif /* CO_HANDLE_WATCHDOG */\n\n\n" },
                      { "#include \"\"", "x.h", "onRead", "coCanOpenStackInit_common" },
                      false };
    // The reverse of the case before: the client is enabled and the server is not, so the client's
    // callback is written. V4 takes the ISO-TP header under its core name and uses CORE_CONST, for
    // which it brings a fallback definition.
    QTest::newRow("V4 head: core headers, USDO indications of a CANopen line")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "udsclient_supported", "1" }, { "line0type", "1" }, { "usdo_server_enabled", "0" },
                                               { "usdo_client_enabled", "1" }, { "usdo_client_read_ind_function", " onRead" },
                                               { "fct_can", "onCan" } })
                             && var(db, 0x1000, entry(0, 7, ro, "0").constant());
                     },
                      v4,
                      { " - generated by ", " (V4)\n", "#include <co_canopen.h>\n#include <core_isotp.h>\n#include <uds_uds.h>\n",
                        "CORE_CONST CORE_EVENT_CAN_STATE_T coreEventCanStateInd = onCan;\n",
                        "CORE_CONST CO_EVENT_USDO_CLIENT_T coEventUsdoClientReadInd = onRead;\n",
                        "#ifndef CORE_CONST\n#define CORE_CONST const\n#endif\n" },
                      { "iso_tp.h" },
                      false };
    QTest::newRow("multi-line prototypes with CAN FD")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "canfd_supported", "2" }, { "line1type", "1" } })
                             && db.addNode(1, ObjectDataBase::NODE_DATA_T()) && var(db, 0x1000, entry(0, 7, ro, "0").constant())
                             && var(db, 0x1001, entry(0, 5, ro, "0")) && var(db, 0x1000, entry(0, 7, ro, "0").constant(), 1)
                             && var(db, 0x1001, entry(0, 5, ro, "0"), 1);
                     },
                      classic,
                      { "RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction, BOOL_T *pModes);\n"
                        "RET_T coCanOpenStackInit_line0(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);\n"
                        "RET_T coCanOpenStackInit_line1(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);\n"
                        "RET_T coCanOpenStackInit_finish(void);\n"
                        "RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);\n",
                        "/* 1-0x1001:0 */" },
                      {} };
    // The project names V4, but the Run asks for the classic generator with the CAM server, and
    // the Run decides. The string bytes are still written, only the function that copies them is
    // left out.
    QTest::newRow("CAM11/CAM21 SDO server: its headers, no copy function")
        << TextCase { [](ObjectDataBase& db) {
                         return settings(db, { { "use_core_headers", "V4" }, { "generate_string_defaults", "1" } })
                             && var(db, 0x1000, entry(0, 7, ro, "0").constant())
                             && var(db, 0x2001, entry(0, 9, rw, "ab").variable("first").sized(2));
                     },
                      Run { false, false, true },
                      { "#include <co_datatype.h>\n#include <co_odaccess.h>\n#include <j1939_cam11_cam21.h>\n#include <gen_user.h>\n",
                        "stringDefaultValues[] = {" },
                      { "co_canopen.h", "gen_indication.h", "userOverwriteStringDefaultvalues" },
                      false };
}

} // namespace

void TestObjDictGenerator::sections_data()
{
    // The column has to exist before the first newRow(), also for the rows that the functions
    // called at the end add.
    QTest::addColumn<TextCase>("textCase");
    const Run classic;

    // The value 5 is used by two objects and stored once; 0x2C becomes 44 as the second row. Of
    // "$NODEID+0x180" only 384 is kept, without the node-ID. The INTEGER24 value -1 is split into
    // three bytes of 0xff. The constant 0x2002 has no managed variable, so od_u8 has two rows for
    // three UNSIGNED8 objects.
    QTest::newRow("constants: each value once, in C notation, node-id term dropped")
        << TextCase { [](ObjectDataBase& db) {
                         return var(db, 0x2001, entry(0, 5, rw, "5")) && var(db, 0x2002, entry(0, 5, ro, "5").constant())
                             && var(db, 0x2003, entry(0, 5, rw, "0x2C")) && var(db, 0x2004, entry(0, 2, rw, "-5"))
                             && var(db, 0x2005, entry(0, 7, rw, "$NODEID+0x180")) && var(db, 0x2006, entry(0, 8, rw, "1.5"))
                             && var(db, 0x2007, entry(0, 16, rw, "-1"));
                     },
                      classic,
                      { "od_const_u8[2] = {\n\t(UNSIGNED8)5u,\n\t(UNSIGNED8)44u};\n", "od_const_i8[1] = {\n\t(INTEGER8)-5};\n",
                        "od_const_u32[1] = {\n\t(UNSIGNED32)384UL};\n", "od_const_r32[1] = {\n\t(REAL32)1.50000000f};\n",
                        "od_const_i24[1] = {\n\tI24_SET(0xff,0xff,0xff)};\n",
                        "od_u8[2]= {\n\t(UNSIGNED8)5u /* 0x2001:0 */,\n\t(UNSIGNED8)44u /* 0x2003:0 */};\n",
                        "\t(INTEGER8)-5 /* 0x2004:0 */}", "\t(REAL32)1.5000000f /* 0x2006:0 */}",
                        "\tI24_SET(0xff,0xff,0xff) /* 0x2007:0 */}", "   &od_const_u8[0]\n" },
                      { "od_const_u16" } };

    // Each call appends its rows to the same table. The order only decides the order in which the
    // cases run.
    limitAndVariableRows();
    applicationRows();
    layoutRows();
    srdoAndStringRows();
    headRows();
}

void TestObjDictGenerator::sections()
{
    QFETCH(TextCase, textCase);
    ObjectDataBase db;
    // Every case starts from a new database with one CANopen line and initialised variables. The
    // case's own build step comes afterwards, so it can override these settings.
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    QVERIFY(textCase.build(db));
    QString folder;
    const QString text = generate(db, textCase.run, &folder);
    QVERIFY(!text.isEmpty());
    // The whole text goes into the message for a missing piece, since the piece alone would not
    // show what was written instead.
    for (const QString& piece : std::as_const(textCase.present))
        QVERIFY2(text.contains(piece), qPrintable(QStringLiteral("missing:\n%1\nin:\n%2").arg(piece, text)));
    for (const QString& piece : std::as_const(textCase.absent))
        QVERIFY2(!text.contains(piece), qPrintable(QStringLiteral("unexpected:\n%1").arg(piece)));
    // The table check runs for every case, also for those that name undeclared variables and
    // therefore cannot be compiled.
    checkTables(text);
    if (textCase.compile) {
        QString message;
        QVERIFY2(compiles(folder, textCase.run.v4, db, &message), qPrintable(message));
    }
}

// ---- the job -------------------------------------------------------------------------------

// The job reports 25, 50, 75 and 100; while it runs the project refuses
// writes, afterwards it takes them again.
void TestObjDictGenerator::progressAndBlockedDatabase()
{
    ObjectDataBase db;
    QVERIFY(buildProject(db));
    const QString folder = mDir.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(folder));
    QList<bool> writes;
    QList<int> progress;
    // The writes run in this thread while the job waits for them.
    const QString error = runGenerator(db, folder, Run(), &progress, [&db, &writes](quint8 percent) {
        // The write attempts are made at 25, 50 and 75, while the job waits in its blocking
        // connection. At 100 none is made, as the state of the lock at that moment is not part of
        // the test.
        if (percent < 100) {
            writes << db.setSubIndexValue(0, 0x1001, 0, QString::number(percent))
                   << db.setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true"));
        }
    });
    QCOMPARE(error, QString());
    QCOMPARE(progress, (QList<int> { 25, 50, 75, 100 }));
    // Two attempts at each of three progress values make six, and every one must have been
    // refused. The size of the list also proves that the callback was called at all.
    QCOMPARE(writes, QList<bool>(6, false));
    // The return values alone could be wrong, so the contents are read too: the value is still the
    // old one and the setting was not created.
    QCOMPARE(db.getSubIndexValue(0, 0x1001, 0), QStringLiteral("0"));
    QVERIFY(db.getMiscSetting(QStringLiteral("generateML")).isEmpty());
    // The same write that failed during the job must now succeed, which shows that the block is
    // lifted at its end.
    QVERIFY(db.setSubIndexValue(0, 0x1001, 0, QStringLiteral("1")));
}

void TestObjDictGenerator::userHeader_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("stringDefaults");
    QTest::addColumn<QString>("overwritePredefined");
    QTest::addColumn<bool>("written");
    // The third column lists one value for each line, separated by commas, so "0,1" switches the
    // COB-ID function on for the second line only. That is enough in classic code but has no
    // effect on the header in V4, where the string defaults still ask for it.
    QTest::newRow("classic, nothing asks for it") << false << "0" << "0,0" << false;
    QTest::newRow("classic, one line overwrites the COB-IDs") << false << "0" << "0,1" << true;
    QTest::newRow("V4, one line overwrites the COB-IDs") << true << "0" << "0,1" << false;
    QTest::newRow("V4, string defaults") << true << "1" << "0" << true;
}

// gen_user.h is written when a function it declares is asked for and
// removed otherwise.
void TestObjDictGenerator::userHeader()
{
    QFETCH(bool, v4);
    QFETCH(QString, stringDefaults);
    QFETCH(QString, overwritePredefined);
    QFETCH(bool, written);

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    QVERIFY(db.setGeneralSetting(QStringLiteral("generate_string_defaults"), stringDefaults));
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), overwritePredefined));
    const QString folder = mDir.filePath(QStringLiteral("user%1").arg(++mRuns));
    QVERIFY(QDir().mkpath(folder));
    // An empty header is planted first. Without it, a generator that merely writes nothing could
    // not be told from one that removes the outdated file.
    QFile stale(folder + QStringLiteral("/gen_user.h"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The presence of this file in the output folder is what matters, not its content. It makes
    // the generator leave out the include of stdlib.h, which is checked below.
    QFile marker(folder + QStringLiteral("/no_stdlib_include.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    QCOMPARE(runGenerator(db, folder, Run { v4, false, false }), QString());
    const QString text = readFile(folder + QStringLiteral("/gen_objdict.c"));
    QVERIFY(!text.contains(QStringLiteral("stdlib.h")));
    // The include line and the header must agree: an include without the file would not compile,
    // and a file without the include would have no use.
    QCOMPARE(text.contains(QStringLiteral("#include <gen_user.h>\n")), written);
    const QString header = readFile(folder + QStringLiteral("/gen_user.h"));
    QCOMPARE(QFile::exists(folder + QStringLiteral("/gen_user.h")), written);
    if (written) {
        QVERIFY(header.contains(QStringLiteral("RET_T userOverwriteCobIdSettings(void);\n")));
        QVERIFY(header.contains(QStringLiteral("RET_T userOverwriteStringDefaultvalues(void);\n\n#endif /* GEN_USER */\n")));
        // Only the classic header includes co_canopen.h in front of the prototypes, so the result
        // has to be the opposite of v4.
        QCOMPARE(header.contains(QStringLiteral("#include <co_canopen.h>\n\n/* prototype")), !v4);
    }
}

void TestObjDictGenerator::failures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    // The expected text may contain %1 for the output folder. This row has none, since the message
    // names the object and no file.
    QTest::newRow("an object code the tables cannot describe")
        << "object code" << "Object 0x2400 of line 0 has the object code 6, which the object dictionary cannot describe.";
    QTest::newRow("gen_user.h cannot be written") << "user header" << "The file gen_user.h in %1 is not writable";
    // The system's reason follows the message.
    QTest::newRow("gen_objdict.c cannot be written")
        << "output" << "The file gen_objdict.c in %1 is not writable: No such file or directory";
}

// A failed job is an error of the run, and an existing gen_objdict.c stays
// as it was.
void TestObjDictGenerator::failures()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    const QString folder = mDir.filePath(QStringLiteral("failure%1").arg(++mRuns));
    QVERIFY(QDir().mkpath(folder));
    const QString output = folder + QStringLiteral("/gen_objdict.c");
    // A file with known content stands in for the result of an earlier run. Whether it survives is
    // the second half of each case.
    QFile old(output);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("/* the previous run */\n");
    old.close();
    QString target = folder;
    // Each case brings about its failure differently: an object with the code 6, a folder that
    // occupies the name gen_user.h so that no file can be written there, or a target folder that
    // does not exist.
    if (failure == QLatin1String("object code"))
        QVERIFY(addObject(db, 0, 0x2400, 6, { Sub(0, 5, QStringLiteral("rw"), QStringLiteral("0")) }));
    else if (failure == QLatin1String("user header"))
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/gen_user.h")));
    else
        target = folder + QStringLiteral("/removed");  // a folder that is gone when the job runs

    // arg() is used only when the text has a placeholder, because Qt prints a warning for a call
    // without one. The comparison is exact, so nothing may be added to the message.
    QCOMPARE(runGenerator(db, target, Run()), error.contains(QLatin1String("%1")) ? error.arg(target) : error);
    QCOMPARE(readFile(output), QStringLiteral("/* the previous run */\n"));
    // When the target differs from the prepared folder, no output may appear there. In the other
    // cases the file exists by design and was compared just above.
    QVERIFY(!QFile::exists(target + QStringLiteral("/gen_objdict.c")) || target == folder);
}

void TestObjDictGenerator::serviceInitValues_data()
{
    QTest::addColumn<QString>("canFd");
    QTest::addColumn<QString>("newInit");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    // The beginning is the same for all rows up to the first member, and each row appends what
    // follows. New structures put a version number, 6u, in front of the object counts.
    const QString head = QStringLiteral("/* CANopen service initialization variables */\nCO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    QTest::newRow("classic CAN") << "0" << "0" << head + "   { CO_OBJECT_COUNTS },\n" << "   { CO_NODE_ID_FUNCTIONS } \n};\n";
    QTest::newRow("CAN FD, old structures") << "1" << "0" << head + "   { CO_OBJECT_COUNTS },\n"
                                            << "   { CO_NODE_IDS }, \n   { CO_NODE_ID_FUNCTIONS }, \n   { CO_TRUE }\n};\n";
    QTest::newRow("CAN FD, new structures") << "1" << "1" << head + "   6u,\n   { CO_OBJECT_COUNTS },\n"
                                            << "   { CO_NODE_IDS }, \n   { CO_NODE_ID_FUNCTIONS } \n};\n";
}

void TestObjDictGenerator::serviceInitValues()
{
    QFETCH(QString, canFd);
    QFETCH(QString, newInit);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    ObjectDataBase db;
    QVERIFY(buildProject(db));
    QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), canFd));
    QVERIFY(db.setGeneralSetting(QStringLiteral("new_init_structure"), newInit));
    // The generator is created directly and not through the registry, since only the text of one
    // section is wanted. No thread is started, so everything happens in this function.
    ObjDictGeneratorV4 generator;
    QCOMPARE(generator.setDatabase(&db), 0);
    // The preparation reads what the sections need from the database, so it has to succeed before
    // serviceInitValues() is called.
    QVERIFY(generator.prepareJob());
    const QString text = generator.serviceInitValues();
    // Start and end are compared separately because the members in between are not the subject of
    // the rows. The routing block is the one middle part checked, for every variant.
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY2(text.endsWith(tail), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("#ifdef CO_NETWORK_ROUTING_CNT\n   { CO_NETWORK_ROUTING_COUNTS }, \n#endif")));
}

// ---- whole files --------------------------------------------------------------------------

void TestObjDictGenerator::golden_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

// The fixture line as a whole file (date masked), so that a change of the
// output shows in review. OZL_UPDATE_GOLDEN=1 writes the files anew.
void TestObjDictGenerator::golden()
{
    QFETCH(bool, v4);
    ObjectDataBase db;
    QVERIFY(buildProject(db));
    QVERIFY(db.setGeneralSetting(QStringLiteral("limit_check"), QStringLiteral("1")));
    // Name and version of the application go into the head of the generated file, so they are
    // fixed during the run and the stored files stay valid for later versions.
    QCoreApplication::setApplicationName(QStringLiteral("ozl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QString folder;
    QString text = generate(db, Run { v4, true, false }, &folder);
    // The name is put back before the first check, because a failing check leaves the function at
    // once and would leave the other tests with the changed name.
    QCoreApplication::setApplicationName(QStringLiteral("tst_objdictgenerator"));
    QVERIFY(!text.isEmpty());
    // The head contains the time of the run, which would differ each time. The multi-line option
    // lets the pattern cover exactly one line, with weekday, month, day, time and year.
    text.replace(QRegularExpression(QStringLiteral("^ \\* \\w{3} \\w{3} +\\d+ \\d\\d:\\d\\d:\\d\\d \\d{4}$"),
                                    QRegularExpression::MultilineOption),
                 QStringLiteral(" * <date>"));
    const QString expectedPath = (TestPaths::fixturesDir() + QStringLiteral("/objdict/gen_objdict_%1.c")).arg(v4 ? "v4" : "classic");
    // In this mode the file is written and then read back for the comparison, so the test passes
    // by design. The file object ends with the block, which closes it before the read.
    if (qEnvironmentVariableIsSet("OZL_UPDATE_GOLDEN")) {
        QFile file(expectedPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    const QString expected = readFile(expectedPath);
    // A missing file gives an empty text. The check names the path, where the line comparison
    // would only report the first line as different.
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
    const QStringList actualLines = text.split(QLatin1Char('\n'));
    const QStringList expectedLines = expected.split(QLatin1Char('\n'));
    // Runs to the end of the longer text, and value() gives an empty string beyond the end of the
    // shorter one. Extra or missing lines are therefore reported with their number, and no index
    // can leave the list.
    for (int i = 0; i < qMax(actualLines.size(), expectedLines.size()); ++i)
        QVERIFY2(actualLines.value(i) == expectedLines.value(i),
                 qPrintable(QStringLiteral("line %1:\n  actual:   %2\n  expected: %3")
                                .arg(i + 1)
                                .arg(actualLines.value(i), expectedLines.value(i))));
}

// Creates a QCoreApplication without GUI and runs the slots. The moc output below is needed
// because the test class is declared in this source.
QTEST_GUILESS_MAIN(TestObjDictGenerator)
#include "tst_objdictgenerator.moc"
