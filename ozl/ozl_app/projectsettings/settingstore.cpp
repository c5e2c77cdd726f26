/*
 * Passes the settings pages' reads and writes to the database, choosing for each item between the
 * element of one CAN line and the whole value. Two pointers shared by all stores switch what
 * write() does: inside record() it only collects, inside writeChanged() it drops values equal to a
 * collected set, and otherwise it goes straight to the database. The set returned by one record()
 * is the input of a later writeChanged().
 */
#include "projectsettings/settingstore.h"

#include "objectdatabase.h"
#include "perlinesettings.h"
#include "settingscatalogue.h"

namespace {

// The pages save in the GUI thread, one at a time.
SettingStore::Values* gRecording = nullptr;
const SettingStore::Values* gShown = nullptr;

} // namespace

SettingStore::Values SettingStore::record(const std::function<void()>& save)
{
    // The previous pointer is put back afterwards, so a nested call collects into its own set and
    // the outer one then goes on with its own.
    Values values;
    Values* outer = gRecording;
    gRecording = &values;
    save();
    gRecording = outer;
    return values;
}

void SettingStore::writeChanged(const Values& shown, const std::function<void()>& save)
{
    const Values* outer = gShown;
    gShown = &shown;
    save();
    gShown = outer;
}

QString SettingStore::key(const QString& item) const
{
    return isPerLineGeneralSetting(item) ? item + QLatin1Char('/') + QString::number(mLine) : item;
}

QString SettingStore::read(const QString& item) const
{
    if (!mDatabase)
        return QString();
    return isPerLineGeneralSetting(item) ? mDatabase->getGeneralSettingForLine(item, mLine)
                                                         : mDatabase->getGeneralSetting(item);
}

bool SettingStore::exists(const QString& item) const
{
    return mDatabase && mDatabase->existsGeneralSetting(item);
}

bool SettingStore::write(const QString& item, const QString& value) const
{
    if (!mDatabase)
        return false;
    // Recording is tested first, so nothing is compared or stored while it runs.
    if (gRecording) {
        gRecording->insert(key(item), value);
        return true;
    }
    // An item absent from the recorded set counts as changed.
    if (gShown) {
        const auto shown = gShown->constFind(key(item));
        if (shown != gShown->constEnd() && *shown == value)
            return true;
    }
    if (isPerLineGeneralSetting(item)) {
        // A comma list, as the cells' tooltips offer it ("2,0,1"), holds
        // the elements of all lines.
        if (value.contains(QLatin1Char(',')))
            return mDatabase->getGeneralSetting(item) == value || mDatabase->setGeneralSetting(item, value);
        // A line that already reads the value (also through the last
        // element) leaves the list as it is.
        if (mDatabase->existsGeneralSetting(item) && mDatabase->getGeneralSettingForLine(item, mLine) == value)
            return true;
        return mDatabase->setGeneralSettingForLine(item, value, mLine);
    }
    return mDatabase->setGeneralSetting(item, value);
}

bool SettingStore::isOn(const QString& item) const
{
    return SettingsCatalogue::isOn(SettingsCatalogue::Table::General, item, read(item));
}

qint64 SettingStore::number(const QString& item, bool* ok) const
{
    return SettingsCatalogue::numberOf(SettingsCatalogue::Table::General, item, read(item), ok);
}
