/*
 * Compares generated C text for the stack initialization with expected strings, blanks and tabs
 * included, and at the end compiles the pieces together against the stack headers. Apart from the
 * session name test, which calls a static method, the tests build a project with helperProject,
 * read its options with ProjectOptions::read and pass both to a new CommonGeneratorHelperV4. The
 * slots ending in _data fill rows that Qt Test feeds to the slot of the same name, so column names
 * and types must agree with the QFETCH lines there.
 */
#include "commongeneratorhelperv4.h"
#include "helperproject.h"
#include "objectdatabase.h"
#include "testsupport.h"
#include "udssiddefinitions.h"

#include <QStandardPaths>
#include <QTest>

// Test columns are stored as QVariant, so addColumn and QFETCH can handle Settings only once it is
// a declared metatype. The macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Settings)

class tst_CommonGeneratorHelperV4 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void coreInitSettings_data();
    void coreInitSettings();
    void initStructVersion_data();
    void initStructVersion();
    void initCalls_data();
    void initCalls();
    void staticIndications_data();
    void staticIndications();
    void sessionTypeName_data();
    void sessionTypeName();
    void udsInitValues_data();
    void udsInitValues();
    void authentication_data();
    void authentication();
    void compiles_data();
    void compiles();

};

void tst_CommonGeneratorHelperV4::initTestCase()
{
    // Qt Test runs this slot once before the others. Test mode points the writable standard
    // locations at separate test folders, so a run does not touch the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CommonGeneratorHelperV4::coreInitSettings_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("expected");

    // Start shared by all rows, whatever the settings. The blank after the last comma belongs to
    // the expected text.
    const QString head = "/* core initialization settings */\n"
                         "CORE_COMMON_INIT_VAL_T    commonInitVars = {\n"
                         "\t1u,\n"
                         "\t{ CORE_REC_BUFFER_COUNTS },\n"
                         "\t{ CORE_TR_BUFFER_COUNTS },\n"
                         "\t{ CORE_COB_COUNTS }, \n";
    // Added in the rows where a UDS server, a UDS client or ISO-TP is supported, and left out of
    // the others.
    const QString isotp = "\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS },\n";

    QTest::newRow("one CANopen line") << QList<int> { 1 } << Settings {}
                                      << head + "\t{ CORE_PROT_TYPE_CANOPEN},\n};\n\n";
    // Protocols of one line are joined with a bar and lines are separated by a comma. UDS is
    // appended to both lines, and CAN FD adds the closing row of CO_TRUE values.
    QTest::newRow("two lines, UDS and CAN FD")
        << QList<int> { 1, 7 } << Settings { { "udsserver_supported", "1" }, { "canfd_supported", "1" } }
        << head + "\t{ CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_UDS, CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_RAWCAN | CORE_PROT_TYPE_UDS},\n"
               + isotp + "\t{ CO_TRUE, CO_TRUE }\n};\n\n";
    // With the bootloader set, line type 4 loses CORE_PROT_TYPE_RAWCAN and keeps only UDS. The
    // next row has the setting at 0 and so keeps both.
    QTest::newRow("raw CAN bootloader")
        << QList<int> { 4 } << Settings { { "udsserver_supported", "1" }, { "uds_bl_setting", "1" } }
        << head + "\t{ CORE_PROT_TYPE_UDS},\n" + isotp + "};\n\n";
    QTest::newRow("raw CAN with a UDS client")
        << QList<int> { 4 } << Settings { { "udsclient_supported", "1" }, { "uds_bl_setting", "0" } }
        << head + "\t{ CORE_PROT_TYPE_RAWCAN | CORE_PROT_TYPE_UDS},\n" + isotp + "};\n\n";
    // ISO-TP alone brings in the connection counts but puts no UDS flag on the line.
    QTest::newRow("ISO-TP without UDS")
        << QList<int> { 2 } << Settings { { "isotp_supported", "1" } }
        << head + "\t{ CORE_PROT_TYPE_J1939},\n" + isotp + "};\n\n";
    // A line type without a known protocol still gets a value, so the braces do not end up empty.
    QTest::newRow("line type 3") << QList<int> { 3 } << Settings {}
                                 << head + "\t{ CORE_PROT_TYPE_UNKNOWN},\n};\n\n";
    // The bootloader setting does not remove raw CAN here: there is no UDS support, and the raw
    // CAN flag comes from line type 6, not 4.
    QTest::newRow("mixed types, bootloader ignored")
        << QList<int> { 5, 6 } << Settings { { "uds_bl_setting", "1" } }
        << head + "\t{ CORE_PROT_TYPE_J1939 | CORE_PROT_TYPE_CANOPEN, CORE_PROT_TYPE_CANOPEN | CORE_PROT_TYPE_RAWCAN},\n};\n\n";
}

void tst_CommonGeneratorHelperV4::coreInitSettings()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(Settings, settings);
    QFETCH(QString, expected);
    // The helper works on the raw pointer taken from db, so db has to stay in scope until the last
    // call on the helper.
    auto db = helperProject(lineTypes, settings);
    QVERIFY(db);
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(helper.coreInitSettings(), expected);
}

void tst_CommonGeneratorHelperV4::initStructVersion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("expected");
    // Kinds 0 to 3 have fixed numbers that do not depend on the UDS version, which is empty in
    // these rows.
    QTest::newRow("core") << 0 << "" << 1;
    QTest::newRow("raw CAN") << 1 << "" << 6;
    QTest::newRow("CANopen") << 2 << "" << 6;
    QTest::newRow("J1939") << 3 << "" << 6;
    // A version is set here, yet kind 4 gives 0: only kind 5 takes its number from
    // udsserver_version.
    QTest::newRow("kind 4") << 4 << "5" << 0;
    // The text is read as hexadecimal and cut to its low byte: 0x102 is 258, and 258 - 256 leaves
    // 2.
    QTest::newRow("UDS hex low byte") << 5 << "0x102" << 2;
    // A leading zero means base 8, so "010" gives 8 and not 10.
    QTest::newRow("UDS octal") << 5 << "010" << 8;
    // Text that is no number falls back to 0, the same result as for an unknown kind.
    QTest::newRow("UDS no number") << 5 << "abc" << 0;
    QTest::newRow("other kind") << 9 << "" << 0;
}

void tst_CommonGeneratorHelperV4::initStructVersion()
{
    QFETCH(int, kind);
    QFETCH(QString, version);
    QFETCH(int, expected);
    auto db = helperProject({ 1 }, { { "udsserver_version", version } });
    QVERIFY(db);
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    // The cast gives both sides of QCOMPARE the type int, which the macro needs, and makes a
    // failure print as a number.
    QCOMPARE(int(helper.initStructVersion(kind)), expected);
}

void tst_CommonGeneratorHelperV4::initCalls_data()
{
    QTest::addColumn<bool>("uds");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("lineCall");
    // Follows each generated init call, so that the generated function returns at the first error.
    const QString check = "    if (retVal != RET_OK) {\n    \treturn(retVal);\n    }\n";
    // Without UDS both calls give empty text, even though multiLine is true.
    QTest::newRow("off") << false << true << QString() << QString();
    // With several lines the line number is passed as first argument. The single line form below
    // drops that argument, but the structure name still carries the index, as in udsLine2.
    QTest::newRow("multi line")
        << true << true
        << "    /* UDS common initialization */ \n    retVal = udsStackInit_common(&udsServiceInitVars);\n" + check
        << "    /* UDS line initialization */ \n    retVal = udsStackInit_line(2, &udsLine2);\n" + check + "\n";
    QTest::newRow("single line")
        << true << false
        << "    /* UDS common initialization */ \n    retVal = udsStackInit_common(&udsServiceInitVars);\n" + check
        << "    /* UDS line initialization */ \n    retVal = udsStackInit_line(&udsLine2);\n" + check + "\n";
}

void tst_CommonGeneratorHelperV4::initCalls()
{
    QFETCH(bool, uds);
    QFETCH(bool, multiLine);
    QFETCH(QString, common);
    QFETCH(QString, lineCall);
    // Three lines are needed because the test asks for line index 2.
    auto db = helperProject({ 1, 1, 1 }, { { "udsclient_supported", uds ? "1" : "0" } });
    QVERIFY(db);
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(helper.udsCommonInitCall(), common);
    QCOMPARE(helper.udsLineInitCall(2, multiLine), lineCall);
}

void tst_CommonGeneratorHelperV4::staticIndications_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("expected");
    // The switch wins over the names: a function is given, but nothing is written while the
    // setting is 0.
    QTest::newRow("off") << Settings { { "uds_static_indication", "0" }, { "uds_fct_generic", "appGeneric" } } << QString();
    // Switched on without any function name, the heading comment is left out too, so the result is
    // empty and not a heading with no content.
    QTest::newRow("all empty") << Settings { { "uds_static_indication", "1" } } << QString();
    QTest::newRow("generic trimmed")
        << Settings { { "uds_static_indication", "1" }, { "uds_fct_generic", "  appGeneric " } }
        << "\n/* definition of static indication function pointers */\n"
           "#if UDS_EVENT_STATIC_GENERIC_FCT\nCORE_CONST UDS_EVENT_GENERIC_FCT_T udsGenericInd = appGeneric;\n#endif\n\n";
    // The routine control function comes first in the settings but second in the output, so the
    // order is the helper's own. The blank in "app routine" turns into an underscore, as the text
    // has to be a C identifier.
    QTest::newRow("two in table order, name made an identifier")
        << Settings { { "uds_static_indication", "1" }, { "uds_fct_routine_ctrl", "app routine" }, { "uds_fct_dtc_info", "appDtc" } }
        << "\n/* definition of static indication function pointers */\n"
           "#if UDS_EVENT_STATIC_DTC_INFO\nCORE_CONST UDS_EVENT_DTC_INFO_FCT_T udsReadDtcInfoInd = appDtc;\n#endif\n"
           "#if UDS_EVENT_STATIC_ROUTINE_CTRL\nCORE_CONST UDS_EVENT_ROUTINE_CTRL_T udsRoutineCtrlInd = app_routine;\n#endif\n\n";
}

void tst_CommonGeneratorHelperV4::staticIndications()
{
    QFETCH(Settings, settings);
    QFETCH(QString, expected);
    auto db = helperProject({ 1 }, settings);
    QVERIFY(db);
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(helper.udsStaticIndications(), expected);
}

void tst_CommonGeneratorHelperV4::sessionTypeName_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<QString>("expected");
    // Values without a name, here 0, 5 and 0x3f, come out as two lower case hex digits after 0x.
    // Only 1 to 4 have names of their own.
    QTest::newRow("0") << 0 << "0x00";
    QTest::newRow("1") << 1 << "UDS_SUB_SESSION_DS";
    QTest::newRow("2") << 2 << "UDS_SUB_SESSION_PRGS";
    QTest::newRow("3") << 3 << "UDS_SUB_SESSION_EXTDS";
    QTest::newRow("4") << 4 << "UDS_SUB_SESSION_SSDS";
    QTest::newRow("5") << 5 << "0x05";
    QTest::newRow("0x3f") << 0x3f << "0x3f";
    // From 0x40 on, values are written relative to that base: 0x60 - 0x40 gives 0x20 and 0xff -
    // 0x40 gives 0xbf. The base itself has no offset, so 0x3f and 0x40 mark the border between the
    // two forms.
    QTest::newRow("0x40") << 0x40 << "UDS_SUB_SESSION_MANU_40";
    QTest::newRow("0x60") << 0x60 << "UDS_SUB_SESSION_MANU_40 + 0x20";
    QTest::newRow("0xff") << 0xff << "UDS_SUB_SESSION_MANU_40 + 0xbf";
}

void tst_CommonGeneratorHelperV4::sessionTypeName()
{
    QFETCH(int, session);
    QFETCH(QString, expected);
    QCOMPARE(CommonGeneratorHelperV4::sessionTypeName(static_cast<quint8>(session)), expected);
}

void tst_CommonGeneratorHelperV4::udsInitValues_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Services>("services");
    QTest::addColumn<QStringList>("expected"); // pieces, in this order
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("UDS off") << QList<int> { 1 } << Settings {} << Services { "0:10::" } << QStringList {} << QStringList {};

    // Ids are written in decimal: 0x7E0 is 2016, 0x7E8 is 2024 and 0x7DF is 2015. The request and
    // response ids appear first in one order and then swapped. Version 1 ends after these six
    // values, so neither tables nor NULL entries may follow. With no client, the count list is
    // {0}.
    QTest::newRow("version 1, six values")
        << QList<int> { 1 }
        << Settings { { "udsserver_supported", "1" }, { "uds_physical_request_id", "0x7E0" },
                      { "uds_physical_response_id", "0x7E8" }, { "uds_functional_request_id", "0x7DF" } }
        << Services {}
        << QStringList { "\n/* UDS common initialization structure */ \n"
                         "static CORE_CONST UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n\t1u,\n\t{0}\n};\n\n"
                         "/* UDS CAN-IDs for line 0 */\n"
                         "CORE_CONST UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n"
                         "\t2016u,\n\t2024u,\n\t2024u,\n\t2016u,\n\t2015u,\n\t2024u\n};\n\n" }
        << QStringList { "sessionTbl_0", "securityLvlTbl", "NULL" };

    QTest::newRow("the last value serves the lines beyond the list")
        << QList<int> { 1, 2, 4 }
        << Settings { { "udsclient_supported", "1" }, { "uds_client_cnt", "1,,3" }, { "uds_physical_request_id", "0x7E0" },
                      { "uds_physical_response_id", "0x7E8,0x7E9" } }
        << Services {}
        << QStringList { "\t{1,0,3}\n",
                         "udsLine0 = {\n\t2016u,\n\t2024u,\n", "udsLine1 = {\n\t2016u,\n\t2025u,\n",
                         "udsLine2 = {\n\t2016u,\n\t2025u,\n" }
        << QStringList {};

    // No ids are set, which gives 0 except for one member holding 1073741823 (0x3FFFFFFF). A
    // missing table is written as NULL with count 0, and the version 4 structure ends with the
    // server active value.
    QTest::newRow("version 4 defaults")
        << QList<int> { 1 }
        << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "4" }, { "uds_server_active", "1" } }
        << Services {}
        << QStringList { "\t0u,\n\t1073741823u,\n\t0u,\n\t0u,\n\t0u,\n\t0u,\n\tISOTP_FORMAT_NORMAL,\n\tNULL,\n\t0,\n\tNULL,\n\t0,\n\tCO_TRUE,\n};\n" }
        << QStringList {};

    // The address 0x10 is written as 16, but no ISOTP_FORMAT name follows it, unlike in the row
    // above, where the addressing is not set and the normal format is used.
    QTest::newRow("addressing 3 writes no format")
        << QList<int> { 1 }
        << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "2" }, { "uds_ext_addressing", "3" },
                      { "uds_physical_request_ext_addr", "0x10" } }
        << Services {}
        << QStringList { "\t16u,\n\t0u,\n\t0u,\n\t0u,\n};\n" }
        << QStringList { "ISOTP_FORMAT" };

    // A service reads as line, hex id, sessions and levels, split by colons. 0x10 gives one table
    // row and 0x31 gives one per sub-function, hence the count of 1 + 3 = 4. The last row has no
    // comma. No levels are given, so the security table is NULL with count 0.
    QTest::newRow("sessions of 0x10 and 0x31")
        << QList<int> { 1 }
        << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "3" } }
        << Services { "0:10:1,3:", "0:31:1,3:" }
        << QStringList { "/* UDS Service in Sessions table (line 0) */\n"
                         "static UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_0[] = {\n"
                         "\t/* Diagnostic Session Control */\n"
                         "\t{ 0x10, 0u,\n\t\t{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_EXTDS}, 2u},\n"
                         "\t/* Routine Control */\n"
                         "\t{ 0x31, UDS_ROUTINE_CTRL_START,\n\t\t{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_EXTDS}, 2u},\n"
                         "\t{ 0x31, UDS_ROUTINE_CTRL_STOP,\n\t\t{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_EXTDS}, 2u},\n"
                         "\t{ 0x31, UDS_ROUTINE_CTRL_REQ_RESULT,\n\t\t{UDS_SUB_SESSION_DS, UDS_SUB_SESSION_EXTDS}, 2u}\n"
                         "};\n\n",
                         "\tsessionTbl_0,\n\t4,\n\tNULL,\n\t0,\n};\n" }
        << QStringList { "security level table" };

    // Empty sessions fall back to the default session, and the unusable level "x" becomes {0}. The
    // security table has 4 rows, three resets and 0x27. The session table has 7, since it also
    // holds 0x10 and two more reset values that must not appear with levels.
    QTest::newRow("empty sessions, ECU reset, user levels")
        << QList<int> { 1 }
        << Settings { { "udsserver_supported", "1" }, { "udsserver_version", "3" } }
        << Services { "0:10::", "0:11:2:1, 3", "0:27:1:x" }
        << QStringList { "\t{ 0x10, 0u,\n\t\t{UDS_SUB_SESSION_DS}, 1u},\n",
                         "\t{ 0x11, UDS_SUB_RESET_DRPSD,\n\t\t{UDS_SUB_SESSION_PRGS}, 1u},\n",
                         "/* UDS Service in security level table (line 0) */\n"
                         "static UDS_SECURITY_LEVEL_TABLE_T\tsecurityLvlTbl_0[] = {\n"
                         "\t/* ECU Reset */\n"
                         "\t{ 0x11, UDS_SUB_RESET_HR,\n\t\t{1, 3}, 2u},\n"
                         "\t{ 0x11, UDS_SUB_RESET_KOFFONR,\n\t\t{1, 3}, 2u},\n"
                         "\t{ 0x11, UDS_SUB_RESET_SR,\n\t\t{1, 3}, 2u},\n"
                         "\t/* Security Access */\n"
                         "\t{ 0x27, 0u,\n\t\t{0}, 1u}\n"
                         "};\n\n",
                         "\tsessionTbl_0,\n\t7,\n\tsecurityLvlTbl_0,\n\t4,\n};\n" }
        << QStringList { "UDS_SUB_RESET_ERPSD,\n\t\t{1, 3}" };
}

void tst_CommonGeneratorHelperV4::udsInitValues()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(Settings, settings);
    QFETCH(Services, services);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    auto db = helperProject(lineTypes, settings, services);
    QVERIFY(db);
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    const QString text = helper.udsInitValues();
    // An empty list gives checkPieces nothing to look for, so only this exact comparison proves
    // that no text was written.
    if (expected.isEmpty())
        QCOMPARE(text, QString());
    // The result is a message that stays empty when the text is as expected, which lets the
    // failure output tell what went wrong.
    const QString wrong = checkPieces(text, expected, absent);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_CommonGeneratorHelperV4::authentication_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QList<uint>>("entries");
    QTest::addColumn<QString>("table");
    // Entries are expected in ascending order, although the test stores 0x29 before 0x27.
    QTest::newRow("server on")
        << "1" << QList<uint> { 0x27, 0x29 }
        << "/* UDS Authentication table (line 0) */\nstatic UDS_AUTHENT_TABLE_T\tauthenticationTable_0[] = {\n"
           "\t{ 0x27 },\n\t{ 0x29 }\n};\n\n";
    // The client stays on in this row, which shows that the table depends on the server alone.
    QTest::newRow("server off") << "0" << QList<uint> {} << QString();
}

void tst_CommonGeneratorHelperV4::authentication()
{
    QFETCH(QString, server);
    QFETCH(QList<uint>, entries);
    QFETCH(QString, table);
    auto db = helperProject({ 1 }, { { "udsserver_supported", server }, { "udsclient_supported", "1" } });
    QVERIFY(db);
    // Both entries are stored before the helper is created, with different non-zero values. The
    // table lists service ids only, so those values do not show up in it.
    db->setUDSAuthentication(0, UDS::Authentication, "1");
    db->setUDSAuthentication(0, UDS::SecurityAccess, "2");
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    QCOMPARE(helper.authenticationEntries(0), entries);
    QCOMPARE(helper.authenticationTable(0), table);
}

void tst_CommonGeneratorHelperV4::compiles_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("bootloader");
    // Each version has its own structure layout, so every one is compiled separately, with two
    // lines to cover the call form with a line number.
    for (int v = 1; v <= 5; ++v)
        QTest::addRow("two lines, version %d", v) << QList<int> { 1, 7 } << QString::number(v) << false;
    QTest::newRow("bootloader line, version 5") << QList<int> { 4 } << "5" << true;
}

// The V4 fragments of a project with UDS services form valid C against the
// stack headers.
void tst_CommonGeneratorHelperV4::compiles()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(QString, version);
    QFETCH(bool, bootloader);

    // Some lists have two values and others one, so the two line rows also compile the reuse of
    // the last value, while the single line bootloader row leaves the second values unused.
    const Settings settings {
        { "udsserver_supported", "1" }, { "udsclient_supported", "1" }, { "udsserver_version", version },
        { "uds_client_cnt", "2,1" }, { "canfd_supported", "1" }, { "uds_bl_setting", bootloader ? "1" : "0" },
        { "uds_physical_request_id", "0x7E0,0x7E1" }, { "uds_physical_response_id", "0x7E8" },
        { "uds_functional_request_id", "0x7DF" }, { "uds_ext_addressing", "1,2" }, { "uds_server_active", "1,0" },
        { "uds_rdbip_canid", "0x6A0" },
        { "uds_static_indication", "1" }, { "uds_fct_generic", "appGeneric" }, { "uds_fct_routine_ctrl", "appRoutine" },
    };
    const Services services { "0:10:1,3,0x60:", "0:11:1:1,2", "0:22:1,,3:", "0:27:3:1", "0:31:3:2", "1:3e::" };
    auto db = helperProject(lineTypes, settings, services);
    QVERIFY(db);
    db->setUDSAuthentication(0, UDS::ReadDataByIdentifier, "1");

    // The same line count also sets CORE_LINE_CNT below. The two have to agree, or the init calls
    // would not fit the configuration the headers are compiled with.
    const bool multiLine = lineTypes.size() > 1;
    CommonGeneratorHelperV4 helper(db.get(), ProjectOptions::read(db.get()));
    // Dereferencing the pointer type inside __typeof__ gives the function type, so the handlers
    // are declared without repeating their parameters. The operand is not evaluated, so the null
    // pointer is never followed.
    QString code = "#include <co_canopen.h>\n#include <core_isotp.h>\n#include <uds_uds.h>\n\n"
                   "extern __typeof__(*(UDS_EVENT_GENERIC_FCT_T)0) appGeneric;\n"
                   "extern __typeof__(*(UDS_EVENT_ROUTINE_CTRL_T)0) appRoutine;\n\n";
    // These three parts are definitions at file scope and must precede initStack, whose calls take
    // the addresses of udsServiceInitVars and the udsLine structures.
    code += helper.coreInitSettings();
    code += helper.udsInitValues();
    code += helper.udsStaticIndications();
    // The init calls assign to retVal and return it on error, so the surrounding function has to
    // declare it and have the return type RET_T.
    code += "RET_T initStack(void);\nRET_T initStack(void)\n{\n    RET_T retVal;\n\n";
    code += helper.udsCommonInitCall();
    for (int line = 0; line < lineTypes.size(); ++line)
        code += helper.udsLineInitCall(line, multiLine);
    if (bootloader)
        code += helper.udsCanIdSetupCode() + "\n";
    code += "    (void)commonInitVars;\n    return(RET_OK);\n}\n";

    // gen_define.h of a project with UDS and CAN FD has the ISO-TP
    // connections and the CAN FD switch.
    QStringList defines { "-DGEN_UDS_INIT_STRUCT_VERSION=" + version,
                          QStringLiteral("-DCORE_LINE_CNT=%1").arg(lineTypes.size()),
                          QStringLiteral("-DISOTP_CLIENT_CONNECTION_CNT=3u"), QStringLiteral("-DCORE_CANFD_SUPPORTED=1u") };
    // Nothing is written that the structures of the version do not use.
    const QString messages = TestSupport::compileC(code, defines);
    // Any compiler message fails the test, warnings included. The generated code is printed along
    // with it, because it exists only in this string.
    QVERIFY2(messages.isEmpty(), qPrintable(messages + "\n" + code));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CommonGeneratorHelperV4)
#include "tst_commongeneratorhelperv4.moc"
