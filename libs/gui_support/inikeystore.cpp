/*
 * Parses an INI file into sections of lines and writes it back with few changes. load() keeps the
 * raw text of a line beside its trimmed key and value; save() writes that raw text and rebuilds
 * only entries whose text is empty, which is how setValue marks a change. Lines before the first
 * header go into an unnamed section that lookups skip, so they are kept but cannot be reached by
 * name. Of duplicate keys or sections, value() and setValue() use the first. Call load() before
 * save(), which writes to the loaded path.
 */
#include "inikeystore.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr qint64 maxFileSize = 64 * 1024 * 1024;

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        // Tabs are let through. 0x85, 0x2028 and 0x2029 lie outside the ASCII range but are line
        // separators in Unicode.
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F || c == QChar(0x2028)
            || c == QChar(0x2029) || c == QChar(0x85))
            return true;
    }
    return false;
}

} // namespace

bool IniKeyStore::sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IniKeyStore::isAcceptedSectionName(const QString& name)
{
    // load() ends a name at the first "]", so "a]b" would come back as "a". It also trims names,
    // so blanks at the ends would be lost.
    return !name.isEmpty() && name.trimmed() == name && !hasControlCharacter(name)
           && !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('['));
}

bool IniKeyStore::isAcceptedKey(const QString& key)
{
    // load() splits at the first "=", so a key "a=b" with value 1 would be read back as key "a"
    // with value "b=1".
    return !key.isEmpty() && key.trimmed() == key && !hasControlCharacter(key) && !key.contains(QLatin1Char('='))
           && !key.startsWith(QLatin1Char('[')) && !key.startsWith(QLatin1Char(';'));
}

bool IniKeyStore::isAcceptedValue(const QString& value)
{
    return !hasControlCharacter(value);
}

bool IniKeyStore::load(const QString& path)
{
    mSections.clear();
    mModified = false;
    mError.clear();
    mFileName = path;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        mError = file.errorString();
        return false;
    }
    // Reading one byte past the limit tells a file of exactly 64 MiB, which is accepted, from a
    // larger one without reading all of the latter.
    const QByteArray data = file.read(maxFileSize + 1);
    if (data.size() > maxFileSize || data.contains('\0')) {
        mError = QStringLiteral("not a text file");
        return false;
    }

    // Stateless makes an incomplete sequence at the end of the data an error too, so such a file
    // is taken as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    mLatin1 = utf8.hasError();
    // Latin-1 maps each byte to one character, so this second decoding cannot fail.
    if (mLatin1)
        text = QString::fromLatin1(data);
    // LF is chosen only when the file has line feeds and none follows a carriage return; a file
    // without line breaks gets CRLF.
    mLineEnd = data.contains("\r\n") || !data.contains('\n') ? QStringLiteral("\r\n") : QStringLiteral("\n");

    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a line feed splits into one piece too many: "a\nb\n" gives "a", "b" and
    // "". Kept, the last piece would add a blank line with every save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The unnamed section comes first, so mSections.last() below is valid even before a header is
    // met.
    mSections.append(Section());
    for (QString raw : qAsConst(lines)) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A line without a closing bracket falls through and is kept as an ordinary line. For
            // "[a] ; note" the name is "a", and the raw header keeps the note.
            if (close > 0) {
                Section section;
                section.name = line.mid(1, close - 1).trimmed();
                section.header = raw;
                mSections.append(section);
                continue;
            }
        }
        Line entry;
        entry.text = raw;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 rules out a missing "=" (-1) and an empty key (0), so "=5" stays plain text.
        // "a=b=c" gives key "a" and value "b=c".
        if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')) && eq > 0) {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        mSections.last().lines.append(entry);
    }
    return true;
}

bool IniKeyStore::save()
{
    QString text;
    for (const Section& section : qAsConst(mSections)) {
        // Sections added by setValue have no header text yet, so it is built from the name.
        if (!section.name.isEmpty())
            text += (section.header.isEmpty() ? QStringLiteral("[%1]").arg(section.name) : section.header) + mLineEnd;
        // An empty text with a key is a new or changed entry; with no key either, it is a blank
        // line and is written as one.
        for (const Line& line : section.lines)
            text += (line.text.isEmpty() && !line.key.isEmpty() ? line.key + QLatin1Char('=') + line.value : line.text)
                    + mLineEnd;
    }
    QSaveFile file(mFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        mError = file.errorString();
        return false;
    }
    const QByteArray bytes = mLatin1 ? text.toLatin1() : text.toUtf8();
    // A short write returns before commit(), so the old file stays in place. mModified is cleared
    // only after success.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        mError = file.errorString();
        return false;
    }
    mModified = false;
    return true;
}

IniKeyStore::Section* IniKeyStore::findSection(const QString& name)
{
    for (Section& section : mSections) {
        if (!section.name.isEmpty() && sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const IniKeyStore::Section* IniKeyStore::findSection(const QString& name) const
{
    return const_cast<IniKeyStore*>(this)->findSection(name);
}

QStringList IniKeyStore::sectionNames() const
{
    QStringList names;
    for (const Section& section : mSections) {
        if (!section.name.isEmpty())
            names << section.name;
    }
    return names;
}

bool IniKeyStore::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList IniKeyStore::keys(const QString& section) const
{
    QStringList result;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                result << line.key;
        }
    }
    return result;
}

bool IniKeyStore::contains(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (sameName(line.key, key))
                return true;
        }
    }
    return false;
}

QString IniKeyStore::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty() && sameName(line.key, key))
                return line.value;
        }
    }
    return defaultValue;
}

bool IniKeyStore::setValue(const QString& section, const QString& key, const QString& value)
{
    // The three checks come before any change, so a refused call does not leave an empty new
    // section behind.
    if (!isAcceptedSectionName(section) || !isAcceptedKey(key) || !isAcceptedValue(value))
        return false;
    // A value keeps no blanks at its ends: a reader would not see them.
    const QString stored = value.trimmed();
    // The pointer leads into mSections and holds only until a section is added or removed.
    Section* s = findSection(section);
    if (!s) {
        Section added;
        added.name = section;
        mSections.append(added);
        s = &mSections.last();
    }
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            // Setting an equal value keeps the raw text and does not mark the store as modified.
            // Changing "Name = 5" to 6 drops the raw text, so it is saved as "Name=6".
            if (line.value != stored) {
                line.value = stored;
                line.text.clear();
                mModified = true;
            }
            return true;
        }
    }
    // New keys go after the last key, before trailing blank and comment lines.
    qsizetype at = s->lines.size();
    // With "a=1", "b=2" and a blank line, at goes from 3 to 2 and the new key lands above the
    // blank. Without any key it reaches 0, directly below the header.
    while (at > 0 && s->lines.at(at - 1).key.isEmpty())
        --at;
    s->lines.insert(at, Line{key, stored, QString()});
    mModified = true;
    return true;
}

void IniKeyStore::removeKey(const QString& section, const QString& key)
{
    for (Section& s : mSections) {
        if (s.name.isEmpty() || !sameName(s.name, section))
            continue;
        // Counting down keeps the indexes still to be visited right after removeAt.
        for (qsizetype i = s.lines.size() - 1; i >= 0; --i) {
            if (!s.lines.at(i).key.isEmpty() && sameName(s.lines.at(i).key, key)) {
                s.lines.removeAt(i);
                mModified = true;
            }
        }
    }
}

void IniKeyStore::removeSection(const QString& section)
{
    for (qsizetype i = mSections.size() - 1; i >= 0; --i) {
        if (!mSections.at(i).name.isEmpty() && sameName(mSections.at(i).name, section)) {
            // The section's comment and blank lines go with it, as they are stored in the same
            // list.
            mSections.removeAt(i);
            mModified = true;
        }
    }
}
