#pragma once

#include "perlineindex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The project settings the checks and generators read: one row per setting
// with its table, its scope, how its stored text is read and the value an
// empty text stands for. ProjectOptions reads every value through these
// rows (projectoptions.cpp), so that each setting has one reading.
//
// A row's key may stand for a family of items: "%1" for a number
// ("diagsupport_dm%1") and "*" for any text ("fct_*", application function
// names). A row with a plain key takes precedence over a family.
namespace SettingsCatalogue {

enum class Table { General, J1939, Description, EnergyBus, Misc };

// Project: one value. Line: one value per CAN line.
enum class Scope { Project, Line };

// How the values of a per-line setting are stored.
enum class LineRule {
    None,         // a project setting
    LastElement,  // a comma-separated list, one element per line; the lines
                  // beyond the list take its last element
    OwnItem       // one item per line, "_%1" after the name for lines other than 0
};

enum class Type {
    Text,     // the text as stored
    Name,     // the text without the blanks around it (function, file names)
    Decimal,  // a decimal number, blanks around it allowed
    Number,   // a number in C notation ("0x" hexadecimal, leading 0 octal), unsigned
    Signed,   // a number in C notation, signed
    Flag,     // on when it is the number 1 (C notation)
    ByteFlag, // on when the number (C notation) taken as an unsigned 8-bit
              // value is 1 (257 is on)
    Switch,   // on when it is a number of at least 1 (C notation)
    True,     // on when it is "true"
    One,      // on when it is "1" exactly (no blanks, no leading zero)
    DecimalOn, // on when it is an unsigned decimal number other than 0
    Byte,     // a decimal number taken as an unsigned 8-bit value (256 reads as 0)
    Boolean,  // on unless it is empty, "0" or "false" (any case)
    Literal,  // written into C as stored: a number (C notation) or a symbol
    Count     // written into C as stored: a number (C notation) with or without
              // the suffix "u"
};

// What a value that reaches generated C may hold: a number from `minimum`
// to `maximum` (or the number `also`), or with `name` a C name that the
// user's own defines give (a symbol such as "TIMER_TICK").
struct Limit
{
    quint64 minimum = 0;
    quint64 maximum = 0;
    qint64 also = -1;   // -1: none
    bool name = false;
};

struct Row
{
    const char* key;
    Table table;
    Scope scope;
    LineRule rule;
    Type type;
    const char* defaultText;  // what an empty text reads as
    // The values the generated C can hold; nullptr for a setting whose
    // value does not reach the C as a number or symbol.
    const Limit* limit = nullptr;
};

// How an element of a setting with a limit fits it.
enum class Fit {
    Fits,
    NoNumber,    // neither a number of the row's type nor an allowed name
    OutOfRange,  // a number outside the limit
    Control      // holds a line break or another control character
};

// Every row.
const QList<Row>& rows();
// The row of an item: the row with its key, else the first family that
// names it; nullptr when none does.
const Row* find(Table table, const QString& item);

// The readings. A text that is empty after trimming reads as the row's
// default; a text that is no number reads as the number 0 (and *ok false).
qint64 decimal(QStringView text, bool* ok = nullptr);
quint64 number(QStringView text, bool* ok = nullptr);
// A number in C notation that may end in "u" or "U".
quint64 count(QStringView text, bool* ok = nullptr);
qint64 signedNumber(QStringView text, bool* ok = nullptr);
bool flag(QStringView text);
bool switchedOn(QStringView text);
bool boolean(QStringView text);

// The typed reads of a stored text (a whole setting or one element of a
// per-line list) by its row, as ProjectOptions reads its members; a text
// that is empty after trimming reads as the row's default. *ok: the text is
// blank or readable by the row's type.
// Whether the text is on: a row of an on/off type (Flag, ByteFlag, Switch,
// True, One, DecimalOn, Boolean) by that type, another row when its number
// is above 0.
bool isOn(const Row& row, QStringView text, bool* ok = nullptr);
// The number of the text by the row's type (a number above the range of
// qint64 wraps); 1 or 0 for an on/off row; a text row reads as a decimal
// number.
qint64 numberOf(const Row& row, QStringView text, bool* ok = nullptr);
// The same by the item's row (find()); an item without a row reads as a
// decimal number.
bool isOn(Table table, const QString& item, QStringView text, bool* ok = nullptr);
qint64 numberOf(Table table, const QString& item, QStringView text, bool* ok = nullptr);

// Whether an element of the setting (its whole text, or one element of a
// per-line list) is one its limit allows: empty, a number read by the row's
// type within the limit, or a C name where the limit takes one; never a
// text with a line break or another control character. A row without a
// limit takes every text, except that a row read as a decimal number takes
// no number in another C notation ("0x10" is NoNumber: it would read as 0).
Fit fit(const Row& row, QStringView element);
// Whether the row's type reads its text as a decimal number.
bool readsDecimal(Type type);
// "a number from 0 to 255", "a number from 0 to 127 or 255, or a C name".
QString limitText(const Limit& limit);
// What fit() takes of the row: limitText() of its limit, "a decimal number
// from 0 to 255" for a row read as a decimal number, "a decimal number" for
// such a row without a limit.
QString limitText(const Row& row);
// The keys of the limits that name no row (none: each limit reaches its
// setting).
QStringList unusedLimits();

// The name of a table and of a type (messages, tests).
QString tableName(Table table);
QString typeName(Type type);

} // namespace SettingsCatalogue

// A value written into generated C as the project holds it: a number or
// a symbol ("CO_TIMER_INTERVAL").
struct CLiteral
{
    QString text;          // as stored
    bool isNumber = false; // the text is a number in C notation (a count: with or without "u")
    quint64 number = 0;    // that number; 0 for a symbol
};

// A setting with one value per CAN line, read once: element i of the stored
// list belongs to line i, the lines beyond the list take the last element
// and an empty element the setting's default.
template <typename T>
class PerLine
{
public:
    struct Element
    {
        T value{};
        QString text;        // as stored
        bool set = false;    // holds more than blanks
        bool valid = true;   // empty or readable by the setting's type
    };

    PerLine() = default;
    PerLine(QList<Element> elements, T fallback, QString text)
        : mElements(std::move(elements)), mDefault(std::move(fallback)), mText(std::move(text))
    {
    }

    // The value of `line`; the default when the setting holds nothing.
    T at(quint8 line) const { return element(line) ? element(line)->value : mDefault; }
    // The element of `line` as stored; empty when the setting holds nothing.
    QString textAt(quint8 line) const { return element(line) ? element(line)->text : QString(); }
    // Whether the element of `line` holds more than blanks.
    bool isSet(quint8 line) const { return element(line) && element(line)->set; }
    // Whether the element of `line` is empty or readable by the setting's type.
    bool isValid(quint8 line) const { return !element(line) || element(line)->valid; }

    // The stored elements in line order (empty ones read as the default).
    QList<T> values() const
    {
        QList<T> list;
        for (const Element& entry : mElements)
            list.append(entry.value);
        return list;
    }
    int size() const { return int(mElements.size()); }
    // No element holds more than blanks.
    bool isEmpty() const
    {
        for (const Element& entry : mElements) {
            if (entry.set)
                return false;
        }
        return true;
    }
    // Whether the value of one of `lines` satisfies `test`.
    template <typename Lines, typename Test>
    bool anyOf(const Lines& lines, Test test) const
    {
        for (const auto line : lines) {
            if (test(at(quint8(line))))
                return true;
        }
        return false;
    }
    // The stored text as a whole, for the writers that copy the list.
    const QString& text() const { return mText; }

    // The lines whose elements a list for the stack holds, whose entries
    // follow `lines` (the generated lines in their order): every stored
    // element while those lines are 0, 1, ... or one element serves all;
    // otherwise `lines` themselves, so that a line keeps its own element
    // when a line before it is gone.
    QList<quint8> listedLines(const QList<quint8>& lines) const
    {
        if (!listsAsStored(lines))
            return lines;
        QList<quint8> all;
        for (int i = 0; i < mElements.size(); ++i)
            all.append(quint8(i));
        return all;
    }
    // text() with the elements of listedLines(lines).
    QString textFor(const QList<quint8>& lines) const
    {
        if (listsAsStored(lines))
            return mText;
        QStringList parts;
        for (const quint8 line : lines)
            parts.append(textAt(line));
        return parts.join(QLatin1Char(','));
    }
    // values() with the elements of listedLines(lines).
    QList<T> valuesFor(const QList<quint8>& lines) const
    {
        QList<T> list;
        for (const quint8 line : listedLines(lines))
            list.append(at(line));
        return list;
    }
    T fallback() const { return mDefault; }

private:
    bool listsAsStored(const QList<quint8>& lines) const
    {
        if (mElements.size() <= 1)
            return true;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i) != i)
                return false;
        }
        return true;
    }

    const Element* element(quint8 line) const
    {
        if (mElements.isEmpty())
            return nullptr;
        return &mElements.at(perLineIndex(int(mElements.size()), line));
    }

    QList<Element> mElements;
    T mDefault{};
    QString mText;
};
