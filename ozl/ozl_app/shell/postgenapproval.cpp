/*
 * Keeps one approved command per project file in the user settings. approve() stores the command's
 * hash under a key made from the project path, and isApproved() computes both again and compares,
 * so a changed program, changed arguments or a moved project counts as not approved.
 */
#include "shell/postgenapproval.h"

#include "toolsettings.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>

namespace {

QString hashOf(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString keyOf(const QString& projectPath)
{
    return QStringLiteral("PostGenApproval/") + hashOf(QFileInfo(projectPath).absoluteFilePath());
}

QString commandHash(const QString& program, const QString& arguments)
{
    // The separator cannot appear in either text, so no two commands share a hash input.
    return hashOf(program + QChar(0) + arguments);
}

}  // namespace

bool PostGenApproval::isApproved(const QString& projectPath, const QString& program, const QString& arguments)
{
    if (projectPath.isEmpty())
        return false;
    const QSettings settings = ToolSettings::settings();
    // A missing entry reads as an empty string, which never equals the 64 hex digits of a SHA-256
    // hash.
    return settings.value(keyOf(projectPath)).toString() == commandHash(program, arguments);
}

void PostGenApproval::approve(const QString& projectPath, const QString& program, const QString& arguments)
{
    if (projectPath.isEmpty())
        return;
    QSettings settings = ToolSettings::settings();
    settings.setValue(keyOf(projectPath), commandHash(program, arguments));
}
