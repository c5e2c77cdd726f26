/*
 * Looks the family up first, since QFont accepts a missing name and silently substitutes another
 * font.
 */
#include "framework/guifonts.h"

#include <QFontDatabase>

QFont GuiFonts::monospace(int pointSize)
{
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
        return QFont(QStringLiteral("Courier New"), pointSize);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(pointSize);
    return font;
}
