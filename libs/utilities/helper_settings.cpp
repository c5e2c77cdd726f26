/*
 * Prepares the data folder and the settings store at program start and carries over what earlier
 * versions or former organisation names left behind. initSettings drives it: it has the data
 * folder copied, builds the application key from name and version and publishes it as a property
 * of qApp, where the later steps read it. Settings then come from the highest stored version under
 * the present organisation or, if that step finds none to take, from a former organisation.
 * Settings are copied, not moved, so an earlier version keeps its own.
 */
#include "helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <array>

namespace {

const char* const formerOrganisations[] = {"brisl", "Brisl Systems"};

using VersionParts = std::array<quint8, 3>;

// Version after the last "_" of an application key; only three-part
// versions count. A part that is no number counts as 0 together with all
// parts after it; of each number only the lowest 8 bits count.
bool versionOfKey(const QString& key, VersionParts& version)
{
    // Without an underscore lastIndexOf gives -1 and the whole key is split. "Tool_1.2.258" gives
    // 1, 2 and 2, since 258 & 0xFF is 2.
    const QStringList parts = key.mid(key.lastIndexOf(QLatin1Char('_')) + 1).split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    version = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = parts.at(i).toUInt(&ok);
        if (!ok)
            break;
        version[i] = static_cast<quint8>(value & 0xFF);
    }
    return true;
}

// Application keys under which the settings store keeps settings of the
// organisation.
QStringList storedApplicationKeys(const QString& organisation)
{
#ifdef Q_OS_WIN
    QSettings registry(QStringLiteral("\\HKEY_CURRENT_USER\\SOFTWARE\\%1\\").arg(organisation),
                       QSettings::Registry32Format);
    return registry.childGroups();
#else
    // One file "<key>.conf" per application key in the organisation's folder.
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, organisation, QStringLiteral("probe"));
    // The probe is never written to; it only tells in which folder the organisation's files lie.
    const QDir folder = QFileInfo(probe.fileName()).absoluteDir();
    QStringList keys;
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.conf")}, QDir::Files | QDir::Hidden);
    // completeBaseName cuts off the last suffix only: "Tool_1.2.3.conf" gives "Tool_1.2.3", where
    // baseName would stop at the first dot.
    for (const QFileInfo& file : files)
        keys << file.completeBaseName();
    return keys;
#endif
}

// Deletes a key of the store that holds no settings.
void removeEmptySettings(QSettings& settings)
{
    // Call this only after allKeys() came back empty, as clear() drops whatever is there. The sync
    // writes the change out now, so that the destructor has nothing pending that could bring the
    // deleted file back.
    settings.clear();
    settings.sync();
#ifndef Q_OS_WIN
    const QString fileName = settings.fileName();
    if (QFileInfo::exists(fileName))
        QFile::remove(fileName);
#endif
}

// Overwrites equal keys in the target and leaves its other keys alone. The callers turn fallbacks
// off on the source, or allKeys() would also list organisation-wide and system-wide values.
void copyAllSettings(const QSettings& from, QSettings& to)
{
    const QStringList keys = from.allKeys();
    for (const QString& key : keys)
        to.setValue(key, from.value(key));
    to.sync();
}

// Empty without an application object or before initSettings has set the property.
QString currentApplicationKey()
{
    return qApp ? qApp->property("AppNameWithVersion").toString() : QString();
}

} // namespace

void Helper::initSettings(quint8 versionParts)
{
    if (!copyStandardPathContent())
        qDebug() << Q_FUNC_INFO << "copying not succeeded";

    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    while (parts.size() > versionParts)
        parts.removeLast();
    const QString settingsVersion = parts.join(QLatin1Char('.'));
    QString key = QCoreApplication::applicationName() + QLatin1Char('_') + settingsVersion;
    key.remove(QLatin1Char(' '));

    // Has to come before the migration below, which gets the key back through
    // currentApplicationKey.
    if (qApp) {
        qApp->setProperty("AppSettingsVersion", settingsVersion);
        qApp->setProperty("AppNameWithVersion", key);
    }

    // False means that the current key is already stored or that no older one was found;
    // convertSettings tells the two apart by looking for existing settings.
    if (!handleOldVersionSettingsToNewOne())
        convertSettings();
}

bool Helper::handleOldVersionSettingsToNewOne()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString currentKey = currentApplicationKey();
    const QStringList keys = storedApplicationKeys(organisation);
    if (keys.contains(currentKey))
        return false;

    const QString appName = QCoreApplication::applicationName();
    QString appNameNoBlanks = appName;
    appNameNoBlanks.remove(QLatin1Char(' '));

    QString taken;
    VersionParts best = {0, 0, 0};
    for (const QString& key : keys) {
        if (!key.contains(appName) && !key.contains(appNameNoBlanks))
            continue;
        VersionParts version;
        if (!versionOfKey(key, version))
            continue;
        // The arrays compare part by part as numbers, so 1.10.0 beats 1.9.5. Since the search
        // starts from 0.0.0 and needs a greater version, a key of version 0.0.0 is never taken.
        if (version > best) {
            best = version;
            taken = key;
        }
    }
    if (taken.isEmpty())
        return false;

    QSettings oldSettings(organisation, taken);
    oldSettings.setFallbacksEnabled(false);
    QSettings newSettings(organisation, currentKey);
    if (oldSettings.allKeys().isEmpty())
        removeEmptySettings(oldSettings);
    else
        copyAllSettings(oldSettings, newSettings);
    // True even if the old key was empty and nothing was copied; initSettings then skips
    // convertSettings.
    return true;
}

void Helper::convertSettings()
{
    QSettings newSettings(QCoreApplication::organizationName(), currentApplicationKey());
    newSettings.setFallbacksEnabled(false);
    // Existing settings win: nothing is taken over once the current key holds a value.
    if (!newSettings.allKeys().isEmpty())
        return;
    QSettings oldSettings(QLatin1String(formerOrganisations[0]), QCoreApplication::applicationName());
    oldSettings.setFallbacksEnabled(false);
    if (oldSettings.allKeys().isEmpty())
        removeEmptySettings(oldSettings);
    else
        copyAllSettings(oldSettings, newSettings);
}

bool Helper::copyStandardPathContent()
{
    const QString organisation = QCoreApplication::organizationName();
    const auto firstLocation = [] {
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation);
        return locations.isEmpty() ? QString() : locations.first();
    };

    const QString target = firstLocation();
    QString source;
    for (const char* former : formerOrganisations) {
        // The standard location contains the organisation name, so the name is switched for the
        // lookup. It applies to the whole process and must be set back before any return, or later
        // settings would go to the former organisation.
        QCoreApplication::setOrganizationName(QLatin1String(former));
        source = firstLocation();
        if (QFileInfo(source).isDir())
            break;
    }
    QCoreApplication::setOrganizationName(organisation);

    if (target.isEmpty())
        return false;
    // An existing target is never merged into, so the copy takes place at most once.
    if (QFileInfo::exists(target))
        return true;
    return copyDir(QDir(source), QDir(target));
}

// Copies a folder tree and stops at the first failure, leaving what was copied so far. It needs a
// fresh destination, because QFile::copy refuses to overwrite and mkdir fails for a folder that
// exists; mkpath accepts one, which lets the recursive call start on the folder just made.
bool Helper::copyDir(QDir source, QDir destination)
{
    qDebug() << source.absolutePath();
    if (!QDir().mkpath(destination.absolutePath()))
        return false;

    const QStringList files = source.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files) {
        if (!QFile::copy(source.filePath(file), destination.filePath(file)))
            return false;
    }

    bool result = true;
    // Linked folders are not followed: a link to a parent would never end.
    const QStringList folders =
        source.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& folder : folders) {
        if (!result)
            break;
        QDir subSource = source;
        QDir subDestination = destination;
        if (!subSource.cd(folder) || !subDestination.mkdir(folder) || !subDestination.cd(folder))
            result = false;
        else
            result = copyDir(subSource, subDestination);
    }
    return result;
}
