/*
 * Reads INI text in the format of QSettings into sections whose entries hold offsets and lengths
 * within the text; keys and values are decoded later, when asked for. parse() keeps the text, cuts
 * a large one into stretches at line ends, lets parseStretch() split each into groups line by
 * line, and joins the groups into mSections in text order. An entry therefore has meaning only
 * while the text it was parsed from is still in mData. Plain keys and values take short paths; the
 * others go through unescapeKey(), or through unescapeValue() and textToVariant().
 */
#include "inireader.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <future>
#include <vector>

namespace {

// Compares with fixed characters, so the result depends on no locale, and bytes from 0x80 on,
// negative where char is signed, simply are no blanks.
bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The characters that readLine() looks at, by a table.
struct SpecialCharacters
{
    bool is[256] = {};
    constexpr SpecialCharacters()
    {
        // The cast to uchar puts bytes from 0x80 on at indexes 128 to 255 where char is signed;
        // isSpecial() has to index the same way.
        for (const char ch : {'\n', '\r', '\\', '"', ';', '='})
            is[uchar(ch)] = true;
    }
};
constexpr SpecialCharacters kSpecial;

bool isSpecial(char ch)
{
    return kSpecial.is[uchar(ch)];
}

// Where the next line that starts with "[" begins (its line end), or the
// end of the data: "[" is rare elsewhere, and memchr finds it fast.
qsizetype nextSectionAt(const QByteArray& data, qsizetype from)
{
    const char* text = data.constData();
    const qsizetype size = data.size();
    for (qsizetype pos = from; pos < size;) {
        const void* found = std::memchr(text + pos, '[', size_t(size - pos));
        if (!found)
            break;
        const qsizetype at = static_cast<const char*>(found) - text;
        // A "[" within a value or after leading blanks is passed over. That is good enough, as the
        // result only sizes a reservation.
        if (at > from && text[at - 1] == '\n')
            return at - 1;
        pos = at + 1;
    }
    return size;
}

// One logical line from `pos` on: its start and length without leading
// blanks, and the place of its first "=" outside quotes (or -1). Comment
// lines are skipped; a ";" later in the line ends it. A backslash at the
// end of a line continues it, and so does a line end inside quotes.
bool readLine(const QByteArray& data, qsizetype& pos, qsizetype& lineStart, qsizetype& lineLength,
              qsizetype& equalsPos)
{
    const qsizetype size = data.size();
    const char* text = data.constData();
    bool inQuotes = false;
    equalsPos = -1;

    lineStart = pos;
    // Line ends count as blanks here, so this also steps over empty lines and over the line end at
    // which the previous call stopped.
    while (lineStart < size && isSpace(text[lineStart]))
        ++lineStart;

    qsizetype i = lineStart;
    while (i < size) {
        char ch = text[i];
        while (!isSpecial(ch)) {
            if (++i == size)
                goto done;
            ch = text[i];
        }
        // From here on `i` is one past the special character, so its own place is i - 1.
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The character after a backslash is taken unseen, so \" leaves inQuotes alone and \;
            // does not end the line. A line end of two characters is taken whole; its second half
            // would otherwise end the line.
            if (i < size) {
                const char escaped = text[i++];
                if (i < size) {
                    const char next = text[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else {  // ';'
            // A comment at the line's start: lineStart moves to the next text that is not blank
            // and the loop goes on from there. equalsPos is still -1, as nothing came before the
            // ";".
            if (i == lineStart + 1) {
                while (i < size && text[i] != '\n' && text[i] != '\r')
                    ++i;
                while (i < size && isSpace(text[i]))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                // Steps back so that the next call starts at the ";" and drops the rest as a
                // comment: "a=1;note" gives the line "a=1" now, and "note" is skipped by the next
                // call.
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    lineLength = i - lineStart;
    // Blank and comment lines were stepped over, so an empty line means the end of the data and
    // callers can loop until false.
    return lineLength > 0;
}

// Narrows the range in place and copies nothing; a range of blanks alone ends with length 0.
void trimmed(const char* data, qsizetype& start, qsizetype& length)
{
    while (length > 0 && isSpace(data[start])) {
        ++start;
        --length;
    }
    while (length > 0 && isSpace(data[start + length - 1]))
        --length;
}

// Characters before `limit` came from escapes or quotes and stay even if they are blanks: a\x20
// followed by two spaces gives "a" and one space.
void chopTrailingSpaces(QString& text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
}

// The result -1 doubles as the test for "no hex digit" in the loops of unescapeValue().
int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The value text as QSettings unescapes it; true when it is a list (an
// unquoted "," in it), whose elements are then in `list`.
bool unescapeValue(const char* str, qsizetype size, QString& result, QStringList& list)
{
    static const char escapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                          {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    // Unlike inQuotes, this stays set after the closing quote until the next comma ends the
    // element, and it turns off the chopping of trailing blanks for that element.
    bool currentQuoted = false;
    qsizetype i = 0;
    qsizetype chopLimit = 0;

    auto skipSpaces = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t'))
            ++i;
    };

    skipSpaces();
    chopLimit = result.size();
    while (i < size) {
        const char ch = str[i];
        if (ch == '\\') {
            ++i;
            if (i >= size)
                break;
            const char code = str[i++];
            bool named = false;
            for (const auto& escape : escapeCodes) {
                if (code == escape[0]) {
                    result += QLatin1Char(escape[1]);
                    named = true;
                    break;
                }
            }
            if (!named) {
                if (code == 'x') {
                    if (i < size && hexValue(str[i]) >= 0) {
                        char16_t value = 0;
                        // Takes as many hex digits as follow and keeps the low 16 bits: \x41 is
                        // "A", while \x12345 becomes 0x2345. An "x" without a digit after it adds
                        // nothing.
                        while (i < size && hexValue(str[i]) >= 0)
                            value = char16_t((value << 4) + hexValue(str[i++]));
                        result += QChar(value);
                    }
                } else if (code >= '0' && code <= '7') {
                    // Octal, with `code` as the first digit: \101 goes 1, 8, 65 and gives "A".
                    char16_t value = char16_t(code - '0');
                    while (i < size && str[i] >= '0' && str[i] <= '7')
                        value = char16_t((value << 3) + (str[i++] - '0'));
                    result += QChar(value);
                } else if (code == '\n' || code == '\r') {
                    if (i < size && (str[i] == '\n' || str[i] == '\r') && str[i] != code)
                        ++i;
                }
                // Any other character after a backslash is dropped.
            }
            chopLimit = result.size();
        } else if (ch == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks between a closing quote and what follows belong to no text.
                skipSpaces();
                chopLimit = result.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!currentQuoted)
                chopTrailingSpaces(result, chopLimit);
            // The first unquoted comma turns the value into a list. For "1, 2 ,3" each comma
            // stores the element before it, "1" and then "2" with its trailing blank chopped, and
            // the "3" is added after the loop.
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(result);
            result.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = result.size();
        } else {
            // Starts at i + 1 because the current character may be a comma inside quotes, which
            // has to be taken for the loop to advance. The characters that end the run are ASCII,
            // so no UTF-8 sequence is cut in two.
            qsizetype end = i + 1;
            while (end < size && str[end] != '\\' && str[end] != '"' && str[end] != ',')
                ++end;
            result += QString::fromUtf8(str + i, end - i);
            i = end;
        }
    }
    if (!currentQuoted)
        chopTrailingSpaces(result, chopLimit);
    // The last element has no comma after it; "a," thus gives "a" and an empty element.
    if (isList)
        list.append(result);
    return isList;
}

// Decodes the "@" forms of one unescaped text. "@@" stands for a literal "@", so "@@ByteArray(1)"
// is the text "@ByteArray(1)"; a text with "@" that fits none of the forms stays as it is.
QVariant textToVariant(const QString& text)
{
    if (text.startsWith(QLatin1Char('@'))) {
        if (text.endsWith(QLatin1Char(')'))) {
            // Each character becomes one byte: \xc3\xa9 in the value arrives here as two
            // characters and leaves as the bytes C3 A9, which textOf() then reads as UTF-8.
            if (text.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(QStringView(text).mid(11).chopped(1).toLatin1());
            if (text.startsWith(QLatin1String("@String(")))
                return QVariant(text.mid(8).chopped(1));
            // "@Invalid()", and the variant forms that no project text holds.
            if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("))
                || text.startsWith(QLatin1String("@Rect(")) || text.startsWith(QLatin1String("@Size("))
                || text.startsWith(QLatin1String("@Point(")) || text == QLatin1String("@Invalid()"))
                return QVariant();
        }
        if (text.startsWith(QLatin1String("@@")))
            return QVariant(text.mid(1));
    }
    return QVariant(text);
}

} // namespace

// Turns "\" into the level separator "/", and %XX or %UXXXX into one UTF-16 unit: "a%20b" is "a
// b". The number is no UTF-8 byte, so "%C3%A9" gives two characters.
QString IniReader::unescapeKey(const char* data, qsizetype size)
{
    const QString decoded = QString::fromUtf8(data, size);
    const qsizetype length = decoded.size();
    QString result;
    result.reserve(length);
    qsizetype i = 0;
    while (i < length) {
        const char16_t ch = decoded.at(i).unicode();
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == length - 1) {
            result += QChar(ch);
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded.at(i + 1) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        // Too few characters left for the digits: the "%" stands for itself and the rest is read
        // as ordinary text, so "%4" stays "%4". Digits that are not hex are treated the same way
        // below.
        if (first + digits > length) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        const ushort value = QStringView(decoded).mid(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(value);
        i = first + digits;
    }
    return result;
}

namespace {

// The entries of a stretch of the text: after a section line, or (the
// first group of a stretch that starts within a section) before any.
struct Group
{
    bool header = false;
    QString name;
    QList<IniReader::Entry> entries;
};

struct Stretch
{
    std::vector<Group> groups;
    // Start of the first line in the stretch that could not be read, or -1.
    qsizetype errorOffset = -1;
    bool crossed = false;  // a line runs on beyond the stretch's end
};

// The lines that start in [from, end); `end` is a line end of the text.
void parseStretch(const QByteArray& data, qsizetype from, qsizetype end, Stretch& out)
{
    const char* text = data.constData();
    qsizetype pos = from;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equalsPos = -1;
    while (readLine(data, pos, lineStart, lineLength, equalsPos)) {
        // This line belongs to the next stretch, which reads it itself; going on would store it
        // twice.
        if (lineStart >= end)
            break;
        // A line that ends with the stretch leaves `pos` at most at `end`. Beyond it, the next
        // stretch has begun in the middle of this line, so its result is of no use either.
        if (pos > end) {
            out.crossed = true;
            return;
        }
        if (text[lineStart] == '[') {
            // The search stays within the line. Without a "]" the error is noted, but the rest of
            // the line still serves as the name and the group is made.
            const char* close = static_cast<const char*>(std::memchr(text + lineStart, ']', size_t(lineLength)));
            qsizetype nameStart = lineStart + 1;
            qsizetype nameLength = lineLength - 1;
            if (!close) {
                if (out.errorOffset < 0)
                    out.errorOffset = lineStart;
            } else {
                nameLength = close - (text + nameStart);
            }
            trimmed(text, nameStart, nameLength);
            const QByteArray raw(text + nameStart, nameLength);
            Group group;
            group.header = true;
            // "[General]" in any case is the section with the empty name; "[%General]" is the one
            // really called "General".
            if (raw.compare("general", Qt::CaseInsensitive) == 0)
                group.name.clear();
            else if (raw.compare("%general", Qt::CaseInsensitive) == 0)
                group.name = QString::fromLatin1(raw.mid(1));
            else
                group.name = IniReader::unescapeKey(raw.constData(), raw.size());
            // Room for the entries up to the next section, taking a line
            // for every 20 bytes (a project text has some 30 per line).
            const qsizetype extent = std::min(nextSectionAt(data, pos), end) - pos;
            // `pos` is not beyond `end` here, so the extent is not negative; 2000 bytes up to the
            // next section reserve room for 101 entries.
            group.entries.reserve(extent / 20 + 1);
            out.groups.push_back(std::move(group));
            continue;
        }
        // A line without "=" gives no entry, but reading goes on and the entries after it are
        // still found.
        if (equalsPos < 0) {
            if (text[lineStart] != ';' && out.errorOffset < 0)
                out.errorOffset = lineStart;
            continue;
        }
        // Entries before any section line: the group stays without a header, and parse() decides
        // which section it continues.
        if (out.groups.empty()) {
            out.groups.emplace_back();
            out.groups.back().entries.reserve((end - from) / 20 + 1);
        }
        IniReader::Entry entry;
        entry.keyStart = lineStart;
        entry.keyLength = equalsPos - lineStart;
        trimmed(text, entry.keyStart, entry.keyLength);
        // Only the key is trimmed. Blanks around the value stay in its range, so "a = 1" has the
        // value " 1", which isPlain() turns down and unescapeValue() cleans up.
        entry.valueStart = equalsPos + 1;
        entry.valueLength = lineStart + lineLength - entry.valueStart;
        out.groups.back().entries.append(entry);
    }
}

// Texts from this size on are parsed in stretches side by side.
constexpr qsizetype kStretchBytes = 2 * 1024 * 1024;
constexpr int kMaxStretches = 4;

} // namespace

bool IniReader::parse(const QByteArray& data)
{
    mData = data;
    mSections.clear();
    mSectionIndex.clear();
    mErrorOffset = -1;

    const qsizetype size = mData.size();
    const qsizetype start = mData.startsWith("\xef\xbb\xbf") ? 3 : 0;
    // The stretches end at line ends; where a value runs on over one of
    // them (quoted, or continued by a backslash), the text is read in one.
    QList<qsizetype> ends;
    // Texts below 2 MB give 0 parts and one of 5 MB gives at most 2; with fewer than 2 parts the
    // loop does not run and the whole text is one stretch.
    const int parts = int(std::min<qsizetype>({kMaxStretches, QThread::idealThreadCount(), size / kStretchBytes}));
    for (int part = 1; part < parts; ++part) {
        const void* found = std::memchr(mData.constData() + size * part / parts, '\n', size_t(size - size * part / parts));
        const qsizetype at = found ? static_cast<const char*>(found) - mData.constData() : size;
        // Keeps the ends strictly rising: when one long line spans several cut positions, they
        // find the same line end and it is taken once.
        if (at < size && at > (ends.isEmpty() ? start : ends.constLast()))
            ends << at;
    }
    ends << size;
    // Sized before the threads start and not resized while they run; each thread writes only its
    // own element, so no lock is needed.
    std::vector<Stretch> stretches(std::size_t(ends.size()));
    {
        std::vector<std::future<void>> running;
        for (qsizetype i = 1; i < ends.size(); ++i) {
            running.push_back(std::async(std::launch::async, [this, &ends, &stretches, i]() {
                parseStretch(mData, ends.at(i - 1), ends.at(i), stretches[std::size_t(i)]);
            }));
        }
        parseStretch(mData, start, ends.first(), stretches.front());
        // Waits for each thread and passes on an exception from it. `ends` and `stretches` are
        // used by reference and must outlive the threads.
        for (std::future<void>& done : running)
            done.get();
    }
    // The first stretch starts at a true line start, and each later one does so only if none
    // before it crossed its end. After a crossing all results are therefore dropped and the text
    // is read once more as a single stretch.
    if (std::any_of(stretches.cbegin(), stretches.cend(), [](const Stretch& s) { return s.crossed; })) {
        stretches.assign(1, Stretch());
        parseStretch(mData, start, size, stretches.front());
    }

    int current = -1;
    auto sectionNamed = [this](const QString& name) {
        // A name met again gives the section made first, so parts of a section scattered over the
        // text end up together.
        const auto found = mSectionIndex.constFind(name);
        if (found != mSectionIndex.constEnd())
            return *found;
        mSections.append(Section{name, {}});
        mSectionIndex.insert(name, int(mSections.size() - 1));
        return int(mSections.size() - 1);
    };
    // The groups in the order of the text, each with its section; a section
    // of more than one group is made at its full size at once, and each
    // group is freed once it is in.
    std::vector<std::pair<Group*, int>> placed;
    for (Stretch& stretch : stretches) {
        // The stretches are visited in text order, so the first error found is the first one in
        // the text.
        if (mErrorOffset < 0)
            mErrorOffset = stretch.errorOffset;
        for (Group& group : stretch.groups) {
            // A group without a header continues the section that the stretch before it ended in;
            // at the start of the text it goes to the section with the empty name.
            if (group.header || current < 0)
                current = sectionNamed(group.name);
            // Sections are noted by index because mSections may move its elements as it grows. The
            // pointers to the groups hold, as no stretch gains or loses groups any more.
            placed.emplace_back(&group, current);
        }
    }
    std::vector<qsizetype> sizes(std::size_t(mSections.size()), 0);
    std::vector<int> groups(std::size_t(mSections.size()), 0);
    for (const auto& [group, section] : placed) {
        sizes[std::size_t(section)] += group->entries.size();
        ++groups[std::size_t(section)];
    }
    for (const auto& [group, section] : placed) {
        QList<Entry>& entries = mSections[section].entries;
        if (groups[std::size_t(section)] == 1) {
            // The only group of its section hands over its list without copying an entry.
            entries = std::move(group->entries);
            continue;
        }
        if (entries.isEmpty())
            entries.reserve(sizes[std::size_t(section)]);
        entries.append(group->entries);
        group->entries = QList<Entry>();
    }
    // False only reports that some line could not be read; the sections are filled all the same.
    return mErrorOffset < 0;
}

int IniReader::lineAt(qsizetype offset) const
{
    offset = qBound<qsizetype>(0, offset, mData.size());
    return int(QByteArrayView(mData.constData(), offset).count('\n')) + 1;
}

// Null for an unknown name. The pointer leads into mSections, which the next parse() clears.
const IniReader::Section* IniReader::section(const QString& name) const
{
    const auto found = mSectionIndex.constFind(name);
    return found == mSectionIndex.constEnd() ? nullptr : &mSections.at(*found);
}

QString IniReader::key(const Entry& entry) const
{
    const char* text = mData.constData() + entry.keyStart;
    // Most keys are plain: letters, digits and level separators.
    bool plain = true;
    // Bytes from 0x80 on need UTF-8 decoding and "%" needs unescaping; without either, Latin-1
    // gives the same text and only the separators are left to replace.
    for (qsizetype i = 0; i < entry.keyLength && plain; ++i)
        plain = text[i] != '%' && uchar(text[i]) < 0x80;
    if (plain) {
        QString key = QString::fromLatin1(text, entry.keyLength);
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return key;
    }
    return unescapeKey(text, entry.keyLength);
}

bool IniReader::isPlain(const Entry& entry) const
{
    // Nothing to unescape, unquote, split or trim.
    const char* raw = mData.constData() + entry.valueStart;
    const qsizetype size = entry.valueLength;
    // The test for size 0 must come first, as raw[size - 1] would otherwise lie before the value.
    return size == 0
        || (raw[0] != ' ' && raw[0] != '\t' && raw[0] != '@' && raw[size - 1] != ' ' && raw[size - 1] != '\t'
            && std::none_of(raw, raw + size, [](char ch) { return ch == '"' || ch == '\\' || ch == ','; }));
}

// Gives a view into mData without a copy, valid as long as that text stays. False is no error: the
// value needs decoding, and valueText() or value() can do it.
bool IniReader::asciiText(const Entry& entry, QByteArrayView* text) const
{
    const char* raw = mData.constData() + entry.valueStart;
    qsizetype size = entry.valueLength;
    if (size == 0) {
        *text = QByteArrayView("", 0);
        return true;
    }
    // Quoted as a whole: the text between the quotes, unless it is of an
    // "@" form or empty (a null text).
    const bool quoted = size >= 2 && raw[0] == '"' && raw[size - 1] == '"';
    if (quoted) {
        ++raw;
        size -= 2;
        if (size == 0 || raw[0] == '@')
            return false;
    } else if (raw[0] == ' ' || raw[0] == '\t' || raw[0] == '@' || raw[size - 1] == ' ' || raw[size - 1] == '\t') {
        return false;
    }
    // Quotes at both ends do not prove a single quoted text: "a","b" also has them, and its inner
    // quotes turn it down here. A comma is only allowed within quotes, where it does not split a
    // list.
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = raw[i];
        if (ch == '"' || ch == '\\' || uchar(ch) >= 0x80 || (!quoted && ch == ','))
            return false;
    }
    *text = QByteArrayView(raw, size);
    return true;
}

QString IniReader::valueText(const Entry& entry) const
{
    if (entry.valueLength == 0)
        return QStringLiteral("");
    if (isPlain(entry))
        return QString::fromUtf8(mData.constData() + entry.valueStart, entry.valueLength);
    // Lists come back joined by commas without their quotes, so the borders of elements that
    // contain commas are lost.
    return textOf(value(entry));
}

QVariant IniReader::value(const Entry& entry) const
{
    // Most values are plain.
    if (entry.valueLength == 0)
        return QVariant(QStringLiteral(""));
    if (isPlain(entry))
        return QVariant(QString::fromUtf8(mData.constData() + entry.valueStart, entry.valueLength));

    QString text;
    QStringList list;
    if (!unescapeValue(mData.constData() + entry.valueStart, entry.valueLength, text, list))
        return textToVariant(text);
    // A list: every element as a text, unless one is of an "@" form.
    QVariantList variants;
    bool plain = true;
    for (QString& element : list) {
        if (element.startsWith(QLatin1Char('@'))) {
            // One "@" not followed by another marks a form, or stands alone; the elements then
            // cannot be returned as plain texts.
            if (element.size() < 2 || element.at(1) != QLatin1Char('@')) {
                plain = false;
                break;
            }
            element.remove(0, 1);
        }
    }
    if (plain)
        return QVariant(list);
    // Undo the "@@" removal and decode each element.
    QStringList again;
    unescapeValue(mData.constData() + entry.valueStart, entry.valueLength, text, again);
    for (const QString& element : qAsConst(again))
        variants.append(textToVariant(element));
    return QVariant(variants);
}

QString IniReader::textOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QStringList:
        return v.toStringList().join(QLatin1Char(','));
    case QMetaType::QByteArray:
        // Byte arrays are read as UTF-8 here and in the list case below, whichever characters they
        // were made from in textToVariant().
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::QVariantList: {
        QStringList texts;
        for (const QVariant& element : v.toList())
            texts << (element.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(element.toByteArray())
                                                                       : element.toString());
        return texts.join(QLatin1Char(','));
    }
    default:
        return v.toString();
    }
}
