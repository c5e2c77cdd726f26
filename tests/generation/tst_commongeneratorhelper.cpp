/*
 * Checks the C text for the initialisation of the CAN and UDS stacks that CommonGeneratorHelper
 * builds from a project. Each test has helperProject() make a database from line types, settings
 * and, where needed, services, reads its options, and gives both to the helper. Most tests compare
 * the returned text or number with expected values. The last one joins values and calls into a C
 * function and has it compiled, so the pieces must also fit together and match the stack's
 * headers.
 */
#include "commongeneratorhelper.h"
#include "helperproject.h"
#include "testsupport.h"

#include <QStandardPaths>
#include <QTest>

// Test data columns are stored as QVariant, so Settings has to be known as a metatype before it
// can be used in addColumn() and QFETCH.
Q_DECLARE_METATYPE(Settings)

class tst_CommonGeneratorHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commonInitValues_data();
    void commonInitValues();
    void initStructVersion_data();
    void initStructVersion();
    void initCalls_data();
    void initCalls();
    void udsInitValues_data();
    void udsInitValues();
    void compiles_data();
    void compiles();
};

void tst_CommonGeneratorHelper::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CommonGeneratorHelper::commonInitValues_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("expected");

    // The part that all rows share. The list of protocols after it has one entry per line of the
    // project, in the order of the lines.
    const QString head = "CO_COMMON_INIT_VAL_T    commonInitVars = {\n"
                         "\t1u,\n"
                         "\t{ CO_REC_BUFFER_COUNTS },\n"
                         "\t{ CO_TR_BUFFER_COUNTS },\n"
                         "\t{ CO_COB_COUNTS }, \n";
    // Follows the protocols if ISO-TP is switched on or if a UDS server or client needs it, as the
    // rows below show.
    const QString isotp = ",\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS }";

    // The ISO-TP counts are expected although isotp_supported is "0", because the UDS server
    // brings them in.
    QTest::newRow("CANopen line with UDS server")
        << QList<int> { 1 } << Settings { { "udsserver_supported", "1" }, { "isotp_supported", "0" }, { "canfd_supported", "0" } }
        << head + "\t{ MP_PROT_TYPE_CANOPEN | MP_PROT_TYPE_UDS}" + isotp + "\n};\n\n";
    // Without settings the text ends after the protocols. Line type 6 has no protocol of its own
    // and is written as MP_PROT_TYPE_UNKNOWN.
    QTest::newRow("types 2 and 6 without UDS")
        << QList<int> { 2, 6 } << Settings {}
        << head + "\t{ MP_PROT_TYPE_J1939, MP_PROT_TYPE_UNKNOWN}\n};\n\n";
    // ISO-TP alone adds the counts but, unlike UDS, nothing to the protocols. Line type 5 stands
    // for two protocols, joined with "|".
    QTest::newRow("ISO-TP alone, CAN FD on two lines")
        << QList<int> { 5, 4 } << Settings { { "isotp_supported", "1" }, { "canfd_supported", "2" } }
        << head + "\t{ MP_PROT_TYPE_J1939 | MP_PROT_TYPE_CANOPEN, MP_PROT_TYPE_RAWCAN}" + isotp
               + ",\n\t{ CO_TRUE, CO_TRUE }\n};\n\n";
    // The UDS client's ISO-TP connections, which gen_define.h counts.
    QTest::newRow("UDS client: protocols and ISO-TP counts")
        << QList<int> { 7, 2 } << Settings { { "udsclient_supported", "1" } }
        << head + "\t{ MP_PROT_TYPE_UNKNOWN | MP_PROT_TYPE_UDS, MP_PROT_TYPE_J1939 | MP_PROT_TYPE_UDS}" + isotp
               + "\n};\n\n";
}

void tst_CommonGeneratorHelper::commonInitValues()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(Settings, settings);
    QFETCH(QString, expected);
    auto db = helperProject(lineTypes, settings);
    QVERIFY(db);
    // The helper gets a plain pointer; the database stays owned by db, which outlives the helper
    // here.
    CommonGeneratorHelper helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(helper.commonInitValues(), expected);
}

void tst_CommonGeneratorHelper::initStructVersion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("expected");
    QTest::newRow("common") << 0 << "" << 1;
    QTest::newRow("raw CAN") << 1 << "" << 4;
    QTest::newRow("CANopen") << 2 << "" << 5;
    QTest::newRow("J1939") << 3 << "" << 5;
    // The version "5" has no effect on kind 4. In this table the setting matters for kind 5 alone.
    QTest::newRow("kind 4") << 4 << "5" << 0;
    QTest::newRow("UDS hexadecimal") << 5 << "0x3" << 3;
    // The low byte is kept: 0x104 is 260, and 260 - 256 = 4.
    QTest::newRow("UDS low byte") << 5 << "0x104" << 4;
    // The number is passed on as 0 here, whereas udsInitValues() writes 1u for a version that is 0
    // or no number.
    QTest::newRow("UDS empty stays 0") << 5 << "" << 0;
    QTest::newRow("other kind") << 7 << "" << 0;
}

void tst_CommonGeneratorHelper::initStructVersion()
{
    QFETCH(int, kind);
    QFETCH(QString, version);
    QFETCH(int, expected);
    auto db = helperProject({ 2 }, { { "udsserver_version", version } });
    // The same project serves all kinds; just the UDS server version changes from row to row.
    QVERIFY(db);
    CommonGeneratorHelper helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(int(helper.initStructVersion(kind)), expected);
}

void tst_CommonGeneratorHelper::initCalls_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("lineCall");
    // Both calls are followed by this check, so the generated function returns at the first error
    // instead of going on with the next call.
    const QString check = "\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n";
    QTest::newRow("off") << "0" << true << QString() << QString();
    // The setting is not read as "anything but 0": "2" leaves the calls out just as "0" does.
    QTest::newRow("server 2 is off") << "2" << true << QString() << QString();
    // With several lines the line number is passed as the first argument. In the row for a single
    // line it appears only in the name of the variable, udsLine1.
    QTest::newRow("multi line")
        << "1" << true
        << "\t/* UDS common initialization */ \n\tretVal = udsStackInit_common(&udsServiceInitVars);\n" + check + "\n"
        << "\t/* UDS line initialization */ \n\tretVal = udsStackInit_line(1, &udsLine1);\n" + check + "\n";
    QTest::newRow("single line")
        << "1" << false
        << "\t/* UDS common initialization */ \n\tretVal = udsStackInit_common(&udsServiceInitVars);\n" + check + "\n"
        << "\t/* UDS line initialization */ \n\tretVal = udsStackInit_line(&udsLine1);\n" + check + "\n";
}

void tst_CommonGeneratorHelper::initCalls()
{
    QFETCH(QString, server);
    QFETCH(bool, multiLine);
    QFETCH(QString, common);
    QFETCH(QString, lineCall);
    auto db = helperProject({ 2, 2 }, { { "udsserver_supported", server } });
    QVERIFY(db);
    CommonGeneratorHelper helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(helper.udsCommonInitCall(), common);
    // The form of the call follows the flag and not the project: there are two lines in both
    // cases, and the caller has to pass a flag that fits the code it generates.
    QCOMPARE(helper.udsLineInitCall(1, multiLine), lineCall);
}

void tst_CommonGeneratorHelper::udsInitValues_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Services>("services");
    QTest::addColumn<QStringList>("expected"); // pieces, in this order
    QTest::addColumn<QStringList>("absent");

    const Settings server { { "udsserver_supported", "1" }, { "udsserver_version", "3" } };
    // Puts the row's settings over those of the server. insert() replaces the value of a key that
    // exists, so a version given in more wins over "3".
    auto with = [&server](const Settings& more) {
        Settings all = server;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            all.insert(it.key(), it.value());
        return all;
    };

    // An empty list of expected pieces has a meaning of its own in the test: the whole text must
    // be empty.
    QTest::newRow("UDS off") << QList<int> { 2 } << Settings { { "udsserver_version", "3" } } << Services { "0:10::" }
                             << QStringList {} << QStringList {};

    // The version "0" is written as 1u. The identifiers appear in decimal: 0x7E0 is 2016, 0x7E8 is
    // 2024 and 0x7DF is 2015. The order is request, response, the same two swapped, then
    // functional request and response. Tables are not expected for this version, although a
    // service is given.
    QTest::newRow("version 1, whole text")
        << QList<int> { 2 }
        << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "0" }, { "uds_physical_request_id", "0x7E0" },
                      { "uds_physical_response_id", "0x7E8" }, { "uds_functional_request_id", "0x7DF" } }
        << Services { "0:10::" }
        << QStringList { "\t/* UDS common initialization structure */ \n"
                         "\tconst UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n\t\t1u,\n\t\t{0}\n\t};\n\n"
                         "\t/* UDS CAN-IDs for line 0 */\n"
                         "\tconst UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n"
                         "\t\t2016u,\n\t\t2024u,\n\t\t2024u,\n\t\t2016u,\n\t\t2015u,\n\t\t2024u\n\t};\n\n" }
        << QStringList { "sessionTbl_0" };

    QTest::newRow("version text no number")
        << QList<int> { 2 } << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "abc" } } << Services {}
        << QStringList { "udsServiceInitVars = {\n\t\t1u,\n" } << QStringList {};

    // The client counts go into the common structure as they are. The single request identifier is
    // used for both lines, and the missing response identifier becomes 0u.
    QTest::newRow("client counts, one CAN-ID for two lines")
        << QList<int> { 2, 1 }
        << Settings { { "udsclient_supported", "1" }, { "uds_client_cnt", "0,2" }, { "uds_physical_request_id", "0x7E0" } }
        << Services {}
        << QStringList { "\t\t{0,2}\n", "udsLine0 = {\n\t\t2016u,\n\t\t0u,\n", "udsLine1 = {\n\t\t2016u,\n\t\t0u,\n" }
        << QStringList {};

    // 0x11 is 17 and, given once, holds for both lines; the request address is not set and becomes
    // 0u. Format 2 is written as ISOTP_FORMAT_EXTENDED, while for format 3 the structure ends
    // after the addresses.
    QTest::newRow("addressing format 3 has no entry")
        << QList<int> { 2, 2 }
        << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "2" }, { "uds_ext_addressing", "2,3" },
                      { "uds_physical_response_ext_addr", "0x11" } }
        << Services {}
        << QStringList { "\t\t0u,\n\t\t17u,\n\t\t0u,\n\t\t17u,\n\t\tISOTP_FORMAT_EXTENDED,\n\t};\n",
                         "udsLine1 = {\n", "\t\t0u,\n\t\t17u,\n\t\t0u,\n\t\t17u,\n\t};\n" }
        << QStringList {};

    // No sessions at all means the default session alone, with a count of 1. An empty part between
    // commas still takes a place, as 0x00, so "1,,3" gives three entries. Without levels the
    // security table is left out and its fields are NULL and 0.
    QTest::newRow("empty sessions, empty part, service without user levels")
        << QList<int> { 2 } << server << Services { "0:10::", "0:22:1,,3:" }
        << QStringList { "\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_0[] = {\n"
                         "\t\t/* Diagnostic Session Control */\n"
                         "\t\t{ 0x10, 0u,\n\t\t\t{UDS_SUB_SESSION_DS}, 1u},\n"
                         "\t\t/* Read Data by Identifier */\n"
                         "\t\t{ 0x22, 0u,\n\t\t\t{UDS_SUB_SESSION_DS, 0x00, UDS_SUB_SESSION_EXTDS}, 3u}"
                         "\n\t};\n\n",
                         "\t\tISOTP_FORMAT_NORMAL,\n\t\tsessionTbl_0,\n\t\t2,\n\t\tNULL,\n\t\t0,\n\t};\n" }
        << QStringList { "UDS_SECURITY_LEVEL_TABLE_T" };

    QTest::newRow("line without services, version 4 server active per line")
        << QList<int> { 2, 2 } << with({ { "udsserver_version", "4" }, { "uds_server_active", "0,1" } })
        << Services { "0:11:1:3", "0:31:2:1,2" }
        << QStringList { "\tstatic UDS_SECURITY_LEVEL_TABLE_T\tsecurityLvlTbl_0[] = {\n"
                         "\t\t/* ECU Reset */\n"
                         "\t\t{ 0x11, UDS_SUB_RESET_HR,\n\t\t\t{3}, 1u},\n"
                         "\t\t{ 0x11, UDS_SUB_RESET_KOFFONR,\n\t\t\t{3}, 1u},\n"
                         "\t\t{ 0x11, UDS_SUB_RESET_SR,\n\t\t\t{3}, 1u},\n"
                         "\t\t/* Routine Control */\n"
                         "\t\t{ 0x31, UDS_ROUTINE_CTRL_START,\n\t\t\t{1, 2}, 2u},\n"
                         "\t\t{ 0x31, UDS_ROUTINE_CTRL_STOP,\n\t\t\t{1, 2}, 2u},\n"
                         "\t\t{ 0x31, UDS_ROUTINE_CTRL_REQ_RESULT,\n\t\t\t{1, 2}, 2u}"
                         "\n\t};\n\n",
                         "\t\tsessionTbl_0,\n\t\t6,\n\t\tsecurityLvlTbl_0,\n\t\t6,\n\t\tCO_FALSE\n\t};\n",
                         "\t\tNULL,\n\t\t0,\n\t\tNULL,\n\t\t0,\n\t\tCO_TRUE\n\t};\n" }
        << QStringList { "sessionTbl_1" };

    // Structures before version 3 have no table fields: the tables are
    // not written.
    QTest::newRow("version 2 writes no tables")
        << QList<int> { 2 } << with({ { "udsserver_version", "2" } }) << Services { "0:10:1:1" }
        << QStringList { "udsLine0" } << QStringList { "sessionTbl_0", "securityLvlTbl_0" };
}

void tst_CommonGeneratorHelper::udsInitValues()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(Settings, settings);
    QFETCH(Services, services);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    auto db = helperProject(lineTypes, settings, services);
    QVERIFY(db);
    CommonGeneratorHelper helper(db.get(), ProjectOptions::read(db.get()));
    const QString text = helper.udsInitValues();
    // An empty list gives checkPieces() nothing to look for, so the text is compared with the
    // empty string directly.
    if (expected.isEmpty())
        QCOMPARE(text, QString());
    // checkPieces() returns a description of what is wrong, or an empty string if the text fits;
    // the description becomes the failure message.
    const QString wrong = checkPieces(text, expected, absent);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_CommonGeneratorHelper::compiles_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("version");
    // The fields of the structures change with the version, so each version from 1 to 5 is
    // compiled with one line and with two, ten rows in all.
    for (int v = 1; v <= 5; ++v) {
        QTest::addRow("one line, version %d", v) << 1 << QString::number(v);
        QTest::addRow("two lines, version %d", v) << 2 << QString::number(v);
    }
}

// The UDS values and calls form a function that compiles without a warning
// against the classic stack's headers.
void tst_CommonGeneratorHelper::compiles()
{
    QFETCH(int, lines);
    QFETCH(QString, version);
    const Settings settings {
        { "udsserver_supported", "1" }, { "udsclient_supported", "1" }, { "udsserver_version", version },
        { "uds_client_cnt", "2,1" }, { "uds_physical_request_id", "0x7E0,0x7E1" }, { "uds_physical_response_id", "0x7E8" },
        { "uds_functional_request_id", "0x7DF" }, { "uds_ext_addressing", "1,2" }, { "uds_server_active", "1,0" },
    };
    const Services services { "0:10:1,3,0x60:", "0:11:1:1,2", "0:22:1,,3:", "0:27:3:1", "0:31:3:2", "1:3e::" };
    // With round brackets this is a list of as many entries as there are lines, each of type 2.
    // Braces would make a list of the two numbers instead.
    auto db = helperProject(QList<int>(lines, 2), settings, services);
    QVERIFY(db);

    const bool multiLine = lines > 1;
    CommonGeneratorHelper helper(db.get(), ProjectOptions::read(db.get()));
    QString code = "#include <co_datatype.h>\n#include <iso_tp.h>\n#include <uds_uds.h>\n\n"
                   "RET_T initStack(void);\nRET_T initStack(void)\n{\n\tRET_T retVal;\n\n";
    // The values come first because the calls take the addresses of the variables they define. The
    // common call then precedes those of the lines.
    code += helper.udsInitValues();
    code += helper.udsCommonInitCall();
    for (int line = 0; line < lines; ++line)
        code += helper.udsLineInitCall(line, multiLine);
    code += "\treturn(RET_OK);\n}\n";

    // The compiler gets the same version as the generator, so that headers and text agree on the
    // fields. -Werror turns a warning into a failure.
    QStringList defines { "-Werror", "-DGEN_UDS_INIT_STRUCT_VERSION=" + version };
    // Goes with the multiLine flag given to udsLineInitCall(): the calls pass a line number
    // exactly when this is defined.
    if (multiLine)
        defines << "-DCO_MULTI_LINE";
    const QString messages = TestSupport::compileC(code, defines);
    // On failure the generated code is printed after the compiler's messages, since it is not
    // written in this source and the messages refer to it.
    QVERIFY2(messages.isEmpty(), qPrintable(messages + "\n" + code));
}

QTEST_GUILESS_MAIN(tst_CommonGeneratorHelper)
#include "tst_commongeneratorhelper.moc"
