/*
 * Lists the parameter groups that the stack and its extensions handle themselves, and turns group
 * numbers into display text. A constant table holds the diagnostic messages, with dmPgn() and
 * dmName() as its range-checked readers. stackItems() and diagnosticItems() read the project's
 * settings on each call and return a new list, so a changed setting shows only after another call.
 * The tables keep names as source text, which is translated when handed out.
 */
#include "j1939/j1939stackpgns.h"

#include "ctext.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCoreApplication>

namespace {

// One diagnostic message. Its number is not stored, because its position in kDms gives it: DMn is
// entry n - 1, so DM7 is entry 6 with group 0xE300. The entries must keep their order, and a
// message without a group still needs its place.
struct Dm
{
    // 0 marks a message without a group; diagnosticItems() skips it.
    quint32 pgn;
    // Source text marked for the context "J1939SettingsForm"; dmName() has to look it up in the
    // same context to find its translation.
    const char* name;
};

// DM1 to DM57 in order; DM9 and DM35 and up have no group number here.
const Dm kDms[J1939StackPgns::kDmCount] = {
    {0xFECA, QT_TRANSLATE_NOOP("J1939SettingsForm", "Active Diagnostic Trouble Codes")},
    {0xFECB, QT_TRANSLATE_NOOP("J1939SettingsForm", "Previously Active Diagnostic Trouble Codes")},
    {0xFECC, QT_TRANSLATE_NOOP("J1939SettingsForm", "Diagnostic Data Clear/Reset of Previously Active DTCs")},
    {0xFECD, QT_TRANSLATE_NOOP("J1939SettingsForm", "Freeze Frame Parameters")},
    {0xFECE, QT_TRANSLATE_NOOP("J1939SettingsForm", "Diagnostic Readiness 1")},
    {0xFECF, QT_TRANSLATE_NOOP("J1939SettingsForm", "Emission-Related Pending Diagnostic Trouble Codes")},
    {0xE300, QT_TRANSLATE_NOOP("J1939SettingsForm", "Command Non-Continously Monitored Test")},
    {0xFED0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Test Results for Non-Continously Monitored Systems")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Oxygen Sensor Test Results")},
    {0xFED2, QT_TRANSLATE_NOOP("J1939SettingsForm", "Non-Continously Monitored Systems Test Identifiers Support")},
    {0xFED3, QT_TRANSLATE_NOOP("J1939SettingsForm", "Diagnostic Data Clear/Reset for Active DTCs")},
    {0xFED4, QT_TRANSLATE_NOOP("J1939SettingsForm", "Emission-Related MIL-On Diagnostic Trouble Codes")},
    {0xDF00, QT_TRANSLATE_NOOP("J1939SettingsForm", "Stop Start Broadcast")},
    {0xD900, QT_TRANSLATE_NOOP("J1939SettingsForm", "Memory Access Request")},
    {0xD800, QT_TRANSLATE_NOOP("J1939SettingsForm", "Memory Access Response")},
    {0xD700, QT_TRANSLATE_NOOP("J1939SettingsForm", "Binary Data Transfer")},
    {0xD600, QT_TRANSLATE_NOOP("J1939SettingsForm", "Boot Load Data")},
    {0xD400, QT_TRANSLATE_NOOP("J1939SettingsForm", "Data Security")},
    {0xD300, QT_TRANSLATE_NOOP("J1939SettingsForm", "Calibration Information")},
    {0xC200, QT_TRANSLATE_NOOP("J1939SettingsForm", "Monitor Performance Ratio")},
    {0xC100, QT_TRANSLATE_NOOP("J1939SettingsForm", "Diagnostic Readiness 2")},
    {0xC300, QT_TRANSLATE_NOOP("J1939SettingsForm", "Invidiual Clear/Reset of Active and Previously Active DTC")},
    {0xFDB5, QT_TRANSLATE_NOOP("J1939SettingsForm", "Emission-Related Previously MIL-On Diagnostic Trouble Codes")},
    {0xFDB6, QT_TRANSLATE_NOOP("J1939SettingsForm", "SPN Support")},
    {0xFDB7, QT_TRANSLATE_NOOP("J1939SettingsForm", "Expanded Freeze Frame")},
    {0xFDB8, QT_TRANSLATE_NOOP("J1939SettingsForm", "Diagnostic Readiness 3")},
    {0xFD82, QT_TRANSLATE_NOOP("J1939SettingsForm", "All Pending DTCs")},
    {0xFD80, QT_TRANSLATE_NOOP("J1939SettingsForm", "Emission-Related Permanent Diagnostic Trouble Codes")},
    {0x9E00, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTC Counts")},
    {0xA400, QT_TRANSLATE_NOOP("J1939SettingsForm", "Scaled Test Results")},
    {0xA300, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTC to Lamp Association")},
    {0xA200, QT_TRANSLATE_NOOP("J1939SettingsForm", "Regulated Exhaus Emission Level Exeedance")},
    {0xA100, QT_TRANSLATE_NOOP("J1939SettingsForm", "Emission Increasing Auxiliary Emission Control Device Active Time")},
    {0xA000, QT_TRANSLATE_NOOP("J1939SettingsForm", "NTE Status ")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Immediate Fault Status ")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Harmonized Roadworthiness - Vehicle (HRWV)")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Harmonized Roadworthiness - System (HRWS)")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Harmonized Global Regulation Description (HGRD)")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Harmonized Cumulative Continuous Malfunction Indicator - System (HCMI)")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Harmonized B1 Failure Counts (HB1C)")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- A, Pending")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- A Confirmed and Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- A, Previously Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- B1, Pending")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- B1, Confirmed and Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- B1, Previously Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- B2, Pending")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- B2, Confirmed and Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", " DTCs- B2, Previously Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", " DTCs- C, Pending")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- C, Confirmed and Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "DTCs- C, Previously Active")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Active Service Only DTCs")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Previously Active Service Only DTCs")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Diagnostic Data Clear/Reset for All Service Only DTCs")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "Model Year and Certification Engine Family")},
    {0, QT_TRANSLATE_NOOP("J1939SettingsForm", "OBD Information")},
};

// A J1939 switch as its settings catalogue row reads it.
bool switchOn(ObjectDataBase* db, const QString& item)
{
    return ProjectOptions::readOn(db, SettingsCatalogue::Table::J1939, item);
}

// The context has to match the QT_TRANSLATE_NOOP marks in the stackItems() table; a lookup in
// another context would return the source text.
QString pgnTranslated(const char* text)
{
    return QCoreApplication::translate("J1939SignalForm", text);
}

} // namespace

namespace J1939StackPgns {

// Does not depend on the project, so a group can be in this list while stackItems() leaves it out,
// as 0x2500 is when CAN FD is off.
const QList<quint32>& fixedPgns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<quint32> pgns{0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500, 0x4300};
    return pgns;
}

// Reads the switches first, then walks a table whose rows carry their own condition; the row order
// is the order of the result. Without a database the list is empty, even of the entries that
// otherwise always appear.
QList<Item> stackItems(ObjectDataBase* db)
{
    QList<Item> items;
    if (!db)
        return items;
    const bool bam = switchOn(db, QStringLiteral("bamsupport"));
    // Either switch brings in the shared transport groups 0xEC00 and 0xEB00. With only bamsupport
    // on, the list has these two and 0xFED8; with only cmdtsupport on, 0xFED8 is missing.
    const bool transport = bam || switchOn(db, QStringLiteral("cmdtsupport"));
    const bool cia510 = ProjectOptions::readCia510Server(db);
    const bool safety = switchOn(db, QStringLiteral("safetysupport"));
    // Not static: the shown column depends on db, so the rows must be evaluated on each call. The
    // safety column goes unchanged into Item::safety.
    const struct
    {
        quint32 pgn;
        const char* name;
        bool shown;
        bool safety;
    } table[] = {
        {0xEE00, QT_TRANSLATE_NOOP("J1939SignalForm", "AC Address Claiming"), true, false},
        {0xE800, QT_TRANSLATE_NOOP("J1939SignalForm", "ACKM Acknowledgement"), true, false},
        {0xFED8, QT_TRANSLATE_NOOP("J1939SignalForm", "Commanded Address"), bam, false},
        {0xEA00, QT_TRANSLATE_NOOP("J1939SignalForm", "RQST Request PGN"), switchOn(db, QStringLiteral("requestsupport")), false},
        {0x2500, QT_TRANSLATE_NOOP("J1939SignalForm", "J1939 FD Multi PG"),
         ProjectOptions::readCanFd(db), false},
        {0x0600, QT_TRANSLATE_NOOP("J1939SignalForm", "CAM21 CiA 510 Request PGN"), cia510, false},
        {0x0500, QT_TRANSLATE_NOOP("J1939SignalForm", "CAM11 CiA 510 Response PGN"), cia510, false},
        {0xEC00, QT_TRANSLATE_NOOP("J1939SignalForm", "TP.CM BAM/CMDT Connection Management"), transport, false},
        {0xEB00, QT_TRANSLATE_NOOP("J1939SignalForm", "TP.DT BAM/CDMT Data"), transport, false},
        {0x0E00, QT_TRANSLATE_NOOP("J1939SignalForm", "SHM Safety Header Message 1 (deprecated)"), safety, true},
        {0x4300, QT_TRANSLATE_NOOP("J1939SignalForm", "SHM Safety Header Message 2"), safety, true},
    };
    for (const auto& entry : table) {
        if (entry.shown)
            items.append(Item{entry.pgn, pgnTranslated(entry.name), entry.safety});
    }
    return items;
}

// Tests the same two switches as the early return in diagnosticItems(), so both must change
// together. True does not promise entries: if no single message is switched on, that list is still
// empty.
bool diagnosticsOn(ObjectDataBase* db)
{
    return db
        && (switchOn(db, QStringLiteral("diagsupport")) || switchOn(db, QStringLiteral("diagtoolsupport")));
}

// A message item counts only while the main switch of its own side is on. With diagsupport off and
// diagtoolsupport on, a set diagsupport_dm1 is ignored and DM1 appears only through
// diagsupport_dmtool1. A message enabled on both sides is listed once.
QList<Item> diagnosticItems(ObjectDataBase* db)
{
    QList<Item> items;
    if (!db)
        return items;
    const bool device = switchOn(db, QStringLiteral("diagsupport"));
    const bool tool = switchOn(db, QStringLiteral("diagtoolsupport"));
    if (!device && !tool)
        return items;
    for (int dm = 1; dm <= kDmCount; ++dm) {
        const quint32 pgn = dmPgn(dm);
        if (pgn == 0)
            continue;
        const bool supported =
            (device && switchOn(db, QStringLiteral("diagsupport_dm%1").arg(dm)))
            || (tool && switchOn(db, QStringLiteral("diagsupport_dmtool%1").arg(dm)));
        // arg() replaces both %1 marks, so DM5 reads "Diagnostic Message 5 DM5" before
        // translation.
        if (supported)
            items.append(Item{pgn, QCoreApplication::translate("J1939SignalForm", "Diagnostic Message %1 DM%1").arg(dm),
                              false});
    }
    return items;
}

// The range check keeps the index inside kDms: 1 reads entry 0 and 57 reads entry 56, while 0 and
// 58 give 0, just like a message without a group.
quint32 dmPgn(int dm)
{
    return dm >= 1 && dm <= kDmCount ? kDms[dm - 1].pgn : 0;
}

QString dmName(int dm)
{
    return dm >= 1 && dm <= kDmCount ? QCoreApplication::translate("J1939SettingsForm", kDms[dm - 1].name) : QString();
}

// The name goes in last, so a "%1" inside it is not taken for a placeholder. For 0xFECA and
// hexDigits 0 the untranslated text starts "PGN 65226 (0xfeca) - "; for 0x0E00 and hexDigits 6 it
// starts "PGN 3584 (0x000e00) - ".
QString itemText(quint32 pgn, const QString& name, int hexDigits)
{
    return QCoreApplication::translate("J1939SignalForm", "PGN %1 (0x%2) - %3")
        .arg(pgn)
        .arg(pgn, hexDigits, 16, QLatin1Char('0'))
        .arg(name);
}

} // namespace J1939StackPgns
