/*
 * Runs the job shared by the object list writers and holds their field formatting. doJob() opens
 * the output, lets the subclass write its header, loads the line's records into mRows and calls
 * the subclass's writeObjectRows() for each object in ascending order. Subclasses reach the
 * records through lineRows(), which is only filled while that loop runs, and build lines with
 * writeRow() or Row, which put the commas, quotes and line end in place.
 */
#include "objectlistgenerator.h"

#include "objectdatabase.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <cmath>

void ObjectListGenerator::doJob()
{
    if (!beginJob() || !openOutput()) {
        endJob();
        return;
    }
    writeHeader();
    // When the records cannot be read the snapshot is emptied, so the list ends up with its header
    // alone.
    if (!mDatabase->getLineRows(mNode, ProjectSnapshot::Objects, mRows))
        mRows = ProjectSnapshot();
    const auto& objects = lineRows().objects;
    int previous = -1;
    // Every object, the dummy objects below 0x1000 too: the list imports
    // back into the project it was written from.
    for (auto it = objects.lowerBound(0x0001); it != objects.cend(); ++it) {
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        const quint16 index = it.key();
        for (int i = separatorLines(previous, index); i > 0; --i)
            out().line(" ");
        previous = index;
        writeObjectRows(index);
        yieldNowAndThen();
    }
    mRows = ProjectSnapshot();
    endJob();
}

namespace {

char16_t csvUnit(QChar c)
{
    return c.unicode();
}

char16_t csvUnit(QLatin1Char c)
{
    return c.unicode();
}

// Through uchar, a Latin-1 character above 0x7F keeps its value: where char is signed, 0xE9 would
// otherwise widen to 0xFFE9.
char16_t csvUnit(char c)
{
    return uchar(c);
}

// Whether the field must be quoted to read back as one field.
template <typename Text>
bool needsCsvQuotes(Text text)
{
    // Has to come first, since front() and back() need at least one character.
    if (text.isEmpty())
        return false;
    if (QChar(csvUnit(text.front())).isSpace() || QChar(csvUnit(text.back())).isSpace())
        return true;
    // One bit per character code; all four codes lie below 64, and the test u < 64 keeps the shift
    // within the width of the mask.
    constexpr quint64 special = (1ull << ',') | (1ull << '"') | (1ull << '\n') | (1ull << '\r');
    for (const auto c : text) {
        const char16_t u = csvUnit(c);
        if (u < 64 && ((special >> u) & 1))
            return true;
    }
    return false;
}

QString quotedCsvField(QStringView text)
{
    QString quoted = text.toString();
    // The text a"b comes out as "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString ObjectListGenerator::csvField(const QString& text)
{
    return needsCsvQuotes(text) ? quotedCsvField(text) : text;
}

void ObjectListGenerator::writeField(CodeWriter& out, QStringView text)
{
    if (needsCsvQuotes(text))
        out << quotedCsvField(text);
    else
        out << text;
}

ObjectListGenerator::Row::~Row()
{
    // A row ends when it goes out of scope, so nothing else may be written to the same output
    // while one is alive.
    mOut << '\n';
}

ObjectListGenerator::Row& ObjectListGenerator::Row::operator<<(QStringView field)
{
    separate();
    writeField(mOut, field);
    return *this;
}

ObjectListGenerator::Row& ObjectListGenerator::Row::operator<<(QLatin1String field)
{
    separate();
    if (needsCsvQuotes(field))
        mOut << quotedCsvField(QString(field));
    else
        mOut << field;
    return *this;
}

ObjectListGenerator::Row& ObjectListGenerator::Row::hex(quint64 value, int width)
{
    // Neither blanks nor the characters that need quotes.
    separate();
    mOut << "0x";
    mOut.hex(value, width);
    return *this;
}

ObjectListGenerator::Row& ObjectListGenerator::Row::number(qint64 value)
{
    separate();
    mOut << value;
    return *this;
}

ObjectListGenerator::Row& ObjectListGenerator::Row::skip(int count)
{
    // An empty field is only its separator: three of them at the start of a row print two commas.
    for (int i = 0; i < count; ++i)
        *this << QStringView();
    return *this;
}

QString ObjectListGenerator::valueColumn(quint16 dataType, const QString& stored, bool wide)
{
    // A stored integer of up to nine digits already written as the column
    // writes it (no sign but a '-', no leading zero, not "-0"): each integer
    // conversion below gives it back as it is or, where it does not fit the
    // type, fails and keeps it. Only the real types write it anew.
    const qsizetype size = stored.size();
    const qsizetype first = size > 0 && stored.at(0) == QLatin1Char('-') ? 1 : 0;
    const qsizetype digits = size - first;
    if (dataType != 8 && dataType != 17 && digits >= 1 && digits <= 9
        && (stored.at(first) != QLatin1Char('0') || size == 1)
        && std::all_of(stored.cbegin() + first, stored.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return stored;
    bool ok = false;
    QString result;
    // Base 0 lets the prefix choose the notation: for type 5 a stored 0x10 becomes 16 and 010,
    // read as octal, becomes 8. A type without a case leaves ok false, so its text is returned as
    // stored.
    switch (dataType) {
    case 2: case 3: case 4: case 16:
        result = QString::number(stored.toInt(&ok, 0));
        break;
    case 5: case 18: case 100: case 101: case 102: case 103: case 104: case 105:
        result = QString::number(stored.toUShort(&ok, 0));
        break;
    case 6: case 7: case 22: case 106: case 107: case 108: case 109: case 110: case 111: case 112:
    case 117: case 118: case 119:
        result = QString::number(stored.toUInt(&ok, 0));
        break;
    case 8: {
        const float value = stored.toFloat(&ok);
        // toFloat() accepts words such as inf and nan; they count as failures here and stay as
        // stored.
        ok = ok && std::isfinite(value);
        result = QString::number(double(value), 'g', QLocale::FloatingPointShortest);
        break;
    }
    case 17: {
        const double value = stored.toDouble(&ok);
        ok = ok && std::isfinite(value);
        result = QString::number(value, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case 21:
        // The width decides what fits: a stored 0xFFFFFFFF becomes 4294967295 when wide, but
        // exceeds the 32-bit signed range otherwise and is kept as text.
        result = wide ? QString::number(stored.toLongLong(&ok, 0)) : QString::number(stored.toInt(&ok, 0));
        break;
    case 24: case 25: case 27:
        result = wide ? QString::number(stored.toULongLong(&ok, 0)) : QString::number(stored.toUInt(&ok, 0));
        break;
    default:
        break;
    }
    return ok ? result : stored;
}

QString ObjectListGenerator::implementationWord(quint8 implementation)
{
    switch (implementation) {
    case 0: return QStringLiteral("ManagedVariable");
    case 1: return QStringLiteral("ManagedConst");
    case 2: return QStringLiteral("Variable");
    case 3: return QStringLiteral("VirtualObject");
    default: return QString();
    }
}

int ObjectListGenerator::separatorLines(int previous, quint16 index)
{
    int lines = 0;
    // The two tests are independent: going from 0x1018 straight to 0x6000 gives two lines, from
    // 0x2000 to 0x6000 one. The starting value -1 counts as below both limits, so a list that
    // begins at 0x2000 still opens with a separator.
    if (index >= 0x2000 && (previous < 0x2000))
        ++lines;
    if (index >= 0x6000 && (previous < 0x6000))
        ++lines;
    return lines;
}

void ObjectListGenerator::writeRow(const QStringList& fields)
{
    // Lists have no indentation: the fields go to the file one by one.
    Row row(out());
    for (const QString& field : fields)
        row << field;
}

QString ObjectListGenerator::yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}
