/*
 * Loads one INI file in a single pass into a map of groups, each a map of keys to text, and
 * answers lookups from that map alone. A further read() drops what the previous one stored, so
 * lookups and error() describe the latest path.
 */
#include "transformerinifile.h"

#include "inireader.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

void TransformerIniFile::read(const QString& path)
{
    mGroups.clear();
    mError.clear();
    // Leaves error() empty, so a caller can tell a missing file or an empty path from one that
    // could not be read.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file;
    if (!RegularFile::open(file, path, &mError))
        return;
    const QByteArray data = file.readAll();
    // readAll() returns the bytes it got even after a failure, so the error state decides, before
    // a group is stored.
    if (file.error() != QFileDevice::NoError) {
        mError = file.errorString();
        return;
    }
    IniReader reader;
    reader.parse(data);
    for (const IniReader::Section& section : reader.sections()) {
        if (section.name.isEmpty())
            continue;
        QMap<QString, QString> keys;
        for (const IniReader::Entry& entry : section.entries) {
            const QString key = reader.key(entry);
            // A key with levels belongs to a subgroup, which is never read.
            if (!key.isEmpty() && !key.contains(QLatin1Char('/')))
                keys.insert(key, reader.valueText(entry));
        }
        if (!keys.isEmpty())
            mGroups.insert(section.name, keys);
    }
}

QList<TransformerIniFile::Entry> TransformerIniFile::entries(const QString& group) const
{
    QList<Entry> list;
    const auto found = mGroups.constFind(group);
    if (found == mGroups.constEnd())
        return list;
    for (auto it = found->constBegin(); it != found->constEnd(); ++it)
        list.append({it.key(), it.value()});
    return list;
}

QString TransformerIniFile::value(const QString& group, const QString& key, bool* found) const
{
    const auto groupAt = mGroups.constFind(group);
    const bool has = groupAt != mGroups.constEnd() && groupAt->contains(key);
    if (found)
        *found = has;
    return has ? groupAt->value(key) : QString();
}

bool TransformerIniFile::isIniReference(const QString& value)
{
    // "sub.ini" and "mini" pass, "sub.INI" does not.
    return value.endsWith(QLatin1String("ini"));
}
