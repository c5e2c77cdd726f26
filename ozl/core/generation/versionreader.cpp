/*
 * Remembers a path that existed when it was set and opens and parses that file anew on each
 * request for the version.
 */
#include "versionreader.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>

VersionReader::VersionReader(QObject* parent)
    : QObject(parent)
{
}

bool VersionReader::setFile(QString path)
{
    if (!QFileInfo::exists(path))
        return false;
    mFileName = path;
    return true;
}

QString VersionReader::getRequiredToolVersion()
{
    const QString unknown = QStringLiteral("0.0");
    QFile file(mFileName);
    if (mFileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return unknown;

    QDomDocument document;
    if (!document.setContent(&file))
        return unknown;

    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("required_tool_version"));
    if (elements.isEmpty())
        return unknown;
    const QDomNode child = elements.at(0).firstChild();
    // An element without content has a null first child, for which isText() is false, so it gives
    // an empty string and not "0.0".
    return child.isText() ? child.nodeValue() : QString();
}
