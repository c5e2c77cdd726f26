#include "dbcfile.h"

#include "dbc/dbctext.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DbcFile", text);
}

// The keywords of statements that end with ";" (they may span lines).
bool isStatementKeyword(QStringView keyword)
{
    static const QLatin1String keywords[] = {
        QLatin1String("CM_"),          QLatin1String("BA_"),             QLatin1String("BA_DEF_"),
        QLatin1String("BA_DEF_DEF_"),  QLatin1String("VAL_"),            QLatin1String("VAL_TABLE_"),
        QLatin1String("SIG_VALTYPE_"), QLatin1String("SG_MUL_VAL_"),     QLatin1String("BA_DEF_REL_"),
        QLatin1String("BA_REL_"),      QLatin1String("BA_DEF_DEF_REL_"), QLatin1String("BU_SG_REL_"),
        QLatin1String("BU_EV_REL_"),   QLatin1String("BU_BO_REL_"),      QLatin1String("BO_TX_BU_"),
        QLatin1String("EV_"),          QLatin1String("ENVVAR_DATA_"),    QLatin1String("SGTYPE_"),
        QLatin1String("SGTYPE_VAL_"),  QLatin1String("BA_DEF_SGTYPE_"),  QLatin1String("BA_SGTYPE_"),
        QLatin1String("SIG_TYPE_REF_"), QLatin1String("SIG_GROUP_"),     QLatin1String("SIGTYPE_VALTYPE_"),
        QLatin1String("CAT_DEF_"),     QLatin1String("CAT_"),            QLatin1String("FILTER"),
    };
    for (const QLatin1String& word : keywords) {
        if (word.size() == keyword.size() && word == keyword)
            return true;
    }
    return false;
}

// A keyword of the format: upper-case letters, digits and "_".
bool looksLikeKeyword(QStringView word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

QStringView firstWord(QStringView trimmed)
{
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace() && trimmed.at(end) != QLatin1Char(':'))
        ++end;
    return trimmed.first(end);
}

// An unsigned 32-bit number with C prefixes; false when it is none or does
// not fit.
bool identifier(QStringView text, quint32& value)
{
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, 0);
    if (!ok || number > 0xFFFFFFFFull)
        return false;
    value = quint32(number);
    return true;
}

// The position of the ";" that ends a statement, from `from` on; -1 when the
// text has none yet. `inQuote` carries the state across calls.
qsizetype statementEnd(QStringView text, qsizetype from, bool& inQuote)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuote) {
            if (c == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                ++i;
            else if (c == QLatin1Char('"'))
                inQuote = false;
        } else if (c == QLatin1Char('"')) {
            inQuote = true;
        } else if (c == QLatin1Char(';')) {
            return i;
        }
    }
    return -1;
}

// White space as the DBC grammar has it: ASCII blank and control spaces.
bool isDbcSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The fields of a signal line, views into it.
struct SignalFields
{
    QStringView name;
    QStringView multiplexer;
    QStringView start;
    QStringView length;
    QStringView byteOrder;
    QStringView sign;
    QStringView factor;
    QStringView offset;
    QStringView minimum;
    QStringView maximum;
    QStringView unit;
};

// Reads `SG_ name [M|m<n>[M]] : start|length@order sign (factor,offset)
// [minimum|maximum] "unit" receivers` (white space optional between the
// pieces, the unit with backslash escapes kept); false when the line does
// not have that form.
bool readSignalFields(QStringView line, SignalFields& f)
{
    const qsizetype n = line.size();
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < n && isDbcSpace(line.at(at)))
            ++at;
    };
    const auto take = [&](char16_t c) {
        skipSpace();
        if (at >= n || line.at(at).unicode() != c)
            return false;
        ++at;
        return true;
    };
    // A non-empty run of characters that are neither white space nor one of `stops`.
    const auto run = [&](const char16_t (&stops)[4], QStringView& field) {
        skipSpace();
        const qsizetype begin = at;
        for (; at < n; ++at) {
            const char16_t c = line.at(at).unicode();
            if (isDbcSpace(c) || c == stops[0] || c == stops[1] || c == stops[2])
                break;
        }
        field = line.sliced(begin, at - begin);
        return at > begin;
    };
    const auto digits = [&](QStringView& field) {
        skipSpace();
        const qsizetype begin = at;
        while (at < n && isAsciiDigit(line.at(at)))
            ++at;
        field = line.sliced(begin, at - begin);
        return at > begin;
    };
    if (!line.startsWith(QLatin1String("SG_")) || n <= 3 || !isDbcSpace(line.at(3)))
        return false;
    at = 3;
    if (!run(u":::", f.name))
        return false;
    const qsizetype afterName = at;
    skipSpace();
    f.multiplexer = QStringView();
    if (at > afterName && at < n && line.at(at) != QLatin1Char(':')) {
        const qsizetype begin = at;
        if (line.at(at) == QLatin1Char('M')) {
            ++at;
        } else if (line.at(at) == QLatin1Char('m') && at + 1 < n && isAsciiDigit(line.at(at + 1))) {
            ++at;
            while (at < n && isAsciiDigit(line.at(at)))
                ++at;
            if (at < n && line.at(at) == QLatin1Char('M'))
                ++at;
        } else {
            return false;
        }
        f.multiplexer = line.sliced(begin, at - begin);
    }
    if (!take(u':') || !digits(f.start) || !take(u'|') || !digits(f.length) || !take(u'@'))
        return false;
    skipSpace();
    if (at >= n || (line.at(at) != QLatin1Char('0') && line.at(at) != QLatin1Char('1')))
        return false;
    f.byteOrder = line.sliced(at++, 1);
    skipSpace();
    if (at >= n || (line.at(at) != QLatin1Char('+') && line.at(at) != QLatin1Char('-')))
        return false;
    f.sign = line.sliced(at++, 1);
    if (!take(u'(') || !run(u",()", f.factor) || !take(u',') || !run(u",()", f.offset) || !take(u')'))
        return false;
    if (!take(u'[') || !run(u"|[]", f.minimum) || !take(u'|') || !run(u"|[]", f.maximum) || !take(u']'))
        return false;
    if (!take(u'"'))
        return false;
    const qsizetype unitBegin = at;
    while (at < n && line.at(at) != QLatin1Char('"')) {
        if (line.at(at) == QLatin1Char('\\')) {
            if (at + 1 >= n)
                return false;
            ++at;
        }
        ++at;
    }
    if (at >= n)
        return false;
    f.unit = line.sliced(unitBegin, at - unitBegin);
    return true;
}

} // namespace

QString DBCSignal::attribute(const QString& attributeName) const
{
    for (auto it = attributes.crbegin(); it != attributes.crend(); ++it) {
        if (it->first == attributeName)
            return it->second;
    }
    return QString();
}

bool DbcFile::read(const QString& path)
{
    mError.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        mError = tr("Cannot open %1.").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.left(4096).contains('\0')) {
        mError = tr("%1 is not a DBC text file.").arg(path);
        return false;
    }
    parse(DbcText::decode(bytes));
    return true;
}

const DbcFile::Message* DbcFile::message(quint32 id) const
{
    const auto it = mMessageAt.constFind(id);
    return it == mMessageAt.constEnd() ? nullptr : &mMessages.at(*it);
}

QString DbcFile::messageAttribute(const Message& msg, const QString& name) const
{
    const auto own = msg.attributes.constFind(name);
    if (own != msg.attributes.constEnd())
        return *own;
    const auto definition = mDefinitions.constFind(name);
    if (definition == mDefinitions.constEnd() || !definition->hasDefault)
        return QString();
    if (definition->isEnum) {
        // The default of an enumeration names its value; the attributes
        // give the index.
        const qsizetype at = definition->enumValues.indexOf(definition->defaultValue);
        return at >= 0 ? QString::number(at) : definition->defaultValue;
    }
    return definition->defaultValue;
}

void DbcFile::problem(int lineNumber, const QString& text)
{
    mProblems << tr("Line %1: %2").arg(lineNumber).arg(text);
}

void DbcFile::parse(const QString& text)
{
    mMessages.clear();
    mMessageAt.clear();
    mDefinitions.clear();
    mProblems.clear();
    mRefusedIds.clear();
    mAttributeName.clear();
    mCurrent = -1;

    // A statement that spans lines is gathered in `pending`; one that ends
    // on its own line is read where it stands.
    QString pending;
    int pendingLine = 0;
    qsizetype scanned = 0;
    bool inQuote = false;
    bool inNamespaces = false;
    // What follows a statement that ended in `pending`.
    QString rest;

    const QStringView all(text);
    int lineNumber = 0;
    for (qsizetype from = 0; from <= all.size();) {
        qsizetype to = all.indexOf(QLatin1Char('\n'), from);
        if (to < 0)
            to = all.size();
        QStringView line = all.sliced(from, to - from);
        from = to + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        ++lineNumber;
        if (!pending.isEmpty()) {
            pending += QLatin1Char('\n');
            pending += line;
            const qsizetype end = statementEnd(pending, scanned, inQuote);
            if (end < 0) {
                scanned = pending.size();
                continue;
            }
            parseStatement(tokens(QStringView(pending).first(end)), pendingLine);
            rest = pending.mid(end + 1);
            pending.clear();
            scanned = 0;
            inQuote = false;
            line = rest;
        }
        // A line may hold more than one statement.
        for (;;) {
            const QStringView trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                break;
            const QStringView keyword = firstWord(trimmed);
            if (keyword == QLatin1String("NS_")) {
                inNamespaces = true;
                break;
            }
            if (inNamespaces && keyword == trimmed)
                break; // an entry of the "NS_" list
            inNamespaces = false;
            if (keyword == QLatin1String("BO_")) {
                parseMessage(trimmed, lineNumber);
                break;
            }
            if (keyword == QLatin1String("SG_")) {
                parseSignal(trimmed, lineNumber);
                break;
            }
            if (isStatementKeyword(keyword)) {
                const qsizetype end = statementEnd(trimmed, 0, inQuote);
                if (end < 0) {
                    pending = trimmed.toString();
                    pendingLine = lineNumber;
                    scanned = pending.size();
                    break;
                }
                inQuote = false;
                parseStatement(tokens(trimmed.first(end)), lineNumber);
                line = trimmed.sliced(end + 1);
                continue;
            }
            if (!looksLikeKeyword(keyword))
                problem(lineNumber, tr("not understood: %1").arg(trimmed.left(80).toString()));
            break;
        }
    }
    if (!pending.isEmpty()) {
        problem(pendingLine, tr("the statement is not closed by \";\"; it was read up to the end of the file"));
        parseStatement(tokens(pending), pendingLine);
        pending.clear();
    }
}

void DbcFile::parseMessage(QStringView line, int lineNumber)
{
    static const QRegularExpression form(QStringLiteral("^BO_\\s+(\\S+)\\s+([^\\s:]+)\\s*:\\s*(\\S*)"));
    const QRegularExpressionMatch match = form.match(line);
    quint32 id = 0;
    if (!match.hasMatch()) {
        problem(lineNumber, tr("message line not understood; the message and its signals are not imported"));
        mCurrent = -2;
        return;
    }
    const QString name = match.captured(2);
    if (!identifier(match.capturedView(1), id)) {
        problem(lineNumber, tr("the identifier %1 of message \"%2\" is no number of 32 bits; the message and its "
                               "signals are not imported")
                                .arg(match.captured(1), name));
        mCurrent = -2;
        mRefusedIds.insert(match.captured(1));
        return;
    }
    bool dlcOk = false;
    const uint dlc = match.capturedView(3).toUInt(&dlcOk, 10);
    const auto existing = mMessageAt.constFind(id);
    if (existing != mMessageAt.constEnd()) {
        // The signals of a repeated identifier join the first message.
        mCurrent = *existing;
        problem(lineNumber, tr("message \"%1\" repeats the identifier of message \"%2\"; its signals join that message")
                                .arg(name, mMessages.at(mCurrent).name));
        return;
    }
    Message message;
    message.id = id;
    message.name = name;
    message.dlc = dlcOk ? int(qMin<uint>(dlc, 0xFFFF)) : -1;
    message.line = lineNumber;
    mCurrent = mMessages.size();
    mMessageAt.insert(id, mCurrent);
    mMessages.append(std::move(message));
}

void DbcFile::parseSignal(QStringView line, int lineNumber)
{
    if (mCurrent == -2)
        return; // a signal of a refused message, named with it
    SignalFields f;
    const bool matched = readSignalFields(line, f);
    const QString name = matched ? f.name.toString() : firstWord(line.mid(3).trimmed()).toString();
    if (mCurrent < 0) {
        problem(lineNumber, tr("signal \"%1\" belongs to no message; it is not imported").arg(name));
        return;
    }
    Message& message = mMessages[mCurrent];
    if (!matched) {
        message.refused << tr("%1 (signal line not understood, line %2)").arg(name).arg(lineNumber);
        return;
    }
    bool startOk = false;
    bool lengthOk = false;
    const qulonglong start = f.start.toULongLong(&startOk, 10);
    const qulonglong length = f.length.toULongLong(&lengthOk, 10);
    if (!startOk || !lengthOk || start > 0xFFFF || length > 0xFFFF || start + length > 0xFFFF) {
        message.refused << tr("%1 (bit position %2 or length %3 beyond 16 bits)")
                               .arg(name, f.start.toString(), f.length.toString());
        return;
    }
    if (length == 0) {
        message.refused << tr("%1 (length 0)").arg(name);
        return;
    }
    DBCSignal signal;
    signal.name = name;
    signal.multiplexer = f.multiplexer.toString();
    signal.startBit = quint32(start);
    signal.bitLength = quint16(length);
    signal.bigEndian = f.byteOrder == QLatin1String("0");
    signal.isSigned = f.sign == QLatin1String("-");
    signal.factor = f.factor.toString();
    signal.offset = f.offset.toString();
    signal.minimum = f.minimum.toString();
    signal.maximum = f.maximum.toString();
    signal.unit = f.unit.toString();
    signal.line = lineNumber;
    // A later definition of the same name (and multiplexer value) replaces
    // the earlier one.
    for (DBCSignal& known : message.signalList) {
        if (known.name == signal.name && known.multiplexer == signal.multiplexer) {
            known = signal;
            return;
        }
    }
    message.signalList.append(std::move(signal));
}

DbcFile::Tokens DbcFile::tokens(QStringView statement)
{
    Tokens result;
    result.reserve(8);
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n) {
        const QChar c = statement.at(i);
        if (c.isSpace() || c == QLatin1Char(',')) {
            ++i;
            continue;
        }
        Token token;
        if (c == QLatin1Char('"')) {
            token.quoted = true;
            ++i;
            // A text without escapes is a view; one with them is copied a
            // piece at a time between them.
            const qsizetype begin = i;
            qsizetype piece = i;
            bool escaped = false;
            while (i < n && statement.at(i) != QLatin1Char('"')) {
                if (statement.at(i) == QLatin1Char('\\') && i + 1 < n
                    && (statement.at(i + 1) == QLatin1Char('"') || statement.at(i + 1) == QLatin1Char('\\'))) {
                    if (!escaped)
                        token.unescaped = QStringLiteral("");
                    escaped = true;
                    if (i > piece)
                        token.unescaped += statement.sliced(piece, i - piece);
                    ++i;
                    piece = i;
                }
                ++i;
            }
            if (escaped && i > piece)
                token.unescaped += statement.sliced(piece, qMin(i, n) - piece);
            token.raw = statement.sliced(begin, qMin(i, n) - begin);
            ++i;
        } else if (c == QLatin1Char(':')) {
            token.raw = statement.sliced(i, 1);
            ++i;
        } else {
            const qsizetype begin = i;
            while (i < n && !statement.at(i).isSpace() && statement.at(i) != QLatin1Char('"')
                   && statement.at(i) != QLatin1Char(',') && statement.at(i) != QLatin1Char(':'))
                ++i;
            token.raw = statement.sliced(begin, i - begin);
        }
        result.append(std::move(token));
    }
    return result;
}

DbcFile::Message* DbcFile::messageOf(QStringView idText, int lineNumber, const char* what)
{
    // What belongs to a refused message is named with it.
    if (!mRefusedIds.isEmpty() && mRefusedIds.contains(idText.toString()))
        return nullptr;
    quint32 id = 0;
    if (identifier(idText, id)) {
        const auto it = mMessageAt.constFind(id);
        if (it != mMessageAt.constEnd())
            return &mMessages[*it];
    }
    problem(lineNumber, tr("%1 for message %2, which the file does not define").arg(tr(what), idText.toString()));
    return nullptr;
}

DBCSignal* DbcFile::signalOf(Message* message, QStringView name)
{
    for (DBCSignal& signal : message->signalList) {
        if (signal.name == name)
            return &signal;
    }
    return nullptr;
}

void DbcFile::parseStatement(const Tokens& tokens, int lineNumber)
{
    if (tokens.isEmpty())
        return;
    const QStringView keyword = tokens.first().text();
    if (keyword == QLatin1String("CM_"))
        parseComment(tokens, lineNumber);
    else if (keyword == QLatin1String("BA_"))
        parseAttribute(tokens, lineNumber);
    else if (keyword == QLatin1String("BA_DEF_"))
        parseDefinition(tokens, lineNumber);
    else if (keyword == QLatin1String("BA_DEF_DEF_"))
        parseDefault(tokens, lineNumber);
    else if (keyword == QLatin1String("VAL_"))
        parseValueTable(tokens, lineNumber);
    else if (keyword == QLatin1String("SIG_VALTYPE_"))
        parseValueType(tokens, lineNumber);
}

void DbcFile::parseComment(const Tokens& t, int lineNumber)
{
    // CM_ BO_ <id> "text"; CM_ SG_ <id> <signal> "text"; other owners are not kept.
    if (t.size() >= 4 && t.at(1).text() == QLatin1String("BO_") && t.at(3).quoted) {
        if (Message* message = messageOf(t.at(2).text(), lineNumber, "comment"))
            message->comment = t.at(3).string();
    } else if (t.size() >= 5 && t.at(1).text() == QLatin1String("SG_") && t.at(4).quoted) {
        if (Message* message = messageOf(t.at(2).text(), lineNumber, "signal comment")) {
            if (DBCSignal* signal = signalOf(message, t.at(3).text()))
                signal->comment = t.at(4).string();
        }
    }
}

void DbcFile::parseAttribute(const Tokens& t, int lineNumber)
{
    // BA_ "name" BO_ <id> value; BA_ "name" SG_ <id> <signal> value; others are not kept.
    if (t.size() < 3 || !t.at(1).quoted)
        return;
    const QStringView owner = t.at(2).text();
    // Files give the values of one attribute one after another.
    if (mAttributeName.isNull() || t.at(1).text() != mAttributeName)
        mAttributeName = t.at(1).string();
    if (owner == QLatin1String("BO_") && t.size() >= 5) {
        if (Message* message = messageOf(t.at(3).text(), lineNumber, "attribute"))
            message->attributes.insert(mAttributeName, t.at(4).string());
    } else if (owner == QLatin1String("SG_") && t.size() >= 6) {
        if (Message* message = messageOf(t.at(3).text(), lineNumber, "signal attribute")) {
            if (DBCSignal* signal = signalOf(message, t.at(4).text()))
                signal->attributes.append({mAttributeName, t.at(5).string()});
        }
    }
}

void DbcFile::parseDefinition(const Tokens& t, int)
{
    // BA_DEF_ [BU_|BO_|SG_|EV_] "name" TYPE ...;
    qsizetype at = 1;
    if (at < t.size() && !t.at(at).quoted)
        ++at;
    if (at + 1 >= t.size() || !t.at(at).quoted)
        return;
    Definition& definition = mDefinitions[t.at(at).string()];
    definition.isEnum = t.at(at + 1).text() == QLatin1String("ENUM");
    definition.enumValues.clear();
    if (definition.isEnum) {
        for (qsizetype i = at + 2; i < t.size(); ++i)
            definition.enumValues << t.at(i).string();
    }
}

void DbcFile::parseDefault(const Tokens& t, int)
{
    // BA_DEF_DEF_ "name" value;
    if (t.size() < 3 || !t.at(1).quoted)
        return;
    Definition& definition = mDefinitions[t.at(1).string()];
    definition.defaultValue = t.at(2).string();
    definition.hasDefault = true;
}

void DbcFile::parseValueTable(const Tokens& t, int lineNumber)
{
    // VAL_ <id> <signal> <value> "text" ...; (a value table of an
    // environment variable has no identifier)
    quint32 id = 0;
    if (t.size() < 3 || !identifier(t.at(1).text(), id))
        return;
    if (Message* message = messageOf(t.at(1).text(), lineNumber, "value table")) {
        if (DBCSignal* signal = signalOf(message, t.at(2).text()))
            signal->hasValueTable = true;
    }
}

void DbcFile::parseValueType(const Tokens& t, int lineNumber)
{
    // SIG_VALTYPE_ <id> <signal> : <type>;
    if (t.size() < 5 || t.at(3).text() != QLatin1String(":"))
        return;
    if (Message* message = messageOf(t.at(1).text(), lineNumber, "value type")) {
        if (DBCSignal* signal = signalOf(message, t.at(2).text()))
            signal->valueType = t.at(4).text().toInt();
    }
}
