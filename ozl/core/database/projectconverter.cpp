/*
 * Brings an opened project's settings and records to the current form by reading them from the
 * database and writing back those that match an old pattern. Each correction works directly on the
 * ObjectDataBase given to setDatabase and does nothing without one. They return true in either
 * case, so the result does not tell whether something was changed. The conditions test for the old
 * form itself, which is what lets a correction run again on a project it has already converted.
 */
#include "projectconverter.h"

#include "objectdatabase.h"
#include "settingkeys.h"
#include "toolsettings.h"

#include <QDebug>
#include <QHash>

#include <utility>

namespace {

constexpr int kLastEnergyBusItem = 48;

QString deviceItem(int d)
{
    return QStringLiteral("device_%1").arg(d);
}

QString securityKindItem(int d)
{
    return QStringLiteral("sec_%1_kind").arg(d);
}

} // namespace

ProjectConverter::ProjectConverter(QObject* parent)
    : QObject(parent)
{
}

bool ProjectConverter::setDatabase(ObjectDataBase* database)
{
    // The QPointer takes no ownership and turns null when the database is destroyed, which the
    // corrections then treat like no database.
    mDatabase = database;
    return true;
}

// Examples: "0x1F" gives 31, "010" gives 8, and "08" gives 0 because 8 is no octal digit. The size
// check sends a lone "0" to the decimal branch, as nothing would be left after cutting its first
// digit.
qulonglong ProjectConverter::parseNumber(const QString& text)
{
    const QString value = text.trimmed();
    bool ok = false;
    qulonglong number = 0;
    if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = value.mid(2).toULongLong(&ok, 16);
    else if (value.size() > 1 && value.startsWith(QLatin1Char('0')))
        number = value.mid(1).toULongLong(&ok, 8);
    else
        number = value.toULongLong(&ok, 10);
    return ok ? number : 0;
}

bool ProjectConverter::doGenericCorrection()
{
    qDebug() << Q_FUNC_INFO;
    if (!mDatabase)
        return true;
    ObjectDataBase& db = *mDatabase;

    const QString groupFilter = QLatin1String(SettingKeys::driverGroupFilter);
    const QString hardwareDefines = QLatin1String(SettingKeys::hardwareDefines);
    // Resetting the filter to 0 also keeps the define from being appended again on the next run.
    if (parseNumber(db.getGeneralSetting(groupFilter)) == 1) {
        db.setGeneralSetting(groupFilter, QStringLiteral("0"));
        const QString defines = db.getGeneralSetting(hardwareDefines);
        db.setGeneralSetting(hardwareDefines,
                             defines + QStringLiteral("\n\n /* old group filter setting */\n#define CO_DRV_GROUP_FILTER 1u\n"));
    }
    const QString udsVersion = QLatin1String(SettingKeys::udsServerVersion);
    if (db.getGeneralSetting(udsVersion).toUInt(nullptr, 10) == 5)
        db.setGeneralSetting(udsVersion, QStringLiteral("6"));
    return true;
}

bool ProjectConverter::doCANopenCorrection()
{
    if (!mDatabase)
        return true;
    ObjectDataBase& db = *mDatabase;

    // A project that names no stack folder inherits the one of the tool settings.
    if (db.getMiscSetting(QLatin1String(SettingKeys::stackPath)).isEmpty()) {
        const QString path = ToolSettings::settings().value(QStringLiteral("General/costackpath")).toString();
        if (!path.isEmpty())
            db.setMiscSetting(QLatin1String(SettingKeys::stackPath), path);
    }

    const QList<quint8> lines = db.getNodes();
    const QString masters = db.getGeneralSetting(QStringLiteral("co_ml_ms"));
    // Only a comma-separated list is moved to the NMT master setting; a single value stays where
    // it is. Emptying co_ml_ms afterwards stops a later run from overwriting the master list with
    // it.
    if (!lines.isEmpty() && masters.contains(QLatin1Char(','))) {
        db.setGeneralSetting(QLatin1String(SettingKeys::nmtMaster), masters);
        db.setGeneralSetting(QStringLiteral("co_ml_ms"), QString());
    }

    const std::pair<const char*, const char*> usdoItems[] = {
        {SettingKeys::usdoServerEnabled, SettingKeys::usdoServerCount},
        {SettingKeys::usdoClientEnabled, SettingKeys::usdoClientCount}};
    for (const auto& [enabledKey, countKey] : usdoItems) {
        const QString enabledItem = QLatin1String(enabledKey);
        const uint enabled = db.getGeneralSetting(enabledItem).toUInt(nullptr, 10);
        const uint count = db.getGeneralSetting(QLatin1String(countKey)).toUInt(nullptr, 10);
        // A nonzero count with the enable flag at 0 switches the flag on: flag "0" and count "2"
        // give flag "1". Only the low byte of either number is tested.
        if ((enabled & 0xFF) == 0 && (count & 0xFF) != 0)
            db.setGeneralSetting(enabledItem, QStringLiteral("1"));
    }

    for (quint8 line : lines) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (db.existsSubIndex(line, 0x1032, 0) && db.getSubIndexData(line, 0x1032, 0, sub) && sub.implementation == 1) {
            // The record was read in full first, so writing it back changes nothing but this
            // field.
            sub.implementation = 0;
            db.addSubIndex(line, 0x1032, 0, sub);
        }
    }
    return true;
}

bool ProjectConverter::doEnergyBusCorrection()
{
    qDebug() << "ProjectConverter::doEnergyBusCorrection()";
    if (!mDatabase)
        return true;
    ObjectDataBase& db = *mDatabase;

    // Security kinds by the position they were stored under.
    QHash<int, qulonglong> securityKinds;
    // Collected before anything is removed or renumbered, because the loops below delete and
    // overwrite these same items.
    for (int n = 0; n <= kLastEnergyBusItem; ++n) {
        if (db.existsEnergyBusSetting(securityKindItem(n)))
            securityKinds.insert(n, parseNumber(db.getEnergyBusSetting(securityKindItem(n))));
    }

    const int count = int(parseNumber(db.getEnergyBusSetting(QStringLiteral("device_cnt"))) & 0xFF);
    // Drops leftovers beyond the device count, and position 0 as long as it is not above the
    // count, which it never is, stays untouched.
    for (int d = 0; d <= kLastEnergyBusItem; ++d) {
        if (d > count) {
            db.removeEnergyBusSetting(deviceItem(d));
            db.removeEnergyBusSetting(securityKindItem(d));
        }
    }

    for (int d = 1; d <= count; ++d) {
        const QString old = db.getEnergyBusSetting(deviceItem(d));
        // Keeping empty parts preserves double spaces inside the text and guarantees a first word
        // even for an empty setting, which then parses as position 0.
        const QStringList words = old.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        const qulonglong position = parseNumber(words.first());
        if (position == qulonglong(d))
            continue;
        qDebug() << "correct " << old;
        QString value = QString::number(d) + QLatin1Char(' ');
        for (int i = 1; i < words.size(); ++i)
            value += words.at(i) + QLatin1Char(' ');
        db.setEnergyBusSetting(deviceItem(d), value.trimmed());
        // The kind follows its device: with device_2 stored as "5 Security", the text becomes "2
        // Security" and the kind saved from sec_5_kind goes to sec_2_kind. The range check comes
        // before the cast to int, so a huge position cannot wrap onto a valid one.
        if (words.size() > 1 && words.at(1).contains(QLatin1String("ecurity"), Qt::CaseInsensitive)
            && position <= qulonglong(kLastEnergyBusItem) && securityKinds.contains(int(position)))
            db.setEnergyBusSetting(securityKindItem(d), QString::number(securityKinds.value(int(position))));
    }

    // Runs after the renumbering, so a kind left at a position that now holds another sort of
    // device is removed.
    for (int d = 1; d <= count; ++d) {
        if (!db.getEnergyBusSetting(deviceItem(d)).contains(QLatin1String("security"), Qt::CaseInsensitive))
            db.removeEnergyBusSetting(securityKindItem(d));
    }
    return true;
}

bool ProjectConverter::doJ1939Correction()
{
    if (!mDatabase)
        return true;
    mDatabase->updatePGNMappingCounts();
    mDatabase->updatePGNDataPageNumbers();
    mDatabase->updatePGNSafetyTypes();
    return true;
}

bool ProjectConverter::doRawCANCorrection()
{
    if (!mDatabase)
        return true;
    const QList<quint8> lines = mDatabase->getNodes();
    for (quint8 line : lines)
        mDatabase->deletePGN(line, 0xEE00, ObjectDataBase::DirectionTransmit);
    return true;
}
