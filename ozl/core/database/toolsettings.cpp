/*
 * Builds the settings object from a fixed organisation and a key worked out anew at each call.
 * Without the property, application "My Tool" with version "1.2 b" gives "MyTool_1.2b".
 */
#include "toolsettings.h"

#include <QCoreApplication>
#include <QVariant>

QString ToolSettings::organization()
{
    return QStringLiteral("brisal");
}

QString ToolSettings::applicationKey()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QString key = app->property("AppNameWithVersion").toString();
        if (!key.isEmpty())
            return key;
    }
    QString key = QCoreApplication::applicationName() + QLatin1Char('_') + QCoreApplication::applicationVersion();
    key.remove(QLatin1Char(' '));
    return key;
}

QSettings ToolSettings::settings()
{
    return QSettings(organization(), applicationKey());
}
