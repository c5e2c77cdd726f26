/*
 * Checks the conversion of generated C files to C++ names inside a temporary folder: gen_objdict.c
 * is copied unchanged to gen_objdict.cpp, and gen_user.h goes to gen_user.hpp inside an extern "C"
 * block, with both originals kept. A second test wraps a small header directly and compiles it as
 * C and as C++, which needs g++ on the machine.
 */
#include "cppoutputconverter.h"
#include "testsupport.h"

#include <QProcess>
#include <QTest>

class tst_CppOutputConverter : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void headerCompilesAsCpp();
};

void tst_CppOutputConverter::convert_data()
{
    QTest::addColumn<bool>("withObjDict");
    QTest::addColumn<bool>("withUserHeader");
    QTest::addColumn<bool>("oldCopies");
    QTest::addColumn<bool>("result");
    QTest::newRow("both files") << true << true << false << true;
    QTest::newRow("second run replaces copies") << true << true << true << true;
    // The user header is optional: the conversion succeeds and simply creates no gen_user.hpp.
    QTest::newRow("no user header") << true << false << false << true;
    // The object dictionary is required. Old copies are present so that the test can see what a
    // failed run does to them.
    QTest::newRow("no object dictionary") << false << true << true << false;
}

void tst_CppOutputConverter::convert()
{
    QFETCH(bool, withObjDict);
    QFETCH(bool, withUserHeader);
    QFETCH(bool, oldCopies);
    QFETCH(bool, result);

    QTemporaryDir dir;
    const QString folder = dir.path();
    const QByteArray objdict = "#include <gen_define.h>\nint od_value = 1;\n";
    const QByteArray header = "#ifndef GEN_USER_H\n#define GEN_USER_H 1\nRET_T userOverwriteCobIdSettings(void);\n"
                              "RET_T userOverwriteStringDefaultvalues(void);\n#endif\n";
    if (withObjDict)
        QVERIFY(TestSupport::writeFile(folder + "/gen_objdict.c", objdict));
    if (withUserHeader)
        QVERIFY(TestSupport::writeFile(folder + "/gen_user.h", header));
    if (oldCopies) {
        QVERIFY(TestSupport::writeFile(folder + "/gen_objdict.cpp", "old"));
        QVERIFY(TestSupport::writeFile(folder + "/gen_user.hpp", "old"));
    }

    CppOutputConverter converter(folder);
    QCOMPARE(converter.convert(), result);

    // After a failure the old gen_objdict.cpp is gone, so it cannot be built by mistake, while
    // gen_user.hpp still holds "old" although a new header was there to convert.
    if (!withObjDict) {
        QCOMPARE(converter.lastError(), CppOutputConverter::Error::NoObjectDictionary);
        QVERIFY(!QFileInfo::exists(folder + "/gen_objdict.cpp"));
        QCOMPARE(TestSupport::readFile(folder + "/gen_user.hpp"), QByteArray("old"));
        return;
    }
    QCOMPARE(TestSupport::readFile(folder + "/gen_objdict.cpp"), objdict);
    QCOMPARE(TestSupport::readFile(folder + "/gen_objdict.c"), objdict);
    if (withUserHeader) {
        const QByteArray hpp = TestSupport::readFile(folder + "/gen_user.hpp");
        QVERIFY(hpp.contains(header));
        QVERIFY(hpp.contains("extern \"C\" {"));
        // Finding both texts is not enough: the block has to open before the first declaration to
        // give it C linkage.
        QVERIFY(hpp.indexOf("extern \"C\" {") < hpp.indexOf("RET_T userOverwriteCobIdSettings"));
        QCOMPARE(TestSupport::readFile(folder + "/gen_user.h"), header);
    } else {
        QVERIFY(!QFileInfo::exists(folder + "/gen_user.hpp"));
    }
}

// The wrapped header declares C linkage when compiled as C++ and stays a
// plain header for C.
void tst_CppOutputConverter::headerCompilesAsCpp()
{
    const QString header = QStringLiteral("typedef int RET_T;\nRET_T userOverwriteCobIdSettings(void);\n");
    const QString wrapped = CppOutputConverter::wrapInExternC(header);
    // C does not know extern "C", so this passes only if the wrapper is hidden from a C compiler.
    QString messages = TestSupport::compileC(wrapped);
    QVERIFY2(messages.isEmpty(), qPrintable(messages));

    QTemporaryDir dir;
    QVERIFY(TestSupport::writeFile(dir.path() + "/gen_user.hpp", wrapped.toUtf8()));
    // The second declaration is the actual check: if the header had declared the function with C++
    // linkage, g++ would reject this line as a conflict.
    QVERIFY(TestSupport::writeFile(dir.path() + "/use.cpp",
                                   "#include \"gen_user.hpp\"\n"
                                   "extern \"C\" RET_T userOverwriteCobIdSettings(void);\n"));
    QProcess gxx;
    gxx.start("g++", { "-fsyntax-only", "-Wall", dir.path() + "/use.cpp" });
    // Also false when g++ cannot be started, so a missing compiler fails the test.
    QVERIFY(gxx.waitForFinished(60000));
    messages = QString::fromLocal8Bit(gxx.readAllStandardError());
    QVERIFY2(gxx.exitCode() == 0 && messages.isEmpty(), qPrintable(messages));
}

QTEST_GUILESS_MAIN(tst_CppOutputConverter)
#include "tst_cppoutputconverter.moc"
