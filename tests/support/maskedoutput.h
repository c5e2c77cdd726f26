#pragma once

// Generated text with what depends on the run masked: dates and times in
// the forms the generators write them, and the source folder.

#include "testpaths.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace MaskedOutput {

inline QByteArray masked(const QByteArray& text)
{
    static const QRegularExpression date(
        QStringLiteral("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +\\d+ "
                       "\\d\\d:\\d\\d:\\d\\d \\d{4}"));
    static const QRegularExpression isoDate(QStringLiteral("\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d(:\\d\\d)?"));
    static const QRegularExpression dayFirst(QStringLiteral("\\d\\d[ .]\\d\\d[ .]\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    static const QRegularExpression edsStamp(QStringLiteral("^((Creation|Modification)(Time|Date))=.*$"),
                                             QRegularExpression::MultilineOption);
    QString value = QString::fromUtf8(text);
    value.replace(edsStamp, QStringLiteral("\\1=<date>"));
    value.replace(date, QStringLiteral("<date>"));
    value.replace(isoDate, QStringLiteral("<date>"));
    value.replace(dayFirst, QStringLiteral("<date>"));
    value.replace(TestPaths::sourceDir(), QStringLiteral("<source>"));
    return value.toUtf8();
}

} // namespace MaskedOutput
