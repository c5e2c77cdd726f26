/*
 * Checks which CORE_DTYPE macro is chosen for a CAN data type, a choice that also depends on the
 * table the macro is written into. One test compares chosen pairs of type and table with fixed
 * names. The other goes through all known types and tables, writes the macros into a small C
 * source and has the compiler confirm that each name is declared.
 */
#include "ccompiler.h"
#include "cohelper.h"
#include "stacktypemacro.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using StackTypeMacro::Table;

// Lets QTest store the enum in a data column and QFETCH read it back; the macro has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(StackTypeMacro::Table)

class tst_StackTypeMacro : public QObject
{
    Q_OBJECT

private slots:
    void coreMacro_data();
    void coreMacro();
    void everyMacroIsTheStacks();
};

void tst_StackTypeMacro::coreMacro_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("macro");
    const Table od = Table::ObjectDescription;
    const Table spn = Table::SpnMapping;
    const Table element = Table::ElementMapping;
    // The type codes are cast to int because QTest checks each cell's type against that of its
    // column.
    QTest::newRow("octet string, object") << int(CAN::TYPE_OCTET_STRING) << od << "CORE_DTYPE_OCTET_STRING";
    QTest::newRow("octet string, SPN") << int(CAN::TYPE_OCTET_STRING) << spn << "CORE_DTYPE_NON_NUMERIC";
    QTest::newRow("octet string, element") << int(CAN::TYPE_OCTET_STRING) << element << "CORE_DTYPE_OCTET_STRING";
    QTest::newRow("visible string, object") << int(CAN::TYPE_VISIBLE_STRING) << od << "CORE_DTYPE_STRING_NULL";
    QTest::newRow("visible string, element") << int(CAN::TYPE_VISIBLE_STRING) << element << "CORE_DTYPE_STRING_NULL";
    QTest::newRow("NUL string, SPN") << int(CAN::TYPE_VIS_STRING_NULL) << spn << "CORE_DTYPE_STRING_NULL";
    QTest::newRow("NUL string, element") << int(CAN::TYPE_VIS_STRING_NULL) << element << "CORE_DTYPE_VSN";
    QTest::newRow("asterisk string, SPN") << int(CAN::TYPE_VIS_STRING_ASTERIKS) << spn << "CORE_DTYPE_STRING_ASTERIKS";
    QTest::newRow("domain, object") << int(CAN::TYPE_DOMAIN) << od << "CORE_DTYPE_DOMAIN";
    QTest::newRow("domain, SPN") << int(CAN::TYPE_DOMAIN) << spn << "CORE_DTYPE_NON_NUMERIC";
    QTest::newRow("boolean, object") << int(CAN::TYPE_BOOLEAN) << od << "CORE_DTYPE_BOOL";
    QTest::newRow("boolean, SPN") << int(CAN::TYPE_BOOLEAN) << spn << "CORE_DTYPE_U1";
    // Odd widths depend on the table: 3 bits widen to U8 for an object but stay U3 for an element,
    // 12 bits stay U12 for an object but become U16 for an SPN.
    QTest::newRow("3 bits, object") << int(CAN::TYPE_UNSIGNED3) << od << "CORE_DTYPE_U8";
    QTest::newRow("3 bits, element") << int(CAN::TYPE_UNSIGNED3) << element << "CORE_DTYPE_U3";
    QTest::newRow("12 bits, object") << int(CAN::TYPE_UNSIGNED12) << od << "CORE_DTYPE_U12";
    QTest::newRow("12 bits, SPN") << int(CAN::TYPE_UNSIGNED12) << spn << "CORE_DTYPE_U16";
    QTest::newRow("24 bits, object") << int(CAN::TYPE_UNSIGNED24) << od << "CORE_DTYPE_U24";
    QTest::newRow("24 bits, element") << int(CAN::TYPE_UNSIGNED24) << element << "CORE_DTYPE_U32";
    QTest::newRow("time of day, object") << int(CAN::TYPE_TIME_OF_DAY) << od << "CORE_DTYPE_U48";
    QTest::newRow("time of day, SPN") << int(CAN::TYPE_TIME_OF_DAY) << spn << "CORE_DTYPE_TOD";
    QTest::newRow("signed 16 bits") << int(CAN::TYPE_INTEGER16) << spn << "CORE_DTYPE_I16";
}

void tst_StackTypeMacro::coreMacro()
{
    QFETCH(int, dataType);
    QFETCH(Table, table);
    QFETCH(QString, macro);
    QCOMPARE(StackTypeMacro::coreMacro(quint16(dataType), table), macro);
}

// Each macro of each known type in each table is one of the stack's type
// names, which the stand-in headers declare; none is an abbreviation of the
// string types.
void tst_StackTypeMacro::everyMacroIsTheStacks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray source = "#include <core_datatype.h>\nstatic const CORE_DTYPE_T types[] = {\n";
    // The codes come from the helper's own map, so a type added there is covered without a change
    // here.
    for (const ushort code : COHelper::stringDataTypeIndexMap.keys()) {
        for (const Table table : {Table::ObjectDescription, Table::SpnMapping, Table::ElementMapping}) {
            const QString macro = StackTypeMacro::coreMacro(code, table);
            // Tested before compiling, so these two names fail whatever the headers declare, and
            // the message gives the type's code.
            QVERIFY2(macro != QLatin1String("CORE_DTYPE_OS") && macro != QLatin1String("CORE_DTYPE_VS"),
                     qPrintable(QString::number(code)));
            source += "    " + macro.toLatin1() + ",\n";
        }
    }
    // The function returns the static array, which would otherwise be unused in the source.
    source += "};\nconst CORE_DTYPE_T *typeTable(void) { return types; }\n";
    const QString path = dir.filePath(QStringLiteral("types.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(source);
    // Closing flushes the text to disk; the compiler opens the file by its path next.
    file.close();
    // A macro that the headers do not declare is an undeclared name in the array, so it shows up
    // in the returned errors.
    const QString errors = CCompiler::syntaxErrors({path});
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

QTEST_GUILESS_MAIN(tst_StackTypeMacro)
#include "tst_stacktypemacro.moc"
