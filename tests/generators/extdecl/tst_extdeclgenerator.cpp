/*
 * Checks the C declarations and definitions of application variables that the ExtDecl generator
 * writes for J1939 and raw CAN projects, on the classic and the V4 stack. Each data row names a
 * small project and lists text fragments. buildProject() fills a database for that name, the
 * generator writes its two files to a temporary directory, and their text is searched and then
 * passed to a C compiler. Rows and projects are tied only by the project string, so a new name has
 * to be added in both places. The helpers use fixed group, frame and item names, on which the
 * expected comments depend.
 */
#include "abstractgenerator.h"
#include "ccompiler.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An SPN or data element: number, type, implementation, variable, bit size.
using Item = TestSpn;

// The items named as the declarations' comments expect them.
QList<Item> named(QList<Item> items, const QString& name)
{
    // The list is taken by value, so the renaming works on a copy. One shared name is enough,
    // because the rows tell items apart by their variable.
    for (Item& item : items)
        item.name = name;
    return items;
}

// An unreadable file gives a null string, which then fails the startsWith() checks in
// declarations(), so no error path is needed here. Text mode turns CRLF line ends into LF, so the
// expected fragments fit on every platform.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Adds one PGN with its items. The last two arguments overwrite fields of a record that otherwise
// holds the builder's defaults, so a project states only what it tests.
void addPgn(ProjectBuilder& project, quint8 line, quint8 direction, quint32 number, const QList<Item>& items,
            quint8 safe = 0, quint8 multiSource = 0)
{
    ObjectDataBase::PGN record = ProjectBuilder::defaultPgn();
    record.issafe = safe;
    record.multisourceaddress = multiSource;
    project.pgn(line, direction, number, QStringLiteral("group"), named(items, QStringLiteral("name")), record);
}

// Frames are always added as received ones. The expected text contains "frame" and "signal", so
// these literals must change together with the rows.
void addCanId(ProjectBuilder& project, quint8 line, quint32 id, const QList<Item>& items)
{
    project.canId(line, Rx, id, QStringLiteral("frame"), named(items, QStringLiteral("signal")));
}

// Fills db with the project of the given name. QFAIL and QVERIFY2 return only from this function,
// not from the test, so the caller has to ask QTest::currentTestFailed() before it goes on.
void buildProject(ObjectDataBase& db, const QString& name)
{
    ProjectBuilder project(db);
    project.line(0, LineKind::J1939);
    if (name == QLatin1String("oneLine")) {
        addPgn(project, 0, Rx, 65262, { { 1, 5, 2, QStringLiteral("a") } });
    } else if (name == QLatin1String("twoLines")) {
        project.line(1, LineKind::J1939);
        addPgn(project, 0, Tx, 65262, { { 1, 5, 2, QStringLiteral("shared") } });
        addPgn(project, 0, Rx, 65262, { { 1, 5, 2, QStringLiteral("shared") } });
        addPgn(project, 1, Rx, 65263, { { 2, 6, 2, QStringLiteral("shared") }, { 3, 6, 2, QStringLiteral("other") } });
    } else if (name == QLatin1String("arrays")) {
        // The highest index is 4, so the definition needs 4 + 1 = 5 elements. The plain abc is
        // covered by that array, and [x] has no name before its bracket, so neither gets a
        // declaration of its own.
        addPgn(project, 0, Rx, 256, { { 1, 5, 2, QStringLiteral("abc[2]") }, { 2, 5, 2, QStringLiteral("abc") },
                                 { 3, 5, 2, QStringLiteral("[x]") }, { 4, 5, 2, QStringLiteral("abc[4]") } });
    } else if (name == QLatin1String("operators")) {
        // ok is the single plain identifier here. The other six contain a character that cannot be
        // part of a C name, so declaring them as written would not give a usable variable.
        addPgn(project, 0, Rx, 256, { { 1, 5, 2, QStringLiteral("s.member") }, { 2, 5, 2, QStringLiteral("&x") },
                                 { 3, 5, 2, QStringLiteral("*p") }, { 4, 5, 2, QStringLiteral("my var") },
                                 { 5, 5, 2, QStringLiteral("ok") }, { 6, 5, 2, QStringLiteral("q->field") },
                                 { 7, 5, 2, QStringLiteral("count-1") } });
    } else if (name == QLatin1String("implementations")) {
        // The third value decides: 2 is an application variable, 1 a constant, 0 a managed item.
        // PGN 256 has a constant alone and is left out as a whole. In PGN 257 the application
        // variable brings in the group and with it the constant, but not the managed item.
        addPgn(project, 0, Rx, 256, { { 1, 5, 1, QStringLiteral("constantOnly") } });
        addPgn(project, 0, Rx, 257, { { 1, 5, 2, QStringLiteral("app") }, { 2, 5, 1, QStringLiteral("constant") },
                                 { 3, 5, 0, QStringLiteral("managed") } });
    } else if (name == QLatin1String("strings")) {
        // Lengths are in bits and become whole bytes, rounded up: 64 gives 8, 12 gives 2 and 16
        // gives 2. A length of 0 still gives one byte, as a standard C array needs at least one
        // element.
        addPgn(project, 0, Rx, 256, { { 1, 120, 2, QStringLiteral("s64"), 64 }, { 2, 121, 2, QStringLiteral("s12"), 12 },
                                 { 3, 9, 2, QStringLiteral("s0"), 0 }, { 4, 124, 2, QStringLiteral("utf"), 16 } });
    } else if (name == QLatin1String("types")) {
        // No bit sizes are given, so the C type follows from the type number: 108 gives
        // UNSIGNED16, 119 and 22 give UNSIGNED32, 8 gives REAL32, 1 gives UNSIGNED8 and 3 gives
        // INTEGER16.
        addPgn(project, 0, Rx, 256, { { 1, 108, 2, QStringLiteral("u11") }, { 2, 119, 2, QStringLiteral("u21") },
                                 { 3, 8, 2, QStringLiteral("r32") }, { 4, 22, 2, QStringLiteral("u24") },
                                 { 5, 1, 2, QStringLiteral("flag") }, { 6, 3, 2, QStringLiteral("i16") } });
    } else if (name == QLatin1String("safety")) {
        // The second PGN differs in not being marked for safety. It lets a row tell a skipped
        // safety PGN from output that is empty altogether.
        addPgn(project, 0, Tx, 65300, { { 1, 5, 2, QStringLiteral("safeValue") } }, 1);
        addPgn(project, 0, Tx, 65301, { { 1, 5, 2, QStringLiteral("plainValue") } });
    } else if (name == QLatin1String("multiSource")) {
        // 136 bits are 17 bytes. With 3 sources V4 expects label[17][3], byte length first and
        // source count second, and level[3] for the number. The 0 is the safety argument, passed
        // only to reach the one after it.
        addPgn(project, 0, Rx, 65270, { { 1, 120, 2, QStringLiteral("label"), 136 }, { 2, 6, 2, QStringLiteral("level") } }, 0, 3);
    } else if (name == QLatin1String("canIds")) {
        project.line(0, LineKind::RawCan);
        // The value carries the bit 0x20000000 on top of the identifier. The row expects it
        // removed and shown as "ext": 0x38FF0001 - 0x20000000 = 0x18FF0001, decimal 419364865.
        // 0x123 lacks the bit and is printed as 291/0x0123.
        addCanId(project, 0, 0x38FF0001, { { 1, 5, 2, QStringLiteral("extended") } });
        addCanId(project, 0, 0x123, { { 1, 120, 2, QStringLiteral("text"), 48 }, { 2, 5, 0, QStringLiteral("managed") } });
    } else if (name == QLatin1String("lineType7")) {
        project.line(0, LineKind::J1939RawCan);
        addPgn(project, 0, Rx, 256, { { 1, 5, 2, QStringLiteral("fromPgn") } });
        addCanId(project, 0, 0x123, { { 1, 5, 2, QStringLiteral("fromCanId") } });
    } else if (name == QLatin1String("coreHeaders")) {
        // No PGN is added, as this project only decides which datatype header is included.
        project.general(QStringLiteral("use_core_headers"), QStringLiteral("1"));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown project ") + name));
    }
    // A builder error ends the test with its own text here, instead of showing up later as a
    // missing fragment.
    QVERIFY2(project.ok(), qPrintable(project.error()));
}

} // namespace

// The rows do not depend on each other: each run of declarations() has its own database and output
// directory.
class TestExtDeclGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void declarations_data();
    void declarations();
};

void TestExtDeclGenerator::initTestCase()
{
    // Test mode moves the standard paths to separate locations, so a run stays apart from the
    // user's own files there.
    QStandardPaths::setTestModeEnabled(true);
}

// Asking for exactly one occurrence also catches duplicates. Fragments keep their tabs and
// semicolons so that a name is not found inside a longer one: "constant;" does not match
// constantOnly.
void TestExtDeclGenerator::declarations_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("declared");   // once each in gen_extern_decl.h
    QTest::addColumn<QStringList>("defined");    // once each in gen_var_decl.c
    QTest::addColumn<QStringList>("absent");     // in neither file

    // Put in front of the first group, this heading proves that nothing, such as a line comment,
    // stands between the two.
    const QString blocks = QStringLiteral("\n/* external variables */\n");
    // Rows in this loop are registered for both stacks and differ between them at most in the
    // datatype header. The rows after the loop are for one stack each.
    for (const bool v4 : { false, true }) {
        const QString stack = v4 ? QStringLiteral(", V4") : QStringLiteral(", classic");
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(QLatin1String(name) + stack)); };
        row("one line: no line comments")
            << QStringLiteral("oneLine") << v4
            << QStringList { blocks + QStringLiteral("/* PGN 65262/0xfeee group */\nextern UNSIGNED8\ta;\t/* SPN1 name */\n\n\n#endif /* GEN_EXTERN_DECL_H */\n"),
                             v4 ? QStringLiteral("#include <core_datatype.h>\n\n") : QStringLiteral("#include <co_datatype.h>\n\n") }
            << QStringList { QStringLiteral("#ifdef OZL_USE_GENERATED_VARIABLES\n/* PGN 65262/0xfeee group */\nUNSIGNED8\ta;\t/* SPN1 name */\n\n#endif /* OZL_USE_GENERATED_VARIABLES */\n") }
            << QStringList { QStringLiteral("/* line") };
        row("two lines: a name is declared once")
            << QStringLiteral("twoLines") << v4
            << QStringList { QStringLiteral("\n/* line 0*/\n"),
                             QStringLiteral("\n/* line 1: (variables that exist in multiple lines are only declared once)*/\n"),
                             QStringLiteral("extern UNSIGNED8\tshared;"), QStringLiteral("extern UNSIGNED16\tother;") }
            << QStringList { QStringLiteral("UNSIGNED8\tshared;"), QStringLiteral("UNSIGNED16\tother;") }
            << QStringList { QStringLiteral("UNSIGNED16\tshared") };
        // The header leaves the size open and the definition gives it. The tab marks the start of
        // a declared name, so the absent fragments find a scalar abc and a declaration without a
        // name.
        row("indexed names declare the array once, sized by the highest index")
            << QStringLiteral("arrays") << v4
            << QStringList { QStringLiteral("extern UNSIGNED8\tabc[];") }
            << QStringList { QStringLiteral("UNSIGNED8\tabc[5];") }
            << QStringList { QStringLiteral("\tabc;"), QStringLiteral("\t[") };
        row("member, address, pointer, arrow, blank and other names are not declared")
            << QStringLiteral("operators") << v4
            << QStringList { QStringLiteral("extern UNSIGNED8\tok;") } << QStringList { QStringLiteral("UNSIGNED8\tok;") }
            << QStringList { QStringLiteral("member"), QStringLiteral("\t&x"), QStringLiteral("\t*p"), QStringLiteral("my var"),
                             QStringLiteral("field"), QStringLiteral("count") };
        // 0x0100 is PGN 256 in hex, so this also checks that no group comment is left behind for
        // the skipped PGN.
        row("groups need an application variable; constants are declared")
            << QStringLiteral("implementations") << v4
            << QStringList { QStringLiteral("/* PGN 257/0x0101 group */\nextern UNSIGNED8\tapp;"), QStringLiteral("extern UNSIGNED8\tconstant;") }
            << QStringList { QStringLiteral("UNSIGNED8\tconstant;") }
            << QStringList { QStringLiteral("constantOnly"), QStringLiteral("0x0100"), QStringLiteral("managed") };
        row("strings are byte arrays")
            << QStringLiteral("strings") << v4
            << QStringList { QStringLiteral("extern UNSIGNED8\ts64[8];"), QStringLiteral("extern UNSIGNED8\ts12[2];"),
                             QStringLiteral("extern UNSIGNED8\ts0[1];"), QStringLiteral("extern UNSIGNED8\tutf[2];") }
            << QStringList { QStringLiteral("UNSIGNED8\ts64[8];") } << QStringList();
        row("types follow the mapped width")
            << QStringLiteral("types") << v4
            << QStringList { QStringLiteral("extern UNSIGNED16\tu11;"), QStringLiteral("extern UNSIGNED32\tu21;"),
                             QStringLiteral("extern REAL32\tr32;"), QStringLiteral("extern UNSIGNED32\tu24;"),
                             QStringLiteral("extern UNSIGNED8\tflag;"), QStringLiteral("extern INTEGER16\ti16;") }
            << QStringList { QStringLiteral("UNSIGNED32\tu24;") } << QStringList();
        // A 48-bit string element is six bytes long on the target.
        row("CAN-IDs name their identifier; strings sized by their bits")
            << QStringLiteral("canIds") << v4
            << QStringList { QStringLiteral("/* CAN-ID 419364865/0x18ff0001 ext frame */\nextern UNSIGNED8\textended;"),
                             QStringLiteral("/* CAN-ID 291/0x0123 frame */\nextern UNSIGNED8\ttext[6];\t/* SPN0 signal */\n") }
            << QStringList { QStringLiteral("UNSIGNED8\ttext[6];") } << QStringList { QStringLiteral("managed") };
    }
    // The hex number is listed as well, because the group comment must go together with its
    // variable.
    QTest::newRow("safety PGNs are skipped, classic")
        << QStringLiteral("safety") << false << QStringList { QStringLiteral("extern UNSIGNED8\tplainValue;") }
        << QStringList { QStringLiteral("UNSIGNED8\tplainValue;") } << QStringList { QStringLiteral("safeValue"), QStringLiteral("0xff14") };
    // safeValue is expected in the header and not listed for the definitions. The last list stays
    // empty, as its fragments are looked for in both files.
    QTest::newRow("safety PGNs are declared only, V4")
        << QStringLiteral("safety") << true
        << QStringList { QStringLiteral("/* PGN 65300/0xff14 group */\nextern UNSIGNED8\tsafeValue;"), QStringLiteral("extern UNSIGNED8\tplainValue;") }
        << QStringList { QStringLiteral("UNSIGNED8\tplainValue;") } << QStringList();
    QTest::newRow("multi-source variables are arrays, V4")
        << QStringLiteral("multiSource") << true
        << QStringList { QStringLiteral("extern UNSIGNED8\tlabel[17][3];"), QStringLiteral("extern UNSIGNED16\tlevel[3];") }
        << QStringList { QStringLiteral("UNSIGNED16\tlevel[3];") } << QStringList();
    QTest::newRow("no multi-source arrays, classic")
        << QStringLiteral("multiSource") << false
        << QStringList { QStringLiteral("extern UNSIGNED8\tlabel[17];"), QStringLiteral("extern UNSIGNED16\tlevel;") }
        << QStringList { QStringLiteral("UNSIGNED16\tlevel;") } << QStringList();
    // The fragment spans the end of the PGN group and the start of the CAN-ID frame, which fixes
    // their order and that nothing stands between them.
    QTest::newRow("J1939 and raw CAN line, V4")
        << QStringLiteral("lineType7") << true
        << QStringList { QStringLiteral("extern UNSIGNED8\tfromPgn;\t/* SPN1 name */\n/* CAN-ID 291/0x0123 frame */\nextern UNSIGNED8\tfromCanId;") }
        << QStringList { QStringLiteral("UNSIGNED8\tfromCanId;") } << QStringList();
    // With nothing to declare, the row still checks the title of both files and compiles them.
    QTest::newRow("J1939 and raw CAN line, classic")
        << QStringLiteral("lineType7") << false << QStringList() << QStringList()
        << QStringList { QStringLiteral("fromPgn"), QStringLiteral("fromCanId") };
    // The setting alone moves the classic stack to the header that V4 uses; without it the oneLine
    // row expects co_datatype.h.
    QTest::newRow("core headers, classic")
        << QStringLiteral("coreHeaders") << false << QStringList { QStringLiteral("#include <core_datatype.h>\n") }
        << QStringList { QStringLiteral("#include <core_datatype.h>\n") } << QStringList { QStringLiteral("co_datatype.h") };
}

void TestExtDeclGenerator::declarations()
{
    QFETCH(QString, project);
    QFETCH(bool, v4);
    QFETCH(QStringList, declared);
    QFETCH(QStringList, defined);
    QFETCH(QStringList, absent);

    // db and dir are declared before the generator and so destroyed after it, which matters
    // because the generator gets a pointer to db and writes into dir.
    ObjectDataBase db;
    buildProject(db, project);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    GeneratorRequest request;
    request.kind = GeneratorKind::ExtDecl;
    request.v4 = v4;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    QVERIFY(generator);
    generator->setDatabase(&db);
    generator->setOutputDirectory(dir.path());
    generator->setBaseName(QStringLiteral("fixture"));
    QVERIFY(generator->checkOutputWritable());
    QCOMPARE(generator->start(), 0);
    QCOMPARE(generator->objectName(), QStringLiteral("gen_extern_decl.h"));
    // The files are complete only once the job has ended. The error flag is checked before they
    // are read, so a failed run shows its own message rather than a missing fragment.
    generator->waitForFinished();
    QVERIFY2(!generator->hasGeneratorError(), qPrintable(generator->generatorErrorText()));

    const QString ext = readFile(dir.filePath(QStringLiteral("gen_extern_decl.h")));
    const QString var = readFile(dir.filePath(QStringLiteral("gen_var_decl.c")));
    // The comparison stops after "generated by", which leaves the rest of the title free to vary.
    QVERIFY(ext.startsWith(QStringLiteral("/*\n *  variable declarations for fixture - generated by ")));
    QVERIFY(var.startsWith(QStringLiteral("/*\n * variable definitions for fixture - generated by ")));
    for (const QString& part : declared)
        QVERIFY2(ext.count(part) == 1, qPrintable(QStringLiteral("not once:\n%1\nin:\n%2").arg(part, ext)));
    for (const QString& part : defined)
        QVERIFY2(var.count(part) == 1, qPrintable(QStringLiteral("not once:\n%1\nin:\n%2").arg(part, var)));
    for (const QString& part : absent)
        QVERIFY2(!ext.contains(part) && !var.contains(part), qPrintable(QStringLiteral("unexpected: ") + part));

    // Both files are valid C, with and without the definitions.
    QFile define(dir.filePath(QStringLiteral("gen_define.h")));
    // This run produces only the declarations, so gen_define.h is created empty and an include of
    // it resolves in the compiler runs below.
    QVERIFY(define.open(QIODevice::WriteOnly));
    define.close();
    QFile unit(dir.filePath(QStringLiteral("unit.c")));
    QVERIFY(unit.open(QIODevice::WriteOnly));
    // Two includes in a row check that repeated inclusion compiles.
    unit.write("#include <gen_extern_decl.h>\n#include <gen_extern_decl.h>\n");
    unit.close();
    // -fsyntax-only checks the source without writing an object file.
    const QStringList flags = CCompiler::flags({ dir.path() }) << QStringLiteral("-fsyntax-only");
    QString message;
    QVERIFY2(CCompiler::run(flags + QStringList { unit.fileName() }, &message), qPrintable(message));
    // Without the macro the preprocessor drops the definitions inside the #ifdef. The run after
    // this one sets it, so that the compiler sees them too.
    QVERIFY2(CCompiler::run(flags + QStringList { dir.filePath(QStringLiteral("gen_var_decl.c")) }, &message), qPrintable(message));
    QVERIFY2(CCompiler::run(flags + QStringList { QStringLiteral("-DOZL_USE_GENERATED_VARIABLES"), dir.filePath(QStringLiteral("gen_var_decl.c")) },
                 &message),
             qPrintable(message));
}

// Runs under a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestExtDeclGenerator)
#include "tst_extdeclgenerator.moc"
