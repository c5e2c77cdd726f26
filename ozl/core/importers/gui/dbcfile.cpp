/*
 * Reads the text of a DBC file into messages with their signals, comments and attributes, and
 * collects problems with their line numbers. read() loads and decodes the file, and parse() walks
 * it by lines: BO_ and SG_ lines go straight to parseMessage() and parseSignal(), while statements
 * ending with ";" are gathered until complete, cut into tokens and passed to parseStatement().
 * mCurrent links a signal line to the message line before it, so line order matters. Comments,
 * attributes and value statements look up their target by identifier and name, so it must be
 * defined above them.
 */
#include "dbcfile.h"

#include "dbc/dbctext.h"
#include "importnumbers.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QtAlgorithms>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Stands in for a member tr() with the fixed context "DbcFile". messageOf() also sends its `what`
// noun through it, so that the noun is translated before it is put into the sentence.
QString tr(const char* text)
{
    return QCoreApplication::translate("DbcFile", text);
}

// The first position from `from` on that holds `a` or `b`; -1 when none
// does. The texts are scanned eight characters at a time where SSE2 is.
qsizetype findEither(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(short(a));
    const __m128i wantB = _mm_set1_epi16(short(b));
    // Runs only while eight whole characters are left, so the load never reads past the end of the
    // text; the load itself needs no alignment.
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // The mask has two bits for each 16-bit character, hence the halving below: a first match
        // in character 3 sets bits 6 and 7, and 6 trailing zeros / 2 = 3.
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)));
        if (hits != 0)
            return i + qsizetype(qCountTrailingZeroBits(uint(hits)) / 2);
    }
#endif
    // Takes the last characters, fewer than eight after the SSE2 loop, or the whole text without
    // SSE2. A `from` at or past the end falls through to -1.
    for (; i < n; ++i) {
        if (data[i] == a || data[i] == b)
            return i;
    }
    return -1;
}

// Whether `text` is `word` (ASCII), compared in place.
template <qsizetype N>
bool dbcWordIs(QStringView text, const char (&word)[N])
{
    // N counts the terminating zero of the literal: "CM_" has N = 4 and matches texts of 3
    // characters.
    if (text.size() != N - 1)
        return false;
    const char16_t* at = text.utf16();
    for (qsizetype i = 0; i < N - 1; ++i) {
        if (at[i] != char16_t(uchar(word[i])))
            return false;
    }
    return true;
}

// The keywords of statements that end with ";" (they may span lines).
bool isStatementKeyword(QStringView keyword)
{
    // parseStatement() evaluates just a few of these. The others are listed so that their text is
    // consumed up to the ";", even over several lines, instead of its later lines being read as
    // lines of their own.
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
    // The two of every other line first.
    if (dbcWordIs(keyword, "CM_") || dbcWordIs(keyword, "BA_"))
        return true;
    for (const QLatin1String& word : keywords) {
        if (word.size() == keyword.size() && word == keyword)
            return true;
    }
    return false;
}

// A keyword of the format: upper-case letters, digits and "_".
bool looksLikeKeyword(QStringView word)
{
    // A line that starts with ":" has an empty first word; it counts as no keyword, so parse()
    // reports the line.
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Stops at ":" as well as at white space, so "BU_:" and "BU_ :" both give "BU_". The text must be
// trimmed already, otherwise the result is empty.
QStringView firstWord(QStringView trimmed)
{
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace() && trimmed.at(end) != QLatin1Char(':'))
        ++end;
    return trimmed.first(end);
}

// QChar::isDigit() would also accept the decimal digits of other scripts; the grammar takes 0 to 9
// only.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// An unsigned 32-bit number with C prefixes; false when it is none or does
// not fit.
bool identifier(QStringView text, quint32& value)
{
    quint64 plain = 0;
    if (ImportNumbers::plainDigits(text, false, plain)) {
        if (plain > 0xFFFFFFFFull)
            return false;
        value = quint32(plain);
        return true;
    }
    bool ok = false;
    // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. The 64-bit result
    // allows the range check below to refuse 4294967296 instead of cutting it to 0.
    const qulonglong number = text.toULongLong(&ok, 0);
    if (!ok || number > 0xFFFFFFFFull)
        return false;
    value = quint32(number);
    return true;
}

// A decimal number as QStringView::toULongLong(ok, 10) reads it.
qulonglong decimalNumber(QStringView text, bool* ok)
{
    quint64 plain = 0;
    if (ImportNumbers::plainDigits(text, true, plain)) {
        *ok = true;
        return plain;
    }
    return text.toULongLong(ok, 10);
}

// The position of the ";" that ends a statement, from `from` on; -1 when the
// text has none yet. `inQuote` carries the state across calls. In a quoted
// text a '"' right after a backslash (looked at from `from` on) is part of it.
qsizetype statementEnd(QStringView text, qsizetype from, bool& inQuote)
{
    // When -1 is returned, `inQuote` holds the state at the end of the text, so the caller can
    // append more and go on from the old size. Whenever a position is returned, `inQuote` is
    // false.
    qsizetype i = from;
    for (;;) {
        if (inQuote) {
            const qsizetype quote = findEither(text, i, u'"', u'"');
            if (quote < 0)
                return -1;
            if (quote - 1 >= i && text.at(quote - 1) == QLatin1Char('\\')) {
                i = quote + 1;
                continue;
            }
            inQuote = false;
            i = quote + 1;
            continue;
        }
        // Outside a quoted text the nearer of ";" and the quotation mark decides, which keeps a
        // ";" inside a text from ending the statement. In `CM_ "a;b";` the mark at 4 opens the
        // text, the one at 8 closes it, and the ";" at 9 is returned.
        const qsizetype next = findEither(text, i, u';', u'"');
        if (next >= 0 && text.at(next) == QLatin1Char('"')) {
            inQuote = true;
            i = next + 1;
            continue;
        }
        return next;
    }
}

// White space as the DBC grammar has it: ASCII blank and control spaces.
bool isDbcSpace(QChar c)
{
    // Narrower than QChar::isSpace(): a no-break space, for example, does not separate fields here
    // but stays part of the run it stands in.
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// The fields of a signal line, views into it.
struct SignalFields
{
    // The views are valid only as long as the line they were cut from; parseSignal() copies what
    // it keeps.
    QStringView name;
    // Null without an indicator, otherwise "M", "m<n>" or "m<n>M", as written.
    QStringView multiplexer;
    QStringView start;
    QStringView length;
    QStringView byteOrder;
    QStringView sign;
    QStringView factor;
    QStringView offset;
    QStringView minimum;
    QStringView maximum;
    // The text between the quotation marks, without them and with its backslashes.
    QStringView unit;
};

// Reads `SG_ name [M|m<n>[M]] : start|length@order sign (factor,offset)
// [minimum|maximum] "unit" receivers` (white space optional between the
// pieces, the unit with backslash escapes kept); false when the line does
// not have that form.
bool readSignalFields(QStringView line, SignalFields& f)
{
    // One cursor, `at`, moves through the line, and each piece has to follow where the previous
    // one ended. When the result is false, `f` may be partly filled and must not be used.
    const qsizetype n = line.size();
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < n && isDbcSpace(line.at(at)))
            ++at;
    };
    // Skips the white space even if the character is not found; that does no harm, as each failed
    // call makes the whole line fail.
    const auto take = [&](char16_t c) {
        skipSpace();
        if (at >= n || line.at(at).unicode() != c)
            return false;
        ++at;
        return true;
    };
    // A non-empty run of characters that are neither white space nor one of `stops`.
    const auto run = [&](const char16_t (&stops)[4], QStringView& field) {
        // `stops` is a literal of three characters plus its terminating zero, which is why a
        // single stop character is written three times, as in u":::".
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
    // White space is required after "SG_", so that longer keywords beginning with the same letters
    // are not taken for a signal.
    if (!line.startsWith(QLatin1String("SG_")) || n <= 3 || !isDbcSpace(line.at(3)))
        return false;
    at = 3;
    if (!run(u":::", f.name))
        return false;
    // The name ends at white space, at ":" or at the end of the line. Only if white space was
    // skipped after it can an indicator follow; in "Speed:" the cursor has not moved and the
    // multiplexer stays null.
    const qsizetype afterName = at;
    skipSpace();
    f.multiplexer = QStringView();
    if (at > afterName && at < n && line.at(at) != QLatin1Char(':')) {
        const qsizetype begin = at;
        if (line.at(at) == QLatin1Char('M')) {
            ++at;
        } else if (line.at(at) == QLatin1Char('m') && at + 1 < n && isAsciiDigit(line.at(at + 1))) {
            // At least one digit must follow the "m", so a lone "m" is refused. "m3" and "m3M" are
            // both taken whole, the second through the optional "M" after the digits.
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
    // In `SG_ S1 : 8|16@1+ (0.1,0) [0|100] "km/h" X` this gives start "8" and length "16"; the
    // code below takes byte order "1", sign "+", factor "0.1", offset "0", the range "0" to "100"
    // and the unit "km/h".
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
    // Factor, offset and range are cut out as text up to the next delimiter; whether they are
    // numbers is not checked here.
    if (!take(u'(') || !run(u",()", f.factor) || !take(u',') || !run(u",()", f.offset) || !take(u')'))
        return false;
    if (!take(u'[') || !run(u"|[]", f.minimum) || !take(u'|') || !run(u"|[]", f.maximum) || !take(u']'))
        return false;
    if (!take(u'"'))
        return false;
    const qsizetype unitBegin = at;
    // A backslash takes the character after it along, so an escaped quotation mark does not end
    // the unit. A line that ends before the closing mark is refused; what follows that mark is not
    // looked at.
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

// The last value `attributes` gives to `name`; null when none.
const QString* lastValue(const QList<QPair<QString, QString>>& attributes, const QString& name)
{
    // Attributes are appended in file order, so searching from the back lets the latest statement
    // win. The pointer refers into the list and is lost when the list changes.
    for (auto it = attributes.crbegin(); it != attributes.crend(); ++it) {
        if (it->first == name)
            return &it->second;
    }
    return nullptr;
}

} // namespace

// Gives a null string when the signal has no such attribute. Unlike DbcFile::messageAttribute(),
// it does not fall back to the default of the definition.
QString DBCSignal::attribute(const QString& attributeName) const
{
    const QString* value = lastValue(attributes, attributeName);
    return value ? *value : QString();
}

// Returns false only if the file cannot be opened or does not look like text; lines that are not
// understood end up in mProblems and still give true. On false, parse() has not run, so the
// messages of an earlier read are still there.
bool DbcFile::read(const QString& path)
{
    mError.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        mError = tr("Cannot open %1.").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A zero byte near the start is taken as the mark of a binary file. UTF-16 text with Latin
    // letters contains such bytes too and is refused as well.
    if (bytes.left(4096).contains('\0')) {
        mError = tr("%1 is not a DBC text file.").arg(path);
        return false;
    }
    parse(DbcText::decode(bytes));
    return true;
}

// Returns null for an unknown identifier. The pointer leads into mMessages and does not outlive
// the next parse().
const DbcFile::Message* DbcFile::message(quint32 id) const
{
    const auto it = mMessageAt.constFind(id);
    return it == mMessageAt.constEnd() ? nullptr : &mMessages.at(*it);
}

// The message's own value comes first, then the default of the definition, then a null string if
// there is neither.
QString DbcFile::messageAttribute(const Message& msg, const QString& name) const
{
    if (const QString* own = lastValue(msg.attributes, name))
        return *own;
    const auto definition = mDefinitions.constFind(name);
    if (definition == mDefinitions.constEnd() || !definition->hasDefault)
        return QString();
    if (definition->isEnum) {
        // The default of an enumeration names its value; the attributes
        // give the index.
        const qsizetype at = definition->enumValues.indexOf(definition->defaultValue);
        // With the values "Cyclic" and "Event", a default of "Event" gives "1", in the same form
        // as a value set by a BA_ statement that uses the index. A default that is not in the list
        // is returned as its text.
        return at >= 0 ? QString::number(at) : definition->defaultValue;
    }
    return definition->defaultValue;
}

void DbcFile::problem(int lineNumber, const QString& text)
{
    // The text is inserted last, so a percent sign followed by a digit in a quoted file line is
    // not taken for a placeholder.
    mProblems << tr("Line %1: %2").arg(lineNumber).arg(text);
}

void DbcFile::parse(const QString& text)
{
    // All state of a previous parse has to go, including the lookup hints: they are positions in
    // the old lists and would point at wrong or absent entries.
    mMessages.clear();
    mMessageAt.clear();
    mDefinitions.clear();
    mProblems.clear();
    mRefusedIds.clear();
    mAttributeName.clear();
    // Zero or more is the position in mMessages that signal lines belong to, -1 means no message
    // line yet, and -2 means the last message line was refused.
    mCurrent = -1;
    mLastLookedUp = -1;
    mHintMessage = -1;
    mHintSignal = -1;
    mRepeatedNames.clear();
    for (QString& last : mLastFields)
        last = QString();

    // A statement that spans lines is gathered in `pending`; one that ends
    // on its own line is read where it stands.
    QString pending;
    // The line on which the gathered statement began; problems are reported there and not at the
    // line with the ";".
    int pendingLine = 0;
    // How much of `pending` has been searched for the ";". Together with `inQuote` it lets each
    // added line be searched alone instead of the whole text again.
    qsizetype scanned = 0;
    bool inQuote = false;
    bool inNamespaces = false;
    // What follows a statement that ended in `pending`.
    QString rest;

    const QStringView all(text);
    int lineNumber = 0;
    // The bound includes the size itself, so an empty text or one ending with a line break gives a
    // last, empty line. After that line `from` is size + 1 and the loop ends.
    for (qsizetype from = 0; from <= all.size();) {
        qsizetype to = findEither(all, from, u'\n', u'\n');
        if (to < 0)
            to = all.size();
        QStringView line = all.sliced(from, to - from);
        from = to + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        ++lineNumber;
        if (!pending.isEmpty()) {
            // The line break is put back, so a quoted text keeps its lines. With `CM_ BO_ 5 "a`
            // gathered, `scanned` is 12 and `inQuote` true; adding `b";` puts the closing mark at
            // 14 and the ";" at 15, and the comment becomes "a", a line break, "b".
            pending += QLatin1Char('\n');
            pending += line;
            const qsizetype end = statementEnd(pending, scanned, inQuote);
            if (end < 0) {
                scanned = pending.size();
                continue;
            }
            // The tokens are views into `pending`, so it may be cleared only after the statement
            // has been parsed.
            parseStatement(tokens(QStringView(pending).first(end)), pendingLine);
            // `line` becomes a view into this copy, so the string is declared outside the loop and
            // stays unchanged while the line is being read.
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
            if (dbcWordIs(keyword, "NS_")) {
                inNamespaces = true;
                break;
            }
            // Entries of the list are keywords such as "CM_" alone on a line. Read as statements,
            // they would start gathering text and swallow the lines after them up to some ";". The
            // first line with more than one word, or with a ":", ends the list.
            if (inNamespaces && keyword == trimmed)
                break; // an entry of the "NS_" list
            inNamespaces = false;
            if (dbcWordIs(keyword, "BO_")) {
                parseMessage(trimmed, lineNumber);
                break;
            }
            if (dbcWordIs(keyword, "SG_")) {
                parseSignal(trimmed, lineNumber);
                break;
            }
            if (isStatementKeyword(keyword)) {
                const qsizetype end = statementEnd(trimmed, 0, inQuote);
                if (end < 0) {
                    // Copied, because the following lines are appended to it. The scan above has
                    // already reached the end of this text, so the next one starts at its size.
                    pending = trimmed.toString();
                    pendingLine = lineNumber;
                    scanned = pending.size();
                    break;
                }
                inQuote = false;
                parseStatement(tokens(trimmed.first(end)), lineNumber);
                // Goes on with what follows the ";". If nothing does, the view is empty and the
                // next pass leaves the loop.
                line = trimmed.sliced(end + 1);
                continue;
            }
            // Keywords without special handling, such as "VERSION" or "BU_", are passed over
            // silently; only lines that do not begin like a keyword are reported.
            if (!looksLikeKeyword(keyword))
                problem(lineNumber, tr("not understood: %1").arg(trimmed.left(80).toString()));
            break;
        }
    }
    if (!pending.isEmpty()) {
        // The statement is still evaluated, with whatever tokens it has; tokens() lets an unclosed
        // text run to the end.
        problem(pendingLine, tr("the statement is not closed by \";\"; it was read up to the end of the file"));
        parseStatement(tokens(pending), pendingLine);
        pending.clear();
    }
}

void DbcFile::parseMessage(QStringView line, int lineNumber)
{
    // BO_ <id> <name> : <dlc> ...: the identifier and the name are runs
    // without white space (the name also without ":"), the DLC field may
    // be empty.
    const qsizetype n = line.size();
    // Starts behind "BO_"; parse() calls this method only for lines with that first word, so the
    // position is inside the line or at its end.
    qsizetype at = 3;
    const auto skipSpace = [&] {
        const qsizetype begin = at;
        while (at < n && isDbcSpace(line.at(at)))
            ++at;
        return at > begin;
    };
    const auto run = [&](bool colonEnds) {
        const qsizetype begin = at;
        while (at < n && !isDbcSpace(line.at(at)) && !(colonEnds && line.at(at) == QLatin1Char(':')))
            ++at;
        return line.sliced(begin, at - begin);
    };
    QStringView idText;
    QStringView nameText;
    QStringView dlcText;
    // Each step runs only if the one before it matched, so the three texts are filled from left to
    // right and a failure leaves the later ones null.
    bool matched = line.startsWith(QLatin1String("BO_")) && skipSpace();
    if (matched) {
        idText = run(false);
        matched = !idText.isEmpty() && skipSpace();
    }
    if (matched) {
        // The name ends at ":" too, so "Name:" and "Name :" read alike.
        nameText = run(true);
        skipSpace();
        matched = !nameText.isEmpty() && at < n && line.at(at) == QLatin1Char(':');
    }
    if (matched) {
        ++at;
        skipSpace();
        dlcText = run(false);
    }
    quint32 id = 0;
    if (!matched) {
        problem(lineNumber, tr("message line not understood; the message and its signals are not imported"));
        // Makes parseSignal() drop the signal lines that follow, so they neither join the previous
        // message nor add a problem each.
        mCurrent = -2;
        return;
    }
    const QString name = nameText.toString();
    if (!identifier(idText, id)) {
        problem(lineNumber, tr("the identifier %1 of message \"%2\" is no number of 32 bits; the message and its "
                               "signals are not imported")
                                .arg(idText.toString(), name));
        mCurrent = -2;
        // Kept as written, since there is no number to keep. messageOf() compares the text and
        // stays silent about later statements for this message.
        mRefusedIds.insert(idText.toString());
        return;
    }
    bool dlcOk = false;
    const qulonglong dlcNumber = decimalNumber(dlcText, &dlcOk);
    const uint dlc = dlcOk && dlcNumber <= 0xFFFFFFFFull ? uint(dlcNumber) : 0;
    dlcOk = dlcOk && dlcNumber <= 0xFFFFFFFFull;
    const auto existing = mMessageAt.constFind(id);
    // The first definition keeps its name and DLC; those of the repeated line are not stored.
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
    // -1 stands for an empty field, for text that is no number and for a value beyond 32 bits.
    // Larger numbers that do fit are capped, so 70000 becomes 65535.
    message.dlc = dlcOk ? int(qMin<uint>(dlc, 0xFFFF)) : -1;
    message.line = lineNumber;
    // The size before the append is the position the new message gets. Positions stay valid when
    // the list grows, which pointers into it would not.
    mCurrent = mMessages.size();
    mMessageAt.insert(id, mCurrent);
    mMessages.append(std::move(message));
}

const QString& DbcFile::shared(QString& last, QStringView text)
{
    // Null and empty texts compare as equal, so the null state is compared separately; otherwise a
    // signal without a multiplexer could get an empty string instead of a null one. While the text
    // repeats, `last` is left alone and copies of it share its data. The reference holds the text
    // only until the next call with the same slot.
    if (last.isNull() != text.isNull() || QStringView(last) != text)
        last = text.toString();
    return last;
}

void DbcFile::parseSignal(QStringView line, int lineNumber)
{
    if (mCurrent == -2)
        return; // a signal of a refused message, named with it
    SignalFields f;
    const bool matched = readSignalFields(line, f);
    // If the line did not match, the word after "SG_" is the best name available for the message
    // to the user.
    const QString name = matched ? f.name.toString() : firstWord(line.mid(3).trimmed()).toString();
    if (mCurrent < 0) {
        problem(lineNumber, tr("signal \"%1\" belongs to no message; it is not imported").arg(name));
        return;
    }
    // Stays valid throughout, as nothing is added to mMessages here. From this point on, refused
    // signals are noted in the message itself and not in mProblems.
    Message& message = mMessages[mCurrent];
    if (!matched) {
        message.refused << tr("%1 (signal line not understood, line %2)").arg(name).arg(lineNumber);
        return;
    }
    bool startOk = false;
    bool lengthOk = false;
    const qulonglong start = decimalNumber(f.start, &startOk);
    const qulonglong length = decimalNumber(f.length, &lengthOk);
    // Start and length are limited one by one first, so the sum cannot overflow. The sum has a
    // limit too: start 65535 with length 1 gives 65536 and is refused.
    if (!startOk || !lengthOk || start > 0xFFFF || length > 0xFFFF || start + length > 0xFFFF) {
        message.refused << tr("%1 (bit position %2 or length %3 beyond 16 bits)")
                               .arg(name, f.start.toString(), f.length.toString());
        return;
    }
    if (length == 0) {
        message.refused << tr("%1 (length 0)").arg(name);
        return;
    }
    // A later definition of the same name (and multiplexer value) replaces
    // the earlier one.
    DBCSignal* signal = nullptr;
    bool repeatedName = false;
    for (DBCSignal& known : message.signalList) {
        if (known.name == f.name) {
            if (known.multiplexer == f.multiplexer) {
                // Resets the entry in place, so comment, attributes and value table flag of the
                // earlier definition go while the position in the list stays.
                known = DBCSignal();
                signal = &known;
                break;
            }
            // The same name under another multiplexer value is a separate signal. The message is
            // then noted in mRepeatedNames, because signalOf() must return the first of them and
            // cannot use its hint.
            repeatedName = true;
        }
    }
    if (repeatedName)
        mRepeatedNames.insert(mCurrent);
    if (!signal)
        signal = &message.signalList.emplaceBack();
    // The texts that repeat from signal to signal (scaling, range, unit)
    // share one string.
    signal->name = name;
    signal->multiplexer = shared(mLastFields[0], f.multiplexer);
    signal->startBit = quint32(start);
    signal->bitLength = quint16(length);
    // "0" after the "@" means big endian; the only other character the grammar lets through is
    // "1".
    signal->bigEndian = f.byteOrder == QLatin1String("0");
    signal->isSigned = f.sign == QLatin1String("-");
    signal->factor = shared(mLastFields[1], f.factor);
    signal->offset = shared(mLastFields[2], f.offset);
    signal->minimum = shared(mLastFields[3], f.minimum);
    signal->maximum = shared(mLastFields[4], f.maximum);
    signal->unit = shared(mLastFields[5], f.unit);
    signal->line = lineNumber;
}

namespace {

// How the tokenizer takes a character: part of a word, a separator (white
// space or ","), or one that begins a token of its own.
enum class DbcCharKind : quint8 { Word, Separator, Quote, Colon };

struct DbcCharKinds
{
    DbcCharKind ascii[128] = {};
    // Fills the table at compile time, so the tokenizer needs one array access for an ASCII
    // character.
    constexpr DbcCharKinds()
    {
        for (char16_t c = 0; c < 128; ++c)
            ascii[c] = c == u'"' ? DbcCharKind::Quote
                     : c == u':' ? DbcCharKind::Colon
                     : c == u',' || QChar::isSpace(c) ? DbcCharKind::Separator
                                                      : DbcCharKind::Word;
    }
};

DbcCharKind dbcCharKind(char16_t c)
{
    static constexpr DbcCharKinds kinds;
    // The table covers ASCII only. Beyond it there are no special characters left to tell apart,
    // just white space and words.
    if (c < 128)
        return kinds.ascii[c];
    return QChar::isSpace(c) ? DbcCharKind::Separator : DbcCharKind::Word;
}

} // namespace

DbcFile::Tokens DbcFile::tokens(QStringView statement)
{
    // Tokens refer to the statement's text and must not outlive it; only a text with escapes gets
    // a string of its own. `ENUM "A","B"` gives three tokens, as the comma is dropped like white
    // space.
    Tokens result;
    qsizetype i = 0;
    const qsizetype n = statement.size();
    const char16_t* data = statement.utf16();
    while (i < n) {
        const DbcCharKind kind = dbcCharKind(data[i]);
        if (kind == DbcCharKind::Separator) {
            ++i;
            continue;
        }
        Token& token = result.emplace_back();
        if (kind == DbcCharKind::Quote) {
            // Lets the parsers tell a quoted text from a bare word with the same characters, for
            // instance a name from an owner keyword.
            token.quoted = true;
            ++i;
            // A text without escapes is a view; one with them is copied a
            // piece at a time between them.
            const qsizetype begin = i;
            const qsizetype stop = findEither(statement, i, u'"', u'\\');
            if (stop < 0 || data[stop] == u'"') {
                // Without a closing mark the text runs to the end of the statement.
                const qsizetype textEnd = stop < 0 ? n : stop;
                token.raw = statement.sliced(begin, textEnd - begin);
                i = textEnd + 1;
                continue;
            }
            qsizetype piece = i;
            bool escaped = false;
            while (i < n && data[i] != u'"') {
                // Only a quotation mark or a second backslash makes an escape; before other
                // characters the backslash is kept as part of the text.
                if (data[i] == u'\\' && i + 1 < n && (data[i + 1] == u'"' || data[i + 1] == u'\\')) {
                    if (!escaped)
                        token.unescaped = QStringLiteral("");
                    escaped = true;
                    if (i > piece)
                        token.unescaped += statement.sliced(piece, i - piece);
                    // Steps onto the escaped character and starts the next piece with it; the
                    // increment below then passes it, so an escaped mark does not end the loop.
                    // For `a\"b` the pieces are `a` and `"b`, joined to `a"b`.
                    ++i;
                    piece = i;
                }
                ++i;
            }
            if (escaped && i > piece)
                token.unescaped += statement.sliced(piece, qMin(i, n) - piece);
            token.raw = statement.sliced(begin, qMin(i, n) - begin);
            ++i;
        } else if (kind == DbcCharKind::Colon) {
            // As a token of its own the colon need not be set apart by blanks: `S1:1` and `S1 : 1`
            // give the same three tokens.
            token.raw = statement.sliced(i, 1);
            ++i;
        } else {
            const qsizetype begin = i;
            while (i < n && dbcCharKind(data[i]) == DbcCharKind::Word)
                ++i;
            token.raw = statement.sliced(begin, i - begin);
        }
    }
    return result;
}

// Null means that the caller skips the statement; an unknown identifier has then been reported,
// one of a refused message has not. The pointer holds as long as no message is added, which
// parsing a statement does not do.
DbcFile::Message* DbcFile::messageOf(QStringView idText, int lineNumber, const char* what)
{
    // What belongs to a refused message is named with it.
    if (!mRefusedIds.isEmpty() && mRefusedIds.contains(idText.toString()))
        return nullptr;
    quint32 id = 0;
    if (identifier(idText, id)) {
        // Statements about one message mostly follow one another.
        if (mLastLookedUp >= 0 && mMessages.at(mLastLookedUp).id == id)
            return &mMessages[mLastLookedUp];
        // The lookup goes by number, so "0x10" finds the message defined as "16".
        const auto it = mMessageAt.constFind(id);
        if (it != mMessageAt.constEnd()) {
            mLastLookedUp = *it;
            return &mMessages[*it];
        }
    }
    problem(lineNumber, tr("%1 for message %2, which the file does not define").arg(tr(what), idText.toString()));
    return nullptr;
}

DBCSignal* DbcFile::signalOf(Message* message, QStringView name)
{
    // The first signal of that name. Statements about the signals of a
    // message mostly follow their order: the one after the last found is
    // tried first where no name repeats.
    const qsizetype messageAt = message - mMessages.data();
    QList<DBCSignal>& list = message->signalList;
    if (messageAt == mHintMessage && (mRepeatedNames.isEmpty() || !mRepeatedNames.contains(messageAt))) {
        // After signal 2 was found, signal 3 is tried first and then 2 again, for several
        // statements about one signal. Both positions are checked against the list, which may be
        // shorter.
        for (const qsizetype at : {mHintSignal + 1, mHintSignal}) {
            if (at >= 0 && at < list.size() && list.at(at).name == name) {
                mHintSignal = at;
                return &list[at];
            }
        }
    }
    for (qsizetype at = 0; at < list.size(); ++at) {
        if (list.at(at).name == name) {
            mHintMessage = messageAt;
            mHintSignal = at;
            return &list[at];
        }
    }
    // No problem is reported for an unknown signal; the callers drop the statement.
    return nullptr;
}

void DbcFile::parseStatement(const Tokens& tokens, int lineNumber)
{
    // first() below needs at least one token. Statements with a keyword not named here end in this
    // method without effect.
    if (tokens.isEmpty())
        return;
    const QStringView keyword = tokens.first().text();
    if (dbcWordIs(keyword, "CM_"))
        parseComment(tokens, lineNumber);
    else if (dbcWordIs(keyword, "BA_"))
        parseAttribute(tokens, lineNumber);
    else if (dbcWordIs(keyword, "BA_DEF_"))
        parseDefinition(tokens, lineNumber);
    else if (dbcWordIs(keyword, "BA_DEF_DEF_"))
        parseDefault(tokens, lineNumber);
    else if (dbcWordIs(keyword, "VAL_"))
        parseValueTable(tokens, lineNumber);
    else if (dbcWordIs(keyword, "SIG_VALTYPE_"))
        parseValueType(tokens, lineNumber);
}

void DbcFile::parseComment(const Tokens& t, int lineNumber)
{
    // CM_ BO_ <id> "text"; CM_ SG_ <id> <signal> "text"; other owners are not kept.
    if (t.size() >= 4 && dbcWordIs(t.at(1).text(), "BO_") && t.at(3).quoted) {
        // A later comment for the same message replaces the earlier one.
        if (Message* message = messageOf(t.at(2).text(), lineNumber, "comment"))
            message->comment = t.at(3).string();
    } else if (t.size() >= 5 && dbcWordIs(t.at(1).text(), "SG_") && t.at(4).quoted) {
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
    // The value is the fifth token for a message and the sixth for a signal, hence the two sizes.
    // Values are appended even if the name is already there, and lastValue() picks the latest.
    if (dbcWordIs(owner, "BO_") && t.size() >= 5) {
        if (Message* message = messageOf(t.at(3).text(), lineNumber, "attribute"))
            message->attributes.append({mAttributeName, attributeValue(t.at(4))});
    } else if (dbcWordIs(owner, "SG_") && t.size() >= 6) {
        if (Message* message = messageOf(t.at(3).text(), lineNumber, "signal attribute")) {
            if (DBCSignal* signal = signalOf(message, t.at(4).text()))
                signal->attributes.append({mAttributeName, attributeValue(t.at(5))});
        }
    }
}

const QString& DbcFile::attributeValue(const Token& token)
{
    // Values repeat from statement to statement (cycle times, flags): one
    // shared string while they do.
    if (!token.unescaped.isNull())
        return token.unescaped;
    // Shares slot 6, which the signal fields (slots 0 to 5) do not use. Callers must copy the
    // result before the next call changes it.
    return shared(mLastFields[6], token.raw);
}

void DbcFile::parseDefinition(const Tokens& t, int)
{
    // BA_DEF_ [BU_|BO_|SG_|EV_] "name" TYPE ...;
    qsizetype at = 1;
    // The owner keyword is optional: the name is the first quoted token, at position 1 or 2.
    if (at < t.size() && !t.at(at).quoted)
        ++at;
    if (at + 1 >= t.size() || !t.at(at).quoted)
        return;
    // Creates the entry or updates the one there. The default is not touched, so BA_DEF_ and
    // BA_DEF_DEF_ may come in either order. The key is the name alone, so equal names for
    // different owners share one entry.
    Definition& definition = mDefinitions[t.at(at).string()];
    definition.isEnum = t.at(at + 1).text() == QLatin1String("ENUM");
    definition.enumValues.clear();
    if (definition.isEnum) {
        // In `BA_DEF_ BO_ "T" ENUM "A","B"` the name is token 2 and the type token 3, so the
        // values start at 4. Their order counts, as messageAttribute() returns a position in this
        // list.
        for (qsizetype i = at + 2; i < t.size(); ++i)
            definition.enumValues << t.at(i).string();
    }
}

void DbcFile::parseDefault(const Tokens& t, int)
{
    // BA_DEF_DEF_ "name" value;
    if (t.size() < 3 || !t.at(1).quoted)
        return;
    // Makes an entry even if no BA_DEF_ has come yet; parseDefinition() later fills in the type.
    Definition& definition = mDefinitions[t.at(1).string()];
    definition.defaultValue = t.at(2).string();
    definition.hasDefault = true;
}

void DbcFile::parseValueTable(const Tokens& t, int lineNumber)
{
    // VAL_ <id> <signal> <value> "text" ...; (a value table of an
    // environment variable has no identifier)
    quint32 id = 0;
    // The number serves only as a test: without it, the table of an environment variable would be
    // reported as belonging to an undefined message.
    if (t.size() < 3 || !identifier(t.at(1).text(), id))
        return;
    if (Message* message = messageOf(t.at(1).text(), lineNumber, "value table")) {
        // Only the fact that a table exists is kept, not its values and texts.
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
        // toInt() gives 0 if the token is no number. In `SIG_VALTYPE_ 100 S1 : 1` the colon is
        // token 3 and the type token 4.
        if (DBCSignal* signal = signalOf(message, t.at(2).text()))
            signal->valueType = t.at(4).text().toInt();
    }
}
