/*
 * Turns the bytes of an EDS text into an ordered list of sections with their keys, and answers
 * lookups by name. load() reads the file within the size bound and passes the bytes to parse(),
 * which decodes them, walks the text line by line and stops at the first malformed line through
 * fail(). Names are stored lowered, so a lookup lowers the asked name first and then compares
 * exactly. mSectionIndex and the remembered last section hold positions in mSections, so they have
 * to be cleared together with it. Repeated sections and keys leave a warning instead of an error.
 */
#include "edsinifile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Section and key names in lower case. Names are ASCII almost always: those
// are lowered here without the Unicode tables, and one without capitals is
// shared as it is.
QString lowered(QStringView name)
{
    const QChar *chars = name.data();
    const qsizetype size = name.size();
    QString result(size, Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        // Lowering outside ASCII needs the Unicode tables and may change the length, so the
        // half-filled result is given up here.
        if (c >= 0x80)
            return name.toString().toLower();
        out[i] = (c >= 'A' && c <= 'Z') ? QChar(char16_t(c + ('a' - 'A'))) : chars[i];
    }
    return result;
}

QString lowered(const QString &name)
{
    const QChar *chars = name.constData();
    const qsizetype size = name.size();
    // Position of the first capital: 0 for "PDOMapping", -1 for "datatype". The scan runs on after
    // finding it, because a later non-ASCII character must still send the name to toLower().
    qsizetype first = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80)
            return name.toLower();
        if (first < 0 && c >= 'A' && c <= 'Z')
            first = i;
    }
    if (first < 0)
        return name;
    // The copy shares its characters until data() detaches it, so the caller's string stays
    // unchanged.
    QString result = name;
    QChar *out = result.data();
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = out[i].unicode();
        if (c >= 'A' && c <= 'Z')
            out[i] = QChar(char16_t(c + ('a' - 'A')));
    }
    return result;
}

// A lowered name for a lookup: short ASCII names are lowered into the
// caller's buffer and wrapped without a copy.
class LookupName
{
public:
    explicit LookupName(const QString &name)
    {
        const qsizetype size = name.size();
        // Names longer than the 64 characters of the buffer take the ordinary way and own their
        // text.
        if (size > qsizetype(sizeof(mBuffer) / sizeof(mBuffer[0]))) {
            mName = lowered(name);
            return;
        }
        const QChar *chars = name.constData();
        bool upper = false;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = chars[i].unicode();
            if (c >= 0x80) {
                mName = name.toLower();
                return;
            }
            const bool capital = c >= 'A' && c <= 'Z';
            upper = upper || capital;
            mBuffer[i] = capital ? QChar(char16_t(c + ('a' - 'A'))) : chars[i];
        }
        // fromRawData() does not copy: mName then points into mBuffer and is valid only while this
        // object lives.
        mName = upper ? QString::fromRawData(mBuffer, size) : name;
    }
    // A copied object would carry an mName that still points into the buffer of the first one.
    LookupName(const LookupName &) = delete;
    LookupName &operator=(const LookupName &) = delete;

    const QString &get() const { return mName; }

private:
    QChar mBuffer[64];
    QString mName;
};

// Whether an ASCII key as written is `lower` once lowered.
bool equalsLowered(QStringView raw, const QString &lower)
{
    const qsizetype size = raw.size();
    if (size != lower.size())
        return false;
    const QChar *a = raw.data();
    const QChar *b = lower.constData();
    for (qsizetype i = 0; i < size; ++i) {
        char16_t c = a[i].unicode();
        // A non-ASCII key never matches here, even an equal one. That costs only the sharing, as
        // parse() then lowers the key itself.
        if (c >= 0x80)
            return false;
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + ('a' - 'A'));
        if (c != b[i].unicode())
            return false;
    }
    return true;
}

// Sections up to this many keys are searched in order, larger ones hashed.
constexpr qsizetype kLinearKeys = 16;

} // namespace

// The key must be lowered already. A table that is not empty covers the whole section, so a miss
// in it is final; an empty one means the section is still small enough to scan.
template <typename Key>
qsizetype EdsIniFile::Section::indexOf(Key key) const
{
    if (!mIndex.isEmpty()) {
        const auto it = mIndex.constFind(key.toString());
        return it == mIndex.constEnd() ? -1 : *it;
    }
    for (qsizetype i = 0; i < mEntries.size(); ++i) {
        if (mEntries.at(i).key == key)
            return i;
    }
    return -1;
}

const QString *EdsIniFile::Section::find(QLatin1String key) const
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &mEntries.at(at).value;
}

const QString *EdsIniFile::Section::find(QStringView key) const
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &mEntries.at(at).value;
}

// Does not look for duplicates: the caller must have asked indexOf() first. The 17th key builds
// the table over all entries so far, and from then on each new key is added to it singly.
void EdsIniFile::Section::append(QString key, QString value)
{
    // The key is copied here because the table may still need it below; the value is not used
    // again and is moved.
    mEntries.append(Entry{key, std::move(value)});
    if (!mIndex.isEmpty()) {
        mIndex.insert(std::move(key), mEntries.size() - 1);
    } else if (mEntries.size() > kLinearKeys) {
        mIndex.reserve(mEntries.size() * 2);
        for (qsizetype i = 0; i < mEntries.size(); ++i)
            mIndex.insert(mEntries.at(i).key, i);
    }
}

bool EdsIniFile::load(const QString &fileName)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        mError = QStringLiteral("Cannot open the file: %1").arg(file.errorString());
        return false;
    }
    if (file.size() > maxFileSize) {
        mError = QStringLiteral("The file is too large for an EDS file");
        return false;
    }
    // One byte more than allowed is asked for, so a file that grew after size() or reported too
    // little is still noticed. A file of exactly maxFileSize bytes passes.
    const QByteArray data = file.read(maxFileSize + 1);
    if (data.size() > maxFileSize) {
        mError = QStringLiteral("The file is too large for an EDS file");
        return false;
    }
    return parse(data);
}

void EdsIniFile::clear()
{
    mLastName.clear();
    mLastAt = -1;
    mSections.clear();
    mSectionIndex.clear();
    mOrder.clear();
    mError.clear();
    mWarnings.clear();
}

// Leaves no partly read sections behind, but keeps the warnings gathered so far. The result is
// false so that parse() can return the call directly.
bool EdsIniFile::fail(int line, const QString &message)
{
    mLastName.clear();
    mLastAt = -1;
    mSections.clear();
    mSectionIndex.clear();
    mOrder.clear();
    mError = QStringLiteral("Line %1: %2").arg(line).arg(message);
    return false;
}

QString EdsIniFile::decode(const QByteArray &data)
{
    // UTF-8 when the bytes are valid UTF-8, else Latin-1 (older tools).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Being stateless, the decoder reports a sequence cut off at the end of the data as an error
    // instead of waiting for more bytes.
    QString text = utf8.decode(data);
    // One invalid byte switches the whole text to Latin-1, where each byte is a character and
    // decoding cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    // Left in place, the mark would stand before the '[' of the first line, which would then not
    // be seen as a header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool EdsIniFile::parse(const QByteArray &data)
{
    clear();
    // Checked here too, since parse() can be called without load().
    if (data.size() > maxFileSize) {
        mError = QStringLiteral("The data is too large for an EDS file");
        return false;
    }
    // Plain text has no zero bytes. UTF-16 files with ASCII content have them and end here as
    // well.
    if (data.contains('\0')) {
        mError = QStringLiteral("The file holds binary data, not an EDS text");
        return false;
    }

    const QString text = decode(data);
    const QChar *chars = text.constData();
    const qsizetype length = text.size();
    // One section per '[' at most: reserved, the sections never move while
    // the text is read (current and previous point into the list).
    qsizetype brackets = 0;
    for (qsizetype i = 0; i < length; ++i)
        brackets += chars[i] == QLatin1Char('[');
    mSections.reserve(brackets);
    mSectionIndex.reserve(brackets);
    Section *current = nullptr;
    // The section read before, whose keys are mostly those of the next one
    // in the same order: such a key (and an equal value) is shared.
    const Section *previous = nullptr;
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < length) {
        qsizetype end = pos;
        while (end < length && chars[end] != QLatin1Char('\n') && chars[end] != QLatin1Char('\r'))
            ++end;
        const QStringView raw(chars + pos, end - pos);
        // One line end: "\r\n", "\n" or "\r".
        if (end < length && chars[end] == QLatin1Char('\r') && end + 1 < length
            && chars[end + 1] == QLatin1Char('\n'))
            ++end;
        pos = end + 1;
        ++lineNo;

        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Must come before the control character test, which would reject this mark. It is
        // accepted only on the last line.
        if (line.size() == 1 && line.front() == QChar(0x1A) && pos >= length)
            continue; // DOS end-of-file mark
        // Comment lines were skipped above, so control characters in them do no harm to the load.
        // Tabs inside a line are allowed.
        for (const QChar c : line) {
            if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                return fail(lineNo, QStringLiteral("control character in the text"));
        }

        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                return fail(lineNo, QStringLiteral("section header without ']'"));
            const QStringView rest = line.mid(close + 1).trimmed();
            if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')))
                return fail(lineNo, QStringLiteral("text after the section header"));
            // "[ 1018Sub1 ]" is stored as "1018sub1".
            const QString name = lowered(line.mid(1, close - 1).trimmed());
            if (name.isEmpty())
                return fail(lineNo, QStringLiteral("empty section name"));
            // When a header repeats the section just read, previous and current become the same;
            // the hint below tests for that.
            previous = current;
            auto it = mSectionIndex.constFind(name);
            if (it == mSectionIndex.constEnd()) {
                // The size before the append is the position the new section gets.
                mSectionIndex.insert(name, mSections.size());
                mSections.append(Section());
                current = &mSections.last();
                current->mLine = lineNo;
                // Neighbouring sections tend to be of similar size. The cap keeps one large
                // section from making the next small one reserve as much.
                if (previous)
                    current->mEntries.reserve(qMin(previous->size(), kLinearKeys));
                // Appended in step with mSections, so the name at position i belongs to
                // sectionAt(i). EdsParser::build() relies on this.
                mOrder.append(name);
            } else {
                mWarnings.append(QStringLiteral("Line %1: section [%2] appears again; its keys are merged")
                                     .arg(lineNo)
                                     .arg(name));
                // The merged section keeps the place and the line of its first header.
                current = &mSections[*it];
            }
            continue;
        }

        // The first '=' splits the line, so later ones stay in the value. "Key=" is valid and
        // gives a key that is present with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(lineNo, QStringLiteral("neither a section, a key nor a comment"));
        const QStringView rawKey = line.left(eq).trimmed();
        if (rawKey.isEmpty())
            return fail(lineNo, QStringLiteral("value without a key"));
        if (!current)
            return fail(lineNo, QStringLiteral("key outside of any section"));
        const QStringView rawValue = line.mid(eq + 1).trimmed();
        const qsizetype place = current->mEntries.size();
        // The entry at the same position in the section before: the third key of [1018sub2] is
        // compared with the third of [1018sub1]. Appending to current cannot move it, as previous
        // is another section.
        const Section::Entry *hint =
            previous && previous != current && place < previous->mEntries.size() ? &previous->mEntries.at(place) : nullptr;
        QString key;
        QString value;
        if (hint && equalsLowered(rawKey, hint->key)) {
            key = hint->key;
            value = hint->value == rawValue ? hint->value : rawValue.toString();
        } else {
            key = lowered(rawKey);
            value = rawValue.toString();
        }
        const qsizetype found = current->indexOf(QStringView(key));
        if (found >= 0) {
            mWarnings.append(QStringLiteral("Line %1: key %2 given again; the last value counts")
                                 .arg(lineNo)
                                 .arg(key));
            // The key keeps its first position; only its value changes.
            current->mEntries[found].value = std::move(value);
        } else {
            current->append(std::move(key), std::move(value));
        }
    }

    if (mOrder.isEmpty()) {
        mError = QStringLiteral("The file holds no sections");
        return false;
    }
    return true;
}

const EdsIniFile::Section *EdsIniFile::section(const QString &name) const
{
    const LookupName lookup(name);
    if (mLastAt >= 0 && mLastName == lookup.get())
        return &mSections.at(mLastAt);
    const auto it = mSectionIndex.constFind(lookup.get());
    if (it == mSectionIndex.constEnd())
        return nullptr;
    // The key of the table is kept, not lookup.get(), which may point into the buffer of the local
    // lookup object. The returned pointer holds until the next load(), parse() or clear().
    mLastName = it.key();
    mLastAt = *it;
    return &mSections.at(mLastAt);
}

bool EdsIniFile::hasSection(const QString &section) const
{
    return this->section(section) != nullptr;
}

int EdsIniFile::sectionLine(const QString &section) const
{
    const Section *found = this->section(section);
    return found ? found->line() : 0;
}

QStringList EdsIniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = this->section(section)) {
        names.reserve(found->size());
        for (const Section::Entry &entry : found->mEntries)
            names.append(entry.key);
    }
    return names;
}

bool EdsIniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *found = this->section(section);
    // The temporary LookupName lives to the end of the full expression, so the view into its
    // buffer is valid during find().
    return found && found->find(QStringView(LookupName(key).get())) != nullptr;
}

QString EdsIniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *found = this->section(section);
    if (!found)
        return defaultValue;
    const QString *value = found->find(QStringView(LookupName(key).get()));
    // The default stands for a missing key only; a key with an empty value gives the empty text.
    return value ? *value : defaultValue;
}
