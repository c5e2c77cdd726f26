#include "dbcfile.h"

#include "dbc/dbctext.h"
#include "importnumbers.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DbcFile", text);
}

// The first position from `from` on that holds `a` or (with `Two`) `b`;
// -1 when none does, scanned with SSE2 where it is.
template <bool Two>
qsizetype findFirst(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(short(a));
    const __m128i wantB = _mm_set1_epi16(short(b));
    const auto hitsAt = [&](qsizetype at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i hit = _mm_cmpeq_epi16(chunk, wantA);
        if constexpr (Two)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(chunk, wantB));
        return uint(_mm_movemask_epi8(hit));
    };
    // Sixteen characters per step where lines are split, eight where
    // statements are scanned (their stops are near).
    constexpr qsizetype step = Two ? 8 : 16;
    for (; i + step <= n; i += step) {
        uint hits = hitsAt(i);
        if constexpr (step == 16)
            hits |= hitsAt(i + 8) << 16;
        if (hits != 0)
            return i + qsizetype(qCountTrailingZeroBits(hits) / 2);
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == a || (Two && data[i] == b))
            return i;
    }
    return -1;
}

qsizetype findEither(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    return findFirst<true>(text, from, a, b);
}

qsizetype findChar(QStringView text, qsizetype from, char16_t c)
{
    return findFirst<false>(text, from, c, c);
}

// Whether `text` is `word` (ASCII), compared in place.
template <qsizetype N>
bool dbcWordIs(QStringView text, const char (&word)[N])
{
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

// A word of three characters as one number, to compare at once; 0 for a
// word of another length.
constexpr quint64 threeChars(const char (&word)[4])
{
    return quint64(uchar(word[0])) | quint64(uchar(word[1])) << 16 | quint64(uchar(word[2])) << 32;
}

quint64 threeChars(QStringView word)
{
    if (word.size() != 3)
        return 0;
    const char16_t* c = word.utf16();
    return quint64(c[0]) | quint64(c[1]) << 16 | quint64(c[2]) << 32;
}

Q_ALWAYS_INLINE QStringView firstWord(QStringView trimmed)
{
    // Mostly a keyword of three characters and a blank.
    if (trimmed.size() > 3 && (trimmed.at(3) == QLatin1Char(' ') || trimmed.at(3) == QLatin1Char('\t'))) {
        const char16_t* c = trimmed.utf16();
        if (c[1] > u' ' && c[1] < 0x7f && c[1] != u':' && c[2] > u' ' && c[2] < 0x7f && c[2] != u':'
            && c[0] != u':')
            return trimmed.first(3);
    }
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace() && trimmed.at(end) != QLatin1Char(':'))
        ++end;
    return trimmed.first(end);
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
    qsizetype i = from;
    for (;;) {
        if (inQuote) {
            // As the tokens are read: a backslash escapes a quote or a
            // backslash after it.
            const qsizetype stop = findEither(text, i, u'"', u'\\');
            if (stop < 0)
                return -1;
            if (text.at(stop) == QLatin1Char('\\')) {
                const bool escapes = stop + 1 < text.size()
                                     && (text.at(stop + 1) == QLatin1Char('"') || text.at(stop + 1) == QLatin1Char('\\'));
                i = stop + (escapes ? 2 : 1);
                continue;
            }
            inQuote = false;
            i = stop + 1;
            continue;
        }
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
bool isDbcSpace(char16_t u)
{
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// `text` without the white space at its ends, as QStringView::trimmed().
QStringView dbcTrimmed(QStringView text)
{
    const char16_t* begin = text.utf16();
    const char16_t* end = begin + text.size();
    while (begin < end && isDbcSpace(*begin))
        ++begin;
    while (end > begin && isDbcSpace(end[-1]))
        --end;
    // Beyond ASCII, Unicode's spaces count too.
    if (begin < end && (*begin >= 0x80 || end[-1] >= 0x80))
        return text.trimmed();
    return QStringView(begin, end - begin);
}

// The number of lines from `from` on, one after another, that begin with
// "SG_" after blanks: the signal lines of a message.
qsizetype signalLinesFrom(QStringView text, qsizetype from)
{
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    qsizetype count = 0;
    while (from < n) {
        qsizetype at = from;
        while (at < n && (data[at] == u' ' || data[at] == u'\t'))
            ++at;
        if (at + 3 >= n || data[at] != u'S' || data[at + 1] != u'G' || data[at + 2] != u'_'
            || !isDbcSpace(data[at + 3]))
            break;
        ++count;
        const qsizetype end = findChar(text, at + 3, u'\n');
        if (end < 0)
            break;
        from = end + 1;
    }
    return count;
}

// What ends a field of a line or may be part of one, for ASCII characters.
enum DbcFieldBit : quint8 {
    SignalNameStop = 1, // white space, ":"
    ScalingStop = 2,    // white space, ",", "(", ")"
    RangeStop = 4,      // white space, "|", "[", "]"
    PlainWordChar = 8,  // printable, but not '"', ":", "," or ";"
};

struct DbcFieldBits
{
    quint8 ascii[128] = {};
    constexpr DbcFieldBits()
    {
        for (char16_t c = 0; c < 128; ++c) {
            const bool space = c == u' ' || (c >= u'\t' && c <= u'\r');
            quint8 bits = space ? SignalNameStop | ScalingStop | RangeStop : 0;
            if (c == u':')
                bits |= SignalNameStop;
            if (c == u',' || c == u'(' || c == u')')
                bits |= ScalingStop;
            if (c == u'|' || c == u'[' || c == u']')
                bits |= RangeStop;
            if (c > u' ' && c < 0x7f && c != u'"' && c != u':' && c != u',' && c != u';')
                bits |= PlainWordChar;
            ascii[c] = bits;
        }
    }
};

constexpr DbcFieldBits dbcFieldBits;

bool hasFieldBit(char16_t c, quint8 bit)
{
    return c < 128 && (dbcFieldBits.ascii[c] & bit) != 0;
}

// The fields that are scanned eight characters at a time where SSE2 is.
enum class LongField { SignalName, PlainWord };

template <LongField field>
bool endsField(char16_t c)
{
    if constexpr (field == LongField::SignalName)
        return hasFieldBit(c, SignalNameStop);
    else
        return !hasFieldBit(c, PlainWordChar);
}

#if defined(__SSE2__)
// endsField() for eight characters, as 0xFFFF lanes. The lanes compare as
// signed numbers: characters from U+8000 on are below all ASCII ones.
template <LongField field>
__m128i endsField(__m128i c)
{
    const auto is = [c](char16_t what) { return _mm_cmpeq_epi16(c, _mm_set1_epi16(short(what))); };
    if constexpr (field == LongField::SignalName) {
        const __m128i control =
            _mm_and_si128(_mm_cmpgt_epi16(c, _mm_set1_epi16(u'\t' - 1)), _mm_cmplt_epi16(c, _mm_set1_epi16(u'\r' + 1)));
        return _mm_or_si128(control, _mm_or_si128(is(u' '), is(u':')));
    } else {
        const __m128i outside =
            _mm_or_si128(_mm_cmplt_epi16(c, _mm_set1_epi16(0x21)), _mm_cmpgt_epi16(c, _mm_set1_epi16(0x7e)));
        return _mm_or_si128(outside, _mm_or_si128(_mm_or_si128(is(u'"'), is(u':')), _mm_or_si128(is(u','), is(u';'))));
    }
}
#endif

// The first position from `from` on (`n` at most) that ends `field`.
template <LongField field>
Q_ALWAYS_INLINE qsizetype fieldEnd(const char16_t* data, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (const int hits = _mm_movemask_epi8(endsField<field>(chunk)))
            return i + qsizetype(qCountTrailingZeroBits(uint(hits)) / 2);
    }
#endif
    while (i < n && !endsField<field>(data[i]))
        ++i;
    return i;
}

// Whether two texts have the same characters (a null text is an empty one).
Q_ALWAYS_INLINE bool sameText(QStringView a, QStringView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    if (n <= 8) {
        for (qsizetype i = 0; i < n; ++i) {
            if (x[i] != y[i])
                return false;
        }
        return true;
    }
    return x[n - 1] == y[n - 1] && std::memcmp(x, y, size_t(n) * sizeof(char16_t)) == 0;
}

// `text` as a string: `last` when that holds the same text (one string
// shared while a field repeats), else `last` made anew.
Q_ALWAYS_INLINE const QString& sharedText(QString& last, QStringView text)
{
    if (last.isNull() != text.isNull() || !sameText(last, text))
        last = text.toString();
    return last;
}

// A position in a line and the fields read from there: the pieces of a
// signal line, and the fields of a statement where they are plain (words of
// printable ASCII, quoted texts without a backslash). A read of a plain
// field fails on anything else, also on a word that the tokenizer would
// split.
struct LineCursor
{
    const char16_t* data;
    qsizetype n;
    qsizetype at;

    Q_ALWAYS_INLINE void skipSpace()
    {
        while (at < n && isDbcSpace(data[at]))
            ++at;
    }
    Q_ALWAYS_INLINE bool take(char16_t c)
    {
        if (at < n && data[at] == c) {
            ++at;
            return true;
        }
        skipSpace();
        if (at >= n || data[at] != c)
            return false;
        ++at;
        return true;
    }
    // A non-empty run of characters that are neither white space nor ":".
    Q_ALWAYS_INLINE bool signalName(QStringView& field)
    {
        skipSpace();
        return runTo(fieldEnd<LongField::SignalName>(data, at, n), field);
    }
    // A non-empty run of characters that are not `stops` (DbcFieldBit).
    Q_ALWAYS_INLINE bool run(quint8 stops, QStringView& field)
    {
        skipSpace();
        qsizetype end = at;
        while (end < n && !hasFieldBit(data[end], stops))
            ++end;
        return runTo(end, field);
    }
    // A non-empty run of ASCII digits, with its value when it has 18 digits
    // at most.
    Q_ALWAYS_INLINE bool digits(QStringView& field, quint64& value)
    {
        skipSpace();
        qsizetype end = at;
        quint64 v = 0;
        for (unsigned d = 0; end < n && (d = unsigned(data[end]) - u'0') <= 9; ++end) {
            if (end - at < 18)
                v = v * 10 + d;
        }
        value = v;
        return runTo(end, field);
    }
    // The character at the position when it is `a` or `b` (taken); 0 when
    // it is neither.
    Q_ALWAYS_INLINE char16_t either(char16_t a, char16_t b)
    {
        skipSpace();
        if (at >= n || (data[at] != a && data[at] != b))
            return 0;
        return data[at++];
    }
    // A plain word, ended by white space, '"' or ";".
    Q_ALWAYS_INLINE bool plainWord(QStringView& field)
    {
        skipSpace();
        const qsizetype end = fieldEnd<LongField::PlainWord>(data, at, n);
        if (end == n || !(isDbcSpace(data[end]) || data[end] == u'"' || data[end] == u';'))
            return false;
        return runTo(end, field);
    }
    // A quoted text without a backslash; `field` without the quotes.
    Q_ALWAYS_INLINE bool plainText(QStringView& field)
    {
        skipSpace();
        if (at >= n || data[at] != u'"')
            return false;
        const qsizetype stop = findEither(QStringView(data, n), at + 1, u'"', u'\\');
        if (stop < 0 || data[stop] != u'"')
            return false;
        field = QStringView(data + at + 1, stop - at - 1);
        at = stop + 1;
        return true;
    }
    Q_ALWAYS_INLINE bool plainWordOrText(QStringView& field)
    {
        skipSpace();
        return at < n && data[at] == u'"' ? plainText(field) : plainWord(field);
    }
    // The position of the ";" that closes a statement; -1 when something
    // else follows.
    Q_ALWAYS_INLINE qsizetype closingSemicolon()
    {
        skipSpace();
        return at < n && data[at] == u';' ? at : -1;
    }

private:
    // The field from the position to `end`, which the position moves to;
    // false when that is empty.
    Q_ALWAYS_INLINE bool runTo(qsizetype end, QStringView& field)
    {
        field = QStringView(data + at, end - at);
        const bool any = end > at;
        at = end;
        return any;
    }
};

// The fields of a signal line, views into it.
struct SignalFields
{
    QStringView name;
    QStringView multiplexer;
    QStringView start;
    QStringView length;
    // The values of start and length when they have 18 digits at most.
    quint64 startValue = 0;
    quint64 lengthValue = 0;
    bool bigEndian = false;
    bool isSigned = false;
    QStringView factor;
    QStringView offset;
    QStringView minimum;
    QStringView maximum;
    QStringView unit;
    // From "(" to the quote that closes the unit; `sameScaling` when that
    // is the text of the line before, whose fields hold then (the five
    // views above are not set).
    QStringView scaling;
    bool sameScaling = false;
};

// Reads `SG_ name [M|m<n>[M]] : start|length@order sign (factor,offset)
// [minimum|maximum] "unit" receivers` (white space optional between the
// pieces, the unit with backslash escapes kept); false when the line does
// not have that form. `lastScaling` is the scaling text of the signal read
// before.
bool readSignalFields(QStringView line, SignalFields& f, QStringView lastScaling)
{
    const char16_t* const data = line.utf16();
    const qsizetype n = line.size();
    if (n <= 3 || data[0] != u'S' || data[1] != u'G' || data[2] != u'_' || !isDbcSpace(data[3]))
        return false;
    LineCursor c{data, n, 3};
    if (!c.signalName(f.name))
        return false;
    const qsizetype afterName = c.at;
    c.skipSpace();
    f.multiplexer = QStringView();
    if (c.at > afterName && c.at < n && data[c.at] != u':') {
        const qsizetype begin = c.at;
        if (data[c.at] == u'M') {
            ++c.at;
        } else if (data[c.at] == u'm' && c.at + 1 < n && unsigned(data[c.at + 1]) - u'0' <= 9) {
            ++c.at;
            while (c.at < n && unsigned(data[c.at]) - u'0' <= 9)
                ++c.at;
            if (c.at < n && data[c.at] == u'M')
                ++c.at;
        } else {
            return false;
        }
        f.multiplexer = QStringView(data + begin, c.at - begin);
    }
    if (!c.take(u':') || !c.digits(f.start, f.startValue) || !c.take(u'|') || !c.digits(f.length, f.lengthValue)
        || !c.take(u'@'))
        return false;
    const char16_t order = c.either(u'0', u'1');
    const char16_t sign = c.either(u'+', u'-');
    if (order == 0 || sign == 0)
        return false;
    f.bigEndian = order == u'0';
    f.isSigned = sign == u'-';
    c.skipSpace();
    const qsizetype scalingBegin = c.at;
    if (!lastScaling.isEmpty() && n - scalingBegin >= lastScaling.size()
        && sameText(QStringView(data + scalingBegin, lastScaling.size()), lastScaling)) {
        f.scaling = QStringView(data + scalingBegin, lastScaling.size());
        f.sameScaling = true;
        return true;
    }
    if (!c.take(u'(') || !c.run(ScalingStop, f.factor) || !c.take(u',') || !c.run(ScalingStop, f.offset)
        || !c.take(u')'))
        return false;
    if (!c.take(u'[') || !c.run(RangeStop, f.minimum) || !c.take(u'|') || !c.run(RangeStop, f.maximum)
        || !c.take(u']'))
        return false;
    if (!c.take(u'"'))
        return false;
    qsizetype at = c.at;
    while (at < n && data[at] != u'"') {
        if (data[at] == u'\\') {
            if (at + 1 >= n)
                return false;
            ++at;
        }
        ++at;
    }
    if (at >= n)
        return false;
    f.unit = QStringView(data + c.at, at - c.at);
    f.scaling = QStringView(data + scalingBegin, at + 1 - scalingBegin);
    f.sameScaling = false;
    return true;
}

// The last value `attributes` gives to `name`; null when none.
const QString* lastValue(const QList<QPair<QString, QString>>& attributes, const QString& name)
{
    for (auto it = attributes.crbegin(); it != attributes.crend(); ++it) {
        if (it->first == name)
            return &it->second;
    }
    return nullptr;
}

} // namespace

QString DBCSignal::attribute(const QString& attributeName) const
{
    const QString* value = lastValue(attributes, attributeName);
    return value ? *value : QString();
}

bool DbcFile::read(const QString& path)
{
    mError.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        mError = tr("Cannot open %1.").arg(path);
        return false;
    }
    QString text;
    {
        // The bytes go before the parse, which takes their memory.
        const QByteArray bytes = file.readAll();
        if (bytes.left(4096).contains('\0')) {
            mError = tr("%1 is not a DBC text file.").arg(path);
            return false;
        }
        text = DbcText::decode(bytes);
    }
    parse(text);
    return true;
}

const DbcFile::Message* DbcFile::message(quint32 id) const
{
    const auto it = mMessageAt.constFind(id);
    return it == mMessageAt.constEnd() ? nullptr : &mMessages.at(*it);
}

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
    mAttributeNames.clear();
    mCurrent = -1;
    mLastLookedUp = -1;
    mLastIdText.clear();
    mLastScaling.clear();
    mHintMessage = -1;
    mHintSignal = -1;
    mRepeatedNames.clear();
    mSignalShape = DBCSignal();
    mLastValue = QString();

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
        qsizetype to = findChar(all, from, u'\n');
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
            const QStringView trimmed = dbcTrimmed(line);
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                break;
            const QStringView keyword = firstWord(trimmed);
            const quint64 code = threeChars(keyword);
            if (code == threeChars("NS_")) {
                inNamespaces = true;
                break;
            }
            if (inNamespaces && keyword == trimmed)
                break; // an entry of the "NS_" list
            inNamespaces = false;
            if (code == threeChars("BO_")) {
                const qsizetype known = mMessages.size();
                parseMessage(trimmed, lineNumber);
                if (mMessages.size() > known) {
                    if (const qsizetype count = signalLinesFrom(all, from))
                        mMessages.last().signalList.reserve(count);
                }
                break;
            }
            if (code == threeChars("SG_")) {
                parseSignal(trimmed, lineNumber);
                break;
            }
            const bool isComment = code == threeChars("CM_");
            const bool isAttribute = code == threeChars("BA_");
            if (isComment || isAttribute || isStatementKeyword(keyword)) {
                qsizetype end = isComment || isAttribute ? parsePlainStatement(trimmed, isComment, lineNumber) : -1;
                if (end < 0) {
                    end = statementEnd(trimmed, 0, inQuote);
                    if (end < 0) {
                        pending = trimmed.toString();
                        pendingLine = lineNumber;
                        scanned = pending.size();
                        break;
                    }
                    inQuote = false;
                    parseStatement(tokens(trimmed.first(end)), lineNumber);
                }
                if (end + 1 == trimmed.size())
                    break;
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
    // BO_ <id> <name> : <dlc> ...: the identifier and the name are runs
    // without white space (the name also without ":"), the DLC field may
    // be empty.
    const qsizetype n = line.size();
    qsizetype at = 3;
    const auto skipSpace = [&] {
        const qsizetype begin = at;
        while (at < n && isDbcSpace(line.at(at).unicode()))
            ++at;
        return at > begin;
    };
    const auto run = [&](bool colonEnds) {
        const qsizetype begin = at;
        while (at < n && !isDbcSpace(line.at(at).unicode()) && !(colonEnds && line.at(at) == QLatin1Char(':')))
            ++at;
        return line.sliced(begin, at - begin);
    };
    QStringView idText;
    QStringView nameText;
    QStringView dlcText;
    bool matched = line.startsWith(QLatin1String("BO_")) && skipSpace();
    if (matched) {
        idText = run(false);
        matched = !idText.isEmpty() && skipSpace();
    }
    if (matched) {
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
        mCurrent = -2;
        return;
    }
    const QString name = nameText.toString();
    if (!identifier(idText, id)) {
        problem(lineNumber, tr("the identifier %1 of message \"%2\" is no number of 32 bits; the message and its "
                               "signals are not imported")
                                .arg(idText.toString(), name));
        mCurrent = -2;
        mRefusedIds.insert(idText.toString());
        return;
    }
    bool dlcOk = false;
    const qulonglong dlcNumber = decimalNumber(dlcText, &dlcOk);
    const uint dlc = dlcOk && dlcNumber <= 0xFFFFFFFFull ? uint(dlcNumber) : 0;
    dlcOk = dlcOk && dlcNumber <= 0xFFFFFFFFull;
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
    const bool matched = readSignalFields(line, f, QStringView(mLastScaling.constData(), mLastScaling.size()));
    QString name = matched ? f.name.toString() : firstWord(line.mid(3).trimmed()).toString();
    if (mCurrent < 0) {
        problem(lineNumber, tr("signal \"%1\" belongs to no message; it is not imported").arg(name));
        return;
    }
    Message& message = mMessages[mCurrent];
    if (!matched) {
        message.refused << tr("%1 (signal line not understood, line %2)").arg(name).arg(lineNumber);
        return;
    }
    bool startOk = f.start.size() <= 18;
    bool lengthOk = f.length.size() <= 18;
    const qulonglong start = startOk ? f.startValue : decimalNumber(f.start, &startOk);
    const qulonglong length = lengthOk ? f.lengthValue : decimalNumber(f.length, &lengthOk);
    if (!startOk || !lengthOk || start > 0xFFFF || length > 0xFFFF || start + length > 0xFFFF) {
        message.refused << tr("%1 (bit position %2 or length %3 beyond 16 bits)")
                               .arg(name, f.start.toString(), f.length.toString());
        return;
    }
    if (length == 0) {
        message.refused << tr("%1 (length 0)").arg(name);
        return;
    }
    // A name the message has already (for the same multiplexer value) is
    // kept with a number after it; the statements of the file that name it
    // belong to the first signal of that name.
    bool renamed = false;
    bool repeatedName = false;
    for (qsizetype at = 0; at < message.signalList.size(); ++at) {
        const DBCSignal& known = std::as_const(message.signalList).at(at);
        if (sameText(known.name, f.name)) {
            if (sameText(known.multiplexer, f.multiplexer)) {
                renamed = true;
                break;
            }
            repeatedName = true;
        }
    }
    if (repeatedName)
        mRepeatedNames.insert(mCurrent);
    if (renamed) {
        const QString unique = freeSignalName(message, name);
        message.notes << tr("signal \"%1\" of line %2 repeats the name of an earlier signal; imported as \"%3\"")
                             .arg(name)
                             .arg(lineNumber)
                             .arg(unique);
        name = unique;
    }
    // The texts that repeat from signal to signal (multiplexer, scaling,
    // range, unit) share one string: the signal starts as a copy of the
    // shape.
    sharedText(mSignalShape.multiplexer, f.multiplexer);
    if (!f.sameScaling) {
        sharedText(mSignalShape.factor, f.factor);
        sharedText(mSignalShape.offset, f.offset);
        sharedText(mSignalShape.minimum, f.minimum);
        sharedText(mSignalShape.maximum, f.maximum);
        sharedText(mSignalShape.unit, f.unit);
        mLastScaling.clear();
        if (f.scaling.size() <= mLastScaling.capacity())
            mLastScaling.append(f.scaling.utf16(), f.scaling.size());
    }
    DBCSignal* signal = &message.signalList.emplaceBack(mSignalShape);
    signal->name = std::move(name);
    signal->startBit = quint32(start);
    signal->bitLength = quint16(length);
    signal->bigEndian = f.bigEndian;
    signal->isSigned = f.isSigned;
    signal->line = lineNumber;
}

QString DbcFile::freeSignalName(const Message& message, const QString& name)
{
    for (int number = 2;; ++number) {
        const QString candidate = name + QLatin1Char('_') + QString::number(number);
        const bool taken = std::any_of(message.signalList.cbegin(), message.signalList.cend(),
                                       [&](const DBCSignal& known) { return known.name == candidate; });
        if (!taken)
            return candidate;
    }
}

namespace {

// How the tokenizer takes a character: part of a word, a separator (white
// space or ","), or one that begins a token of its own.
enum class DbcCharKind : quint8 { Word, Separator, Quote, Colon };

struct DbcCharKinds
{
    DbcCharKind ascii[128] = {};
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
    if (c < 128)
        return kinds.ascii[c];
    return QChar::isSpace(c) ? DbcCharKind::Separator : DbcCharKind::Word;
}

} // namespace

DbcFile::Tokens DbcFile::tokens(QStringView statement)
{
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
            token.quoted = true;
            ++i;
            // A text without escapes is a view; one with them is copied a
            // piece at a time between them.
            const qsizetype begin = i;
            const qsizetype stop = findEither(statement, i, u'"', u'\\');
            if (stop < 0 || data[stop] == u'"') {
                const qsizetype textEnd = stop < 0 ? n : stop;
                token.raw = statement.sliced(begin, textEnd - begin);
                i = textEnd + 1;
                continue;
            }
            qsizetype piece = i;
            bool escaped = false;
            while (i < n && data[i] != u'"') {
                if (data[i] == u'\\' && i + 1 < n && (data[i + 1] == u'"' || data[i + 1] == u'\\')) {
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
        } else if (kind == DbcCharKind::Colon) {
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

DbcFile::Message* DbcFile::messageOf(QStringView idText, int lineNumber, const char* what)
{
    // What belongs to a refused message is named with it.
    if (!mRefusedIds.isEmpty() && mRefusedIds.contains(idText.toString()))
        return nullptr;
    // Statements about one message mostly follow one another, naming it
    // alike.
    if (mLastLookedUp >= 0 && !mLastIdText.isEmpty()
        && sameText(idText, QStringView(mLastIdText.constData(), mLastIdText.size())))
        return &mMessages[mLastLookedUp];
    quint32 id = 0;
    if (identifier(idText, id)) {
        if (mLastLookedUp < 0 || mMessages.at(mLastLookedUp).id != id) {
            const auto it = mMessageAt.constFind(id);
            mLastLookedUp = it != mMessageAt.constEnd() ? *it : -1;
        }
        if (mLastLookedUp >= 0) {
            mLastIdText.clear();
            if (idText.size() <= mLastIdText.capacity())
                mLastIdText.append(idText.utf16(), idText.size());
            return &mMessages[mLastLookedUp];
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
    const qsizetype messageAt = message - std::as_const(mMessages).data();
    const QList<DBCSignal>& list = message->signalList;
    qsizetype found = -1;
    if (messageAt == mHintMessage && (mRepeatedNames.isEmpty() || !mRepeatedNames.contains(messageAt))) {
        for (const qsizetype at : {mHintSignal + 1, mHintSignal}) {
            if (at >= 0 && at < list.size() && sameText(list.at(at).name, name)) {
                found = at;
                break;
            }
        }
    }
    for (qsizetype at = 0; found < 0 && at < list.size(); ++at) {
        if (sameText(list.at(at).name, name)) {
            mHintMessage = messageAt;
            found = at;
        }
    }
    if (found < 0)
        return nullptr;
    mHintSignal = found;
    return message->signalList.data() + found;
}

DBCSignal* DbcFile::signalOf(Message* message, QStringView name, int lineNumber, const char* what)
{
    if (DBCSignal* signal = signalOf(message, name))
        return signal;
    const QString text = name.toString();
    const QString refusedAs = text + QStringLiteral(" (");
    const bool refused = std::any_of(message->refused.cbegin(), message->refused.cend(),
                                     [&](const QString& entry) { return entry.startsWith(refusedAs); });
    if (!refused)
        problem(lineNumber, tr("%1 for signal %2 of message %3, which the message does not have")
                                .arg(tr(what), text, message->name));
    return nullptr;
}

void DbcFile::parseStatement(const Tokens& tokens, int lineNumber)
{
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
        setComment(t.at(2).text(), nullptr, t.at(3).text(), lineNumber);
    } else if (t.size() >= 5 && dbcWordIs(t.at(1).text(), "SG_") && t.at(4).quoted) {
        const QStringView signalName = t.at(3).text();
        setComment(t.at(2).text(), &signalName, t.at(4).text(), lineNumber);
    }
}

void DbcFile::setComment(QStringView idText, const QStringView* signalName, QStringView text, int lineNumber)
{
    if (Message* message = messageOf(idText, lineNumber, signalName ? "signal comment" : "comment")) {
        if (!signalName)
            message->comment = text.toString();
        else if (DBCSignal* signal = signalOf(message, *signalName, lineNumber, "comment"))
            signal->comment = text.toString();
    }
}

void DbcFile::parseAttribute(const Tokens& t, int lineNumber)
{
    // BA_ "name" BO_ <id> value; BA_ "name" SG_ <id> <signal> value; others are not kept.
    if (t.size() < 3 || !t.at(1).quoted)
        return;
    const QStringView owner = t.at(2).text();
    if (dbcWordIs(owner, "BO_") && t.size() >= 5) {
        addAttribute(t.at(1).text(), t.at(3).text(), nullptr, t.at(4).text(), lineNumber);
    } else if (dbcWordIs(owner, "SG_") && t.size() >= 6) {
        const QStringView signalName = t.at(4).text();
        addAttribute(t.at(1).text(), t.at(3).text(), &signalName, t.at(5).text(), lineNumber);
    }
}

void DbcFile::addAttribute(QStringView name, QStringView idText, const QStringView* signalName, QStringView value,
                           int lineNumber)
{
    Message* message = messageOf(idText, lineNumber, signalName ? "signal attribute" : "attribute");
    if (!message)
        return;
    QList<QPair<QString, QString>>* attributes = &message->attributes;
    if (signalName) {
        DBCSignal* signal = signalOf(message, *signalName, lineNumber, "attribute");
        if (!signal)
            return;
        attributes = &signal->attributes;
    }
    // Values repeat from statement to statement (cycle times, flags): one
    // shared string while they do. Most signals get one value: a list of
    // one is made at once (QList's growth from nothing costs more).
    if (attributes->isEmpty())
        attributes->reserve(1);
    attributes->emplaceBack(attributeName(name), sharedText(mLastValue, value));
}

const QString& DbcFile::attributeName(QStringView name)
{
    // Files give the values of one attribute one after another, or of a few
    // in turn: the names read last are looked at.
    const qsizetype last = mAttributeNames.size() - 1;
    for (qsizetype at = last; at >= 0 && at > last - 8; --at) {
        if (sameText(mAttributeNames.at(at), name))
            return mAttributeNames.at(at);
    }
    mAttributeNames.append(name.toString());
    return mAttributeNames.last();
}

qsizetype DbcFile::parsePlainStatement(QStringView statement, bool isComment, int lineNumber)
{
    LineCursor f{statement.utf16(), statement.size(), 3};
    QStringView name;
    QStringView idText;
    QStringView signalName;
    QStringView text;
    if (!isComment && !f.plainText(name))
        return -1;
    // "BO_" or "SG_" and white space.
    f.skipSpace();
    if (f.at + 3 >= f.n || !isDbcSpace(f.data[f.at + 3]))
        return -1;
    const quint64 owner = threeChars(QStringView(f.data + f.at, 3));
    const bool ofSignal = owner == threeChars("SG_");
    if (!ofSignal && owner != threeChars("BO_"))
        return -1;
    f.at += 3;
    if (!f.plainWord(idText) || (ofSignal && !f.plainWord(signalName))
        || !(isComment ? f.plainText(text) : f.plainWordOrText(text)))
        return -1;
    const qsizetype end = f.closingSemicolon();
    if (end < 0)
        return -1;
    if (isComment)
        setComment(idText, ofSignal ? &signalName : nullptr, text, lineNumber);
    else
        addAttribute(name, idText, ofSignal ? &signalName : nullptr, text, lineNumber);
    return end;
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
        if (DBCSignal* signal = signalOf(message, t.at(2).text(), lineNumber, "value table"))
            signal->hasValueTable = true;
    }
}

void DbcFile::parseValueType(const Tokens& t, int lineNumber)
{
    // SIG_VALTYPE_ <id> <signal> : <type>;
    if (t.size() < 5 || t.at(3).text() != QLatin1String(":"))
        return;
    if (Message* message = messageOf(t.at(1).text(), lineNumber, "value type")) {
        if (DBCSignal* signal = signalOf(message, t.at(2).text(), lineNumber, "value type"))
            signal->valueType = t.at(4).text().toInt();
    }
}
