#include "dbcnameset.h"

QString DbcNameSet::identifier(const QString& text)
{
    QString result;
    result.reserve(text.size() + 1);
    for (const QChar c : text) {
        const bool ascii = c.unicode() < 0x80;
        result += ascii && (c.isLetterOrNumber() || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    }
    if (!result.isEmpty() && result.at(0).isDigit())
        result.prepend(QLatin1Char('_'));
    return result;
}

QString DbcNameSet::take(const QString& name, const QString& fallback, const QString& tag)
{
    QString base = identifier(name);
    if (base.isEmpty())
        base = identifier(fallback);
    QString result = base;
    if (mTaken.contains(result)) {
        const QString tagged = base + QLatin1Char('_') + tag;
        result = tagged;
        for (int i = 2; mTaken.contains(result); ++i)
            result = QStringLiteral("%1_%2").arg(tagged).arg(i);
    }
    mTaken.insert(result);
    return result;
}
