#include "ctext.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Characters that change the direction of the text around them.
bool isBidiControl(ushort u)
{
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString CText::comment(const QString& text)
{
    // Most texts need no change: printable ASCII without "/*", "*/" or a
    // trailing backslash is returned as it is, without a copy.
    if (!text.isEmpty() && text.back() != QLatin1Char('\\')) {
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        qsizetype i = 0;
        for (; i < text.size(); ++i) {
            const char16_t u = chars[i];
            if (u < 0x20 || u >= 0x7f)
                break;
            if (i > 0 && ((u == '*' && chars[i - 1] == '/') || (u == '/' && chars[i - 1] == '*')))
                break;
        }
        if (i == text.size())
            return text;
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\r' || u == '\n' || u == '\t' || u == 0x85 || u == 0x2028 || u == 0x2029) {
            result += QLatin1Char(' ');
            continue;
        }
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || isBidiControl(u))
            continue;
        // "*/" would end the comment, "/*" makes gcc warn about a nested one.
        if (c == QLatin1Char('*') && !result.isEmpty() && result.back() == QLatin1Char('/'))
            result += QLatin1Char(' ');
        else if (c == QLatin1Char('/') && !result.isEmpty() && result.back() == QLatin1Char('*'))
            result += QLatin1Char(' ');
        result += c;
    }
    // A trailing backslash would splice the next line into the comment's
    // line; harmless inside /* */, but keep the text on its own line.
    if (result.endsWith(QLatin1Char('\\')))
        result += QLatin1Char(' ');
    return result;
}

static bool isIdentifierChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool CText::isIdentifier(const QString& text)
{
    if (text.isEmpty())
        return false;
    const ushort first = text.at(0).unicode();
    if (first >= '0' && first <= '9')
        return false;
    for (const QChar c : text) {
        if (!isIdentifierChar(c))
            return false;
    }
    return true;
}

bool CText::isVariableReference(const QString& text, bool allowCall)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto identifierAt = [&](qsizetype& at) {
        const qsizetype start = at;
        while (at < n && isIdentifierChar(t.at(at)))
            ++at;
        return at > start && !t.at(start).isDigit();
    };
    if (i < n && (t.at(i) == QLatin1Char('&') || t.at(i) == QLatin1Char('*')))
        ++i;
    if (!identifierAt(i))
        return false;
    if (allowCall && i < n && t.at(i) == QLatin1Char('(')) {
        const qsizetype close = t.indexOf(QLatin1Char(')'), i + 1);
        if (close < 0)
            return false;
        const QString arguments = t.mid(i + 1, close - i - 1).trimmed();
        if (!arguments.isEmpty()) {
            for (const QString& argument : arguments.split(QLatin1Char(','))) {
                const QString a = argument.trimmed();
                if (!isIdentifier(a) && !isUnsignedLiteral(a))
                    return false;
            }
        }
        i = close + 1;
    }
    while (i < n) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.')) {
            ++i;
            if (!identifierAt(i))
                return false;
        } else if (c == QLatin1Char('-') && i + 1 < n && t.at(i + 1) == QLatin1Char('>')) {
            i += 2;
            if (!identifierAt(i))
                return false;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = t.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            const QString index = t.mid(i + 1, close - i - 1).trimmed();
            if (!isIdentifier(index) && !isUnsignedLiteral(index))
                return false;
            i = close + 1;
        } else {
            return false;
        }
    }
    return true;
}

QString CText::variableReference(const QString& text, bool allowCall)
{
    return isVariableReference(text, allowCall) ? text.trimmed() : QString();
}

bool CText::isIncludeName(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!isIdentifierChar(c) && u != '-' && u != '.' && u != '/' && u != '+')
            return false;
    }
    return true;
}

QStringList CText::includeNames(const QString& list, QStringList* refused)
{
    QStringList names;
    for (const QString& name : list.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (isIncludeName(name))
            names << name;
        else if (refused)
            *refused << name;
    }
    return names;
}

QString CText::identifier(const QString& text)
{
    if (isIdentifier(text))
        return text;
    if (text.isEmpty())
        return QStringLiteral("_");
    QString result;
    result.reserve(text.size() + 1);
    for (const QChar c : text)
        result += isIdentifierChar(c) ? c : QLatin1Char('_');
    const ushort first = result.at(0).unicode();
    if (first >= '0' && first <= '9')
        result.prepend(QLatin1Char('_'));
    return result;
}

QString CText::directiveText(const QString& text)
{
    auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u < 0x7F && u != '/' && u != '*' && u != '\\';
    };
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return text;
    QString result;
    result.reserve(text.size() + 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) {
            result += QLatin1Char(' ');
            continue;
        }
        if ((u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F) || isBidiControl(u))
            continue;
        if (!result.isEmpty()) {
            const char16_t previous = result.back().unicode();
            if ((previous == '/' && (u == '*' || u == '/')) || (previous == '*' && u == '/'))
                result += QLatin1Char(' ');
        }
        result += c;
    }
    // A backslash at the end would continue the directive on the next line.
    for (;;) {
        const QString::size_type end = result.size();
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        while (!result.isEmpty() && result.back() == QLatin1Char('\\'))
            result.chop(1);
        if (result.size() == end)
            break;
    }
    return result;
}

QString CText::stringLiteral(const QString& text)
{
    QString result;
    const QByteArray utf8 = text.toUtf8();
    result.reserve(utf8.size());
    for (const char ch : utf8) {
        const unsigned char b = static_cast<unsigned char>(ch);
        switch (b) {
        case '\\': result += QStringLiteral("\\\\"); break;
        case '"': result += QStringLiteral("\\\""); break;
        case '\n': result += QStringLiteral("\\n"); break;
        case '\r': result += QStringLiteral("\\r"); break;
        case '\t': result += QStringLiteral("\\t"); break;
        case '?': result += QStringLiteral("\\?"); break; // no trigraphs
        default:
            // Always three octal digits, so a digit that follows stays a
            // character of its own.
            if (b < 0x20 || b >= 0x7f)
                result += QStringLiteral("\\%1").arg(b, 3, 8, QLatin1Char('0'));
            else
                result += QLatin1Char(ch);
        }
    }
    return result;
}

bool CText::isUnsignedLiteral(const QString& text)
{
    QString t = text;
    if (t.endsWith(QLatin1Char('u')) || t.endsWith(QLatin1Char('U')))
        t.chop(1);
    if (t.isEmpty())
        return false;
    bool ok = false;
    t.toULongLong(&ok, 0);
    if (!ok)
        return false;
    // toULongLong accepts blanks and a sign; a C constant does not.
    for (const QChar c : t) {
        const ushort u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')
                || u == 'x' || u == 'X';
        if (!hex)
            return false;
    }
    return true;
}

quint64 CText::toUnsigned(const QString& text, bool* ok)
{
    bool converted = false;
    const quint64 value = text.trimmed().toULongLong(&converted, 0);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

qint64 CText::toSigned(const QString& text, bool* ok)
{
    bool converted = false;
    const qint64 value = text.trimmed().toLongLong(&converted, 0);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}
