/*
 * Feeds the setting lines of a text file one at a time into the project database and stops at the
 * first one it refuses. setFile() has to accept a path first, because applying fails while no path
 * is held. Settings made before the refused line are not undone here; that line is kept for
 * getErrorString().
 */
#include "databasemodifier.h"

#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

DatabaseModifier::DatabaseModifier(ObjectDataBase* database)
    : QObject(nullptr)
    , mDatabase(database)
{
}

bool DatabaseModifier::setFile(QString path)
{
    // A refused path leaves the one accepted earlier in place.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable() || info.size() <= 10)
        return false;
    mFile = path;
    return true;
}

bool DatabaseModifier::applyModifierFile()
{
    if (mDatabase)
        mDatabase->setBlocked(false);
    qDebug() << "Applying " << mFile;
    if (!mDatabase)
        return false;
    QFile file(mFile);
    if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    // Stays false when no line names a known section, so a file of comments alone counts as not
    // applied.
    bool result = false;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        qDebug() << line;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() != 3)
            continue;
        const QString& section = parts.at(0);
        if (section == QLatin1String("GeneralSettings"))
            result = mDatabase->setGeneralSetting(parts.at(1), parts.at(2));
        else if (section == QLatin1String("J1939Settings"))
            result = mDatabase->setJ1939Setting(parts.at(1), parts.at(2));
        else
            continue;
        if (!result) {
            mErrorLine = line;
            break;
        }
    }
    return result;
}

QString DatabaseModifier::getErrorString() const
{
    return mErrorLine;
}
