// The settings as checks and generators read them: every per-line setting
// of the catalogue gives each line the element the database's per-line
// rule gives it (the last element serves the lines beyond the list), and a
// buffer size given once serves every line in the check and in gen_define.h.

#include "generatormainhandler.h"
#include "objectdatabase.h"
#include "perlinesettings.h"
#include "projectbuilder.h"
#include "projectoptions.h"
#include "settingscatalogue.h"
#include "testoutputhandler.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using SettingsCatalogue::Row;
using SettingsCatalogue::Table;
using SettingsCatalogue::Type;

namespace {

// Both sides of each comparison are turned into text by these overloads, so one Probe type serves
// members of every element type. The overload must match exactly: a plain int or quint8 would be
// ambiguous between bool, qint64 and quint64, so such values are cast first. A CLiteral is
// compared by its text alone, not by its number.
QString text(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString text(qint64 value) { return QString::number(value); }
QString text(quint64 value) { return QString::number(value); }
QString text(const QString& value) { return value; }
QString text(const CLiteral& value) { return value.text; }

// The value a member gives line `line`, as text.
using Probe = std::function<QString(const ProjectOptions&, quint8 line)>;

// For members that lie directly in ProjectOptions. The member pointer is captured by value, so the
// probe can be stored in the table and applied later to whichever options object is passed in.
template <typename T>
Probe probe(PerLine<T> ProjectOptions::*member)
{
    return [member](const ProjectOptions& options, quint8 line) { return text((options.*member).at(line)); };
}

// For members inside a group of the options. The .* operator binds from left to right, so the
// group is selected first and the per-line member is then taken from it.
template <typename Group, typename T>
Probe probe(Group ProjectOptions::*group, PerLine<T> Group::*member)
{
    return [group, member](const ProjectOptions& options, quint8 line) {
        return text((options.*group.*member).at(line));
    };
}

// Every per-line member of the options by its setting (the members the
// checks and the generators read).
const QHash<QString, Probe>& perLineMembers()
{
    using O = ProjectOptions;
    // Built on the first call and shared by all later ones. The keys must be spelled as keyOf()
    // builds them, because the tests look probes up by that text.
    static const QHash<QString, Probe> members = {
        {"GeneralSettings/receivebuffersize", probe(&O::can, &O::Can::receiveBufferSize)},
        {"GeneralSettings/transmitbuffersize", probe(&O::can, &O::Can::transmitBufferSize)},
        {"GeneralSettings/additional_cob_count", probe(&O::can, &O::Can::additionalCobCount)},
        {"GeneralSettings/isotp_client_con", probe(&O::isoTp, &O::IsoTp::clientConnections)},
        {"GeneralSettings/isotp_server_con", probe(&O::isoTp, &O::IsoTp::serverConnections)},
        {"GeneralSettings/uds_client_cnt", probe(&O::udsTexts, &O::Uds::clientCount)},
        {"GeneralSettings/uds_server_active", probe(&O::udsTexts, &O::Uds::serverActive)},
        {"GeneralSettings/uds_physical_request_id", probe(&O::udsTexts, &O::Uds::physicalRequestId)},
        {"GeneralSettings/uds_physical_response_id", probe(&O::udsTexts, &O::Uds::physicalResponseId)},
        {"GeneralSettings/uds_functional_request_id", probe(&O::udsTexts, &O::Uds::functionalRequestId)},
        {"GeneralSettings/uds_physical_request_ext_addr", probe(&O::udsTexts, &O::Uds::physicalRequestExtAddress)},
        {"GeneralSettings/uds_physical_response_ext_addr", probe(&O::udsTexts, &O::Uds::physicalResponseExtAddress)},
        {"GeneralSettings/uds_functional_request_ext_addr", probe(&O::udsTexts, &O::Uds::functionalRequestExtAddress)},
        {"GeneralSettings/uds_ext_addressing", probe(&O::udsTexts, &O::Uds::extendedAddressing)},
        {"GeneralSettings/uds_rdbip_canid", probe(&O::udsTexts, &O::Uds::rdbipCanId)},
        {"GeneralSettings/nmtmaster", probe(&O::canopen, &O::Canopen::nmtMaster)},
        {"GeneralSettings/co_node_id", probe(&O::canopen, &O::Canopen::nodeId)},
        {"GeneralSettings/co_node_id_fct", probe(&O::canopen, &O::Canopen::nodeIdFunction)},
        {"GeneralSettings/co_ml_ms", probe(&O::canopen, &O::Canopen::multiLineMasterSlave)},
        {"GeneralSettings/usdo_server_enabled", probe(&O::canopen, &O::Canopen::usdoServerEnabled)},
        {"GeneralSettings/usdo_client_enabled", probe(&O::canopen, &O::Canopen::usdoClientEnabled)},
        {"GeneralSettings/usdo_server_cnt", probe(&O::canopen, &O::Canopen::usdoServerCount)},
        {"GeneralSettings/usdo_client_cnt", probe(&O::canopen, &O::Canopen::usdoClientCount)},
        {"GeneralSettings/overwrite_predef", probe(&O::overwritePredefinedConnectionSet)},
        {"J1939Settings/identitynumber", probe(&O::name, &O::J1939Name::identityNumber)},
        {"J1939Settings/manufacturercode", probe(&O::name, &O::J1939Name::manufacturerCode)},
        {"J1939Settings/ecuinstance", probe(&O::name, &O::J1939Name::ecuInstance)},
        {"J1939Settings/functioninstance", probe(&O::name, &O::J1939Name::functionInstance)},
        {"J1939Settings/function", probe(&O::name, &O::J1939Name::function)},
        {"J1939Settings/vehiclesystem", probe(&O::name, &O::J1939Name::vehicleSystem)},
        {"J1939Settings/vehicleinstance", probe(&O::name, &O::J1939Name::vehicleInstance)},
        {"J1939Settings/industrygroup", probe(&O::name, &O::J1939Name::industryGroup)},
        {"J1939Settings/startaddress", probe(&O::startAddress)},
        {"J1939Settings/j1939fd_multipgbuffer", probe(&O::j1939, &O::J1939Features::fdMultiPgBuffers)},
    };
    return members;
}

// Joins table and key to one name, such as "GeneralSettings/co_node_id", so that equal keys in
// different tables stay apart.
QString keyOf(const Row& row)
{
    return SettingsCatalogue::tableName(row.table) + QLatin1Char('/') + QLatin1String(row.key);
}

// The rows whose values are comma-separated lists, one element per line.
QList<const Row*> listRows()
{
    // The list holds pointers to the catalogue's own rows, not copies; the loop below therefore
    // binds each row by reference, since the address of a loop copy would be invalid afterwards.
    QList<const Row*> rows;
    for (const Row& row : SettingsCatalogue::rows()) {
        if (row.rule == SettingsCatalogue::LineRule::LastElement)
            rows << &row;
    }
    return rows;
}

// Element `i` of a list for a setting of `type`, each one different.
QString elementFor(Type type, int i)
{
    // The elements are written in the form that suits the type, so that a reading that takes the
    // wrong line or parses the text wrongly gives another result.
    switch (type) {
    case Type::Flag:
    case Type::One:
    // Two states cannot give three different values: the elements run 1, 0, 1, so neighbouring
    // lines differ while elements 0 and 2 are equal.
    case Type::Switch: return i % 2 ? QStringLiteral("0") : QStringLiteral("1");
    // Hexadecimal text: i = 0 gives "0x10" and i = 1 gives "0x11". A reading that ignored the
    // prefix would not arrive at the same number.
    case Type::Number: return QStringLiteral("0x%1").arg(16 + i, 0, 16);
    case Type::Signed: return QStringLiteral("0x%1").arg(32 + i, 0, 16);
    // Only the first element carries the suffix, giving "7u", "8", "9". Expected() returns a count
    // unchanged, so the suffix has to survive the reading.
    case Type::Count: return i == 0 ? QStringLiteral("7u") : QString::number(7 + i);
    case Type::Decimal: return QString::number(20 + i);
    case Type::Byte: return QString::number(255 + i);   // 256 reads as 0
    default: return QStringLiteral("name%1").arg(i);
    }
}

// What the database's own per-line rule gives the line, read as the row
// says.
QString expected(ObjectDataBase& db, const Row& row, quint8 line)
{
    // The database is asked through the accessor of the row's own table; only the choice of the
    // element is left to it, and the conversion follows below.
    const QString item = QLatin1String(row.key);
    QString element = row.table == Table::General ? db.getGeneralSettingForLine(item, line)
                                                  : db.getJ1939SettingForLine(item, line);
    if (element.trimmed().isEmpty())
        element = QLatin1String(row.defaultText);
    switch (row.type) {
    case Type::Flag: return text(SettingsCatalogue::flag(element));
    // Just the exact text "1" counts as set for this type; no trimming or number parsing takes
    // place.
    case Type::One: return text(element == QLatin1String("1"));
    // The cast to quint8 keeps the low 8 bits, so the test elements 255, 256 and 257 become 255, 0
    // and 1. The outer cast to qint64 then selects one text() overload.
    case Type::Byte: return text(qint64(quint8(SettingsCatalogue::decimal(element))));
    case Type::Switch: return text(SettingsCatalogue::switchedOn(element));
    case Type::Number: return text(SettingsCatalogue::number(element));
    case Type::Signed: return text(SettingsCatalogue::signedNumber(element));
    case Type::Decimal: return text(SettingsCatalogue::decimal(element));
    // Names lose surrounding blanks, whereas the types under default, counts among them, are
    // compared exactly as stored.
    case Type::Name: return element.trimmed();
    default: return element;
    }
}

// A project the checks pass, with `lines` CANopen lines.
bool canopenProject(ObjectDataBase& db, int lines, const QString& receiveBuffers)
{
    // Each line gets the same four objects, so the lines differ only in their node ID. The
    // builder's state is asked once, at the end, and the caller must check it before using the
    // database.
    ProjectBuilder project(db);
    QStringList nodeIds;
    for (int line = 0; line < lines; ++line) {
        project.line(quint8(line), LineKind::CANopen)
            .object(quint8(line), 0x1000, QStringLiteral("Device type"), CANopen::Variable, 7,
                    {TestSub(QStringLiteral("Device type"), 7, QStringLiteral("ro"), QStringLiteral("0"))})
            .object(quint8(line), 0x1001, QStringLiteral("Error register"), CANopen::Variable, 5,
                    {TestSub(QStringLiteral("Error register"), 5, QStringLiteral("ro"), QStringLiteral("0"))})
            .object(quint8(line), 0x1017, QStringLiteral("Heartbeat"), CANopen::Variable, 6,
                    {TestSub(QStringLiteral("Heartbeat"), 6, QStringLiteral("rw"), QStringLiteral("0"))})
            .object(quint8(line), 0x1018, QStringLiteral("Identity"), CANopen::Record, 7,
                    {TestSub(QStringLiteral("Count"), 5, QStringLiteral("ro"), QStringLiteral("1")),
                     TestSub(QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x1234"))});
        // Lines count from 0 but node IDs from 1, so three lines give the list "1,2,3".
        nodeIds << QString::number(line + 1);
    }
    // The receive sizes are stored just as the caller gives them, even when they are no valid
    // list, because the refusal of such a text is one of the cases tested. The transmit size is a
    // single value for all lines.
    project.general(QStringLiteral("co_node_id"), nodeIds.join(QLatin1Char(',')))
        .general(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
        .general(QStringLiteral("receivebuffersize"), receiveBuffers)
        .general(QStringLiteral("transmitbuffersize"), QStringLiteral("5"));
    return project.ok();
}

// A file that cannot be opened gives an empty text, not an error; the caller's search in the text
// then fails. The bytes are read without line end conversion.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Two tests first tie the three lists of per-line settings together: the probes above, the
// catalogue and the database's own. The readings are then compared line by line for each of these
// settings, and the last test takes one setting through a whole generation run.
class TstSettingsReadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyListIsProbed();
    void perLineIsOneList();
    void perLineReadings_data();
    void perLineReadings();
    void bufferSizeForEveryLine_data();
    void bufferSizeForEveryLine();
};

void TstSettingsReadings::initTestCase()
{
    // Test mode sends the standard paths to separate test locations, so a run neither reads nor
    // changes the user's own settings. It must be on before a test uses those paths.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

// The table below covers every per-line list of the catalogue, and nothing
// else: a new per-line setting needs its member here.
void TstSettingsReadings::everyListIsProbed()
{
    QSet<QString> catalogued;
    for (const Row* row : listRows())
        catalogued << keyOf(*row);
    // Kept in a variable because keys() builds a new list on each call; begin and end taken from
    // two calls would belong to different lists.
    const QList<QString> probed = perLineMembers().keys();
    // Comparing as sets ignores the order but fails both for a setting without a probe and for a
    // probe without a per-line row.
    QCOMPARE(catalogued, QSet<QString>(probed.cbegin(), probed.cend()));
}

// Whether a setting holds one element per line is one list: the database's
// (which the settings pages ask and addNode extends) is the catalogue's.
void TstSettingsReadings::perLineIsOneList()
{
    QSet<QString> database;
    for (auto it = PerLineSettings::begin(); it != PerLineSettings::end(); ++it) {
        // The two lists have their own Table enums, so the value is translated; whatever is not
        // General is taken as J1939.
        const Table table = it->table == PerLineSettings::Table::General ? Table::General : Table::J1939;
        const Row* row = SettingsCatalogue::find(table, QLatin1String(it->key));
        // The key is compared again, case included, so a row found under a different spelling does
        // not pass. The null test comes first because the comparison reads the row.
        QVERIFY2(row && QLatin1String(row->key) == QLatin1String(it->key), it->key);
        database << keyOf(*row);
    }
    QSet<QString> catalogued;
    for (const Row* row : listRows())
        catalogued << keyOf(*row);
    QCOMPARE(catalogued, database);

    // What the settings pages edit line by line is a per-line row.
    for (const Row& row : SettingsCatalogue::rows()) {
        // Checked in one direction only: a per-line row that the settings pages do not edit line
        // by line is allowed.
        if (row.table == Table::General && isPerLineGeneralSetting(QLatin1String(row.key)))
            QVERIFY2(row.rule == SettingsCatalogue::LineRule::LastElement, row.key);
    }
    // The items a new line gets, in the order addNode extends them.
    const QStringList extended = {"nmtmaster", "co_node_id", "co_node_id_fct", "overwrite_predef",
                                  "receivebuffersize", "transmitbuffersize", "isotp_client_con",
                                  "isotp_server_con", "uds_physical_request_id", "uds_physical_response_id",
                                  "uds_functional_request_id"};
    // Compared as lists, so a changed order fails as well as a missing or additional item.
    QCOMPARE(ObjectDataBase::perLineSettingItems(), extended);
}

void TstSettingsReadings::perLineReadings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("elements");
    // Each setting gets seven rows: six pairs with 1 to 3 lines and at most as many elements as
    // lines, and one for the empty element, marked by 0 elements.
    for (const Row* row : listRows()) {
        for (int lines = 1; lines <= 3; ++lines) {
            for (int elements = 1; elements <= lines; ++elements)
                QTest::addRow("%s, %d lines, %d elements", row->key, lines, elements)
                    << keyOf(*row) << lines << elements;
        }
        QTest::addRow("%s, empty element", row->key) << keyOf(*row) << 3 << 0;
    }
}

// The reading of each line (what checks and generators take) is the
// element the database's rule gives that line.
void TstSettingsReadings::perLineReadings()
{
    QFETCH(QString, key);
    QFETCH(int, lines);
    QFETCH(int, elements);
    const Row* row = nullptr;
    // The data row carries the key as text, so the catalogue row is looked up again here.
    for (const Row* candidate : listRows()) {
        if (keyOf(*candidate) == key)
            row = candidate;
    }
    QVERIFY(row);

    // 0 elements: a list whose middle element is empty.
    QStringList list;
    for (int i = 0; i < elements; ++i)
        list << elementFor(row->type, i);
    if (elements == 0)
        list = QStringList{elementFor(row->type, 0), QStringLiteral(" "), elementFor(row->type, 2)};

    ObjectDataBase db;
    ProjectBuilder project(db);
    for (int line = 0; line < lines; ++line)
        project.line(quint8(line), LineKind::CANopenJ1939);
    // The list goes into the table the row names, the same one expected() reads from.
    if (row->table == Table::General)
        project.general(QLatin1String(row->key), list.join(QLatin1Char(',')));
    else
        project.j1939(QLatin1String(row->key), list.join(QLatin1Char(',')));
    QVERIFY2(project.ok(), qPrintable(project.error()));

    QStringList faults;
    // The test values must be read without a single fault, since a reading that fell back on some
    // other value could otherwise go unnoticed.
    const ProjectOptions options = ProjectOptions::read(&db, &faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const Probe member = perLineMembers().value(key);
    for (int line = 0; line < 3; ++line)
        QCOMPARE(member(options, quint8(line)), expected(db, *row, quint8(line)));
}

void TstSettingsReadings::bufferSizeForEveryLine_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("checkPasses");
    QTest::addColumn<QString>("counts");   // CO_REC_BUFFER_COUNTS of gen_define.h
    // The expected text is the setting with one "u" at its very end, so "10,20" becomes "10,20u"
    // and is not filled up to the number of lines.
    QTest::newRow("one value, two lines") << 2 << "10" << true << "10u";
    QTest::newRow("one value, three lines") << 3 << "12" << true << "12u";
    QTest::newRow("a value per line") << 2 << "10,20" << true << "10,20u";
    QTest::newRow("shorter list") << 3 << "10,20" << true << "10,20u";
    // The check refuses this value before a header is compared, so the expected counts stay empty.
    QTest::newRow("not decimal") << 2 << "0x40" << false << "";
}

// A size given once serves every line: the check accepts it, as the
// generator does.
void TstSettingsReadings::bufferSizeForEveryLine()
{
    QFETCH(int, lines);
    QFETCH(QString, setting);
    QFETCH(bool, checkPasses);
    QFETCH(QString, counts);
    // The generated files go here; the folder is removed when the test function is left, also by a
    // failed check.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ObjectDataBase db;
    QVERIFY(canopenProject(db, lines, setting));

    TestOutputHandler output;
    GeneratorMainHandler handler(&output, nullptr);
    handler.setProjectData(&db, folder.path(), QStringLiteral("buffers"));
    handler.setSkipEdsCheck(true);
    handler.setHideProgress(true);
    handler.generate(false);
    const QString log = output.getLogging();
    const bool refused = log.contains(QStringLiteral("Common Settings: The CAN receive buffer size of line 0 (\"%1\") is "
                                                     "no decimal number")
                                          .arg(setting));
    QCOMPARE(!refused, checkPasses);
    // A refused project ends here, because the comparisons that follow need a generated header.
    if (!checkPasses) {
        QCOMPARE(handler.lastResult(), GeneratorMainHandler::ModelCheckFailed);
        return;
    }
    // An incomplete run is accepted too, since what matters here is the content of gen_define.h,
    // which is checked next.
    QVERIFY2(handler.lastResult() == GeneratorMainHandler::GenerationFinished
                 || handler.lastResult() == GeneratorMainHandler::GenerationIncomplete,
             qPrintable(log));
    const QString header = readFile(folder.filePath(QStringLiteral("gen_define.h")));
    // The tab before the counts and the newline after them pin the whole value: "10u" is not found
    // in a line that holds "10,20u".
    QVERIFY2(header.contains(QStringLiteral("#define CO_REC_BUFFER_COUNTS\t") + counts + QLatin1Char('\n')),
             qPrintable(header));

    // The check and the generator read each line's size from the same member.
    const ProjectOptions options = ProjectOptions::read(&db);
    // The expected size falls back on the last element: "10,20" with three lines gives 10, 20 and
    // 20.
    const QStringList stored = setting.split(QLatin1Char(','));
    for (int line = 0; line < lines; ++line)
        QCOMPARE(options.can.receiveBufferSize.at(quint8(line)).number,
                 stored.value(line, stored.last()).toULongLong());
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstSettingsReadings)
#include "tst_settingsreadings.moc"
