/*
 * Turns header names, template text and files into the strings the safety generators write. A
 * template is typically read first and then has its keys replaced by values in a single scan.
 */
#include "safetytext.h"

#include "codewriter.h"
#include "ctext.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

QString SafetyText::includeLines(const QString& value)
{
    CodeWriter lines;
    for (const QString& name : CText::includeNames(value))
        lines.print("#include <$name$>\n", { { "name", name } });
    return lines.text();
}

QString SafetyText::fillPlaceholders(const QString& text, const QHash<QString, QString>& values)
{
    // An empty key set would give an empty pattern, which matches at every position.
    if (values.isEmpty())
        return text;
    QStringList keys = values.keys();
    // Longer keys first, so that a key that begins another cannot cut it.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList escaped;
    // Escaped so that characters such as "$" in a key are matched literally.
    for (const QString& key : keys)
        escaped << QRegularExpression::escape(key);
    const QRegularExpression pattern(escaped.join(QLatin1Char('|')));

    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one unchanged; the part after the
        // last match follows behind the loop.
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += values.value(match.captured());
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

QString SafetyText::dateText()
{
    return QDateTime::currentDateTime().toString(Qt::TextDate);
}

bool SafetyText::readFile(const QString& path, QString& text)
{
    // On failure the text stays as it was.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    text += in.readAll();
    return true;
}
