#include "dbcnameset.h"

QString DbcNameSet::identifier(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Room for a leading '_'; every character becomes one.
    QString result(text.size() + 1, Qt::Uninitialized);
    QChar* const start = result.data();
    QChar* out = start + 1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        *out++ = kept ? c : QLatin1Char('_');
    }
    if (start[1].unicode() >= '0' && start[1].unicode() <= '9') {
        start[0] = QLatin1Char('_');
        return result;
    }
    // Dropping the first character moves no other.
    result.remove(0, 1);
    return result;
}

QString DbcNameSet::take(const QString& name, QLatin1String fallbackPrefix, const QString& tag)
{
    QString base = identifier(name);
    if (base.isEmpty())
        base = identifier(fallbackPrefix + tag);
    // Entered at once: one look-up for a name that is free.
    const qsizetype taken = mTaken.size();
    mTaken.insert(base);
    if (mTaken.size() > taken)
        return base;
    const QString tagged = base + QLatin1Char('_') + tag;
    QString result = tagged;
    for (int i = 2; mTaken.contains(result); ++i)
        result = QStringLiteral("%1_%2").arg(tagged).arg(i);
    mTaken.insert(result);
    return result;
}
