// The reader's fast way for the plain rows of the objects, sub-objects and
// numbered sections: every row bound straight from the text into
// multi-row inserts, as the setters and the row-by-row import store them.

#include "databasetextconverter.h"

#include "batchinsert.h"
#include "keycolumns.h"
#include "objectdatabase.h"
#include "sqlitestatement.h"
#include "textformlayout.h"

#include <QDebug>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace {

// The metadata of an object or sub-object without any.
constexpr QByteArrayView kNoMetadata("@ByteArray(0)");

// Decimal digits with an optional "-" (leading zeros too, at most 18
// digits): read as QString::toLongLong() reads them.
bool decimalNumber(QByteArrayView text, qint64* value)
{
    qsizetype i = !text.isEmpty() && text.at(0) == '-' ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const char ch = text.at(i);
        if (ch < '0' || ch > '9')
            return false;
        number = number * 10 + (ch - '0');
    }
    *value = text.at(0) == '-' ? -number : number;
    return true;
}

// A text that SQLite's integer affinity stores as the integer of its digits
// and QString::toLongLong() reads as the same number: "0", or decimal digits
// without a leading zero, with an optional "-" (at most 18 digits).
bool canonicalInteger(QByteArrayView text, qint64* value)
{
    const qsizetype i = !text.isEmpty() && text.at(0) == '-' ? 1 : 0;
    if (text.size() > i && text.at(i) == '0' && (text.size() - i > 1 || i > 0))
        return false;
    return decimalNumber(text, value);
}

// "0x" (or "0X") and up to 8 hexadecimal digits, or up to 9 decimal digits,
// at most `maximum`: an index as parseIndex() reads it. False for anything
// else, which parseIndex() may still read.
bool plainIndex(QByteArrayView text, uint maximum, uint* value)
{
    uint number = 0;
    if (text.size() > 2 && text.at(0) == '0' && (text.at(1) == 'x' || text.at(1) == 'X')) {
        if (text.size() > 10)
            return false;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const char ch = text.at(i);
            int digit = -1;
            if (ch >= '0' && ch <= '9')
                digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                digit = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                digit = ch - 'A' + 10;
            if (digit < 0)
                return false;
            number = number * 16 + uint(digit);
        }
    } else {
        if (text.isEmpty() || text.size() > 9)
            return false;
        for (const char ch : text) {
            if (ch < '0' || ch > '9')
                return false;
            number = number * 10 + uint(ch - '0');
        }
    }
    if (number > maximum)
        return false;
    *value = number;
    return true;
}

} // namespace

// Writes the plain rows of an objects or sub-objects section as the setters
// store them (fillObjectRows): prepare() finds the table's columns and what
// each key of the section is, writeAll() writes the rows.
class DatabaseTextConverter::ObjectRowFill
{
public:
    ObjectRowFill(DatabaseTextConverter& converter, const IniReader::Section& section, const PlainRows& rows,
                  bool subObjects)
        : mConverter(converter)
        , mSection(section)
        , mRows(rows)
        , mSubObjects(subObjects)
    {
    }

    // False when the section cannot be written so at all.
    bool prepare();
    // Every row, until the setters refuse one.
    void writeAll();

private:
    using Value = BatchInsert::Value;
    // What each spelling of a key is, found once.
    enum class Use : quint8 { Rejected, Metadata, StringId, DeviceClass, Plain };
    struct Key
    {
        QString name;
        int place = -1;
        Use use = Use::Rejected;
    };
    // A row not written yet, in the order of the text.
    struct Pending
    {
        const PlainRows::Row* row = nullptr;
        quint32 key = 0;  // index * 256 + sub-index
    };

    int placeOf(const QString& name) const;
    bool openInsert();
    void findKeyUses();
    // A row's path as its object and sub-object levels.
    std::pair<QByteArrayView, QByteArrayView> pathOf(const PlainRows::Row& row) const;
    // A row as the setters take it: its path's levels as texts and its cells.
    bool takeAsSetters(const PlainRows::Row& row);
    // The pending rows inserted; a row that is there already is laid over
    // it by the setters. False when the reading ends.
    bool writePending();
    void setRowValues(const PlainRows::Row& row, uint index, uint sub, std::vector<Value>& values) const;
    void setCell(const Key& key, const IniReader::Entry& entry, std::vector<Value>& values,
                 QMap<QString, QString>& metadata) const;
    // A Strings id, as the column's affinity stores it.
    void setId(std::vector<Value>& values, int place, int id) const;

    DatabaseTextConverter& mConverter;
    const IniReader::Section& mSection;
    const PlainRows& mRows;
    const bool mSubObjects;
    QList<Column> mColumns;
    uint mLine = 0;
    int mIndexPlace = -1;
    int mSubPlace = -1;
    int mMetadataPlace = -1;
    std::vector<char> mPlaceholder;
    std::vector<char> mIntegerAffinity;
    std::unique_ptr<BatchInsert> mInsert;
    std::vector<Key> mKeys;
    std::vector<Pending> mPending;
    QList<quint32> mWritten;
};

int DatabaseTextConverter::ObjectRowFill::placeOf(const QString& name) const
{
    for (qsizetype c = 0; c < mColumns.size(); ++c) {
        if (mColumns.at(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

bool DatabaseTextConverter::ObjectRowFill::prepare()
{
    const QString& table = mSection.name;
    mColumns = mConverter.tableColumns(table);
    QString base;
    if (mColumns.isEmpty() || !TextFormLayout::splitLineTable(table, &base, &mLine) || !SqliteStatement::available(mConverter.mConnection))
        return false;
    mIndexPlace = placeOf(QStringLiteral("objectindex"));
    mSubPlace = mSubObjects ? placeOf(QStringLiteral("subindex")) : -1;
    if (mIndexPlace < 0 || (mSubObjects && mSubPlace < 0))
        return false;
    if (!openInsert())
        return false;
    findKeyUses();
    return true;
}

bool DatabaseTextConverter::ObjectRowFill::openInsert()
{
    // As the setters store them: a new row holds 0 in the columns that
    // must have a value, NULL in the others.
    static const char* const objectPlaceholders[] = {"name",     "datatype",     "objecttype", "description",
                                                     "category", "device_class", "fwsupported", "metadata"};
    static const char* const subPlaceholders[] = {"datatype", "accesstype", "implementation", "metadata"};
    mPlaceholder.assign(std::size_t(mColumns.size()), 0);
    mIntegerAffinity.assign(std::size_t(mColumns.size()), 0);
    for (const char* name : mSubObjects ? QList<const char*>(std::begin(subPlaceholders), std::end(subPlaceholders))
                                        : QList<const char*>(std::begin(objectPlaceholders), std::end(objectPlaceholders))) {
        const int place = placeOf(QLatin1String(name));
        if (place >= 0)
            mPlaceholder[std::size_t(place)] = 1;
    }
    QStringList names;
    for (qsizetype c = 0; c < mColumns.size(); ++c) {
        names << TextFormLayout::quoted(mColumns.at(c).name);
        mIntegerAffinity[std::size_t(c)] = mColumns.at(c).type.contains(QLatin1String("int"));
    }
    // A row that is there already ends the statement that holds it; the
    // rows before it stay.
    mInsert = std::make_unique<BatchInsert>(
        mConverter.mConnection,
        QStringLiteral("insert or fail into %1 (%2) values").arg(TextFormLayout::quoted(mSection.name), names.join(QLatin1Char(','))),
        int(mColumns.size()));
    return mInsert->isValid();
}

void DatabaseTextConverter::ObjectRowFill::findKeyUses()
{
    mKeys.assign(std::size_t(mRows.names.size()), Key());
    for (qsizetype n = 0; n < mRows.names.size(); ++n) {
        Key& key = mKeys[std::size_t(n)];
        key.name = QString::fromLatin1(mRows.names.at(n));
        key.place = placeOf(key.name);
        const QString column = key.place >= 0 ? mColumns.at(key.place).name : QString();
        if (column.isEmpty() || column == QLatin1String("objectindex") || column == QLatin1String("subindex"))
            key.use = Use::Rejected;
        else if (!mSubObjects && key.name == QLatin1String("device_class"))
            key.use = Use::DeviceClass;  // the id of its text, stored as given
        else if (column == QLatin1String("metadata"))
            key.use = Use::Metadata;
        else if (column == QLatin1String("name") || column == QLatin1String("description")
                 || (mSubObjects && column == QLatin1String("denotation")))
            key.use = Use::StringId;
        else
            key.use = Use::Plain;
        if (key.use == Use::Metadata)
            mMetadataPlace = key.place;
    }
}

std::pair<QByteArrayView, QByteArrayView> DatabaseTextConverter::ObjectRowFill::pathOf(const PlainRows::Row& row) const
{
    if (!mSubObjects)
        return std::make_pair(row.path, QByteArrayView());
    const qsizetype cut = row.path.indexOf('\\');
    return std::make_pair(row.path.first(cut), row.path.sliced(cut + 1));
}

bool DatabaseTextConverter::ObjectRowFill::takeAsSetters(const PlainRows::Row& row)
{
    QList<QPair<QString, const IniReader::Entry*>> cells;
    cells.reserve(row.end - row.begin);
    for (int c = row.begin; c < row.end; ++c) {
        const PlainRows::Cell& cell = mRows.cells[std::size_t(c)];
        cells.append({mKeys[std::size_t(cell.name)].name, &mSection.entries.at(cell.entry)});
    }
    const auto [objectText, subText] = pathOf(row);
    return mConverter.importObjectRow(mSection, QString::fromLatin1(objectText),
                                      mSubObjects ? QString::fromLatin1(subText) : QString(), cells,
                                      &mSection.entries.at(row.first));
}

bool DatabaseTextConverter::ObjectRowFill::writePending()
{
    const int count = mInsert->pending();
    int from = 0;
    while (from < count) {
        const int done = mInsert->write(from);
        for (int r = from; r < from + done; ++r)
            mWritten.append(mPending[std::size_t(r)].key);
        from += done;
        if (from < count) {
            if (!takeAsSetters(*mPending[std::size_t(from)].row))
                return false;
            ++from;
        }
    }
    mInsert->clear();
    mPending.clear();
    return true;
}

void DatabaseTextConverter::ObjectRowFill::writeAll()
{
    mPending.reserve(BatchInsert::kRows);
    mWritten.reserve(qsizetype(mRows.rows.size()));
    // The cached records of the sub-objects written go, as after the setters.
    const auto forgetWritten = qScopeGuard([this] {
        if (mSubObjects)
            mConverter.mDatabase->forgetTextFormSubs(quint8(mLine), mWritten);
    });
    for (const PlainRows::Row& row : mRows.rows) {
        const auto [objectText, subText] = pathOf(row);
        uint index = 0;
        uint sub = 0;
        if (!plainIndex(objectText, 0xFFFF, &index) || (mSubObjects && !plainIndex(subText, 0xFF, &sub))
            || mConverter.mDatabase->isBlocked()) {
            if (!writePending() || !takeAsSetters(row))
                return;
            continue;
        }
        setRowValues(row, index, sub, mInsert->add());
        mPending.push_back({&row, quint32(index) * 256u + sub});
        if (mInsert->pending() == BatchInsert::kRows && !writePending())
            return;
    }
    writePending();
}

inline void DatabaseTextConverter::ObjectRowFill::setId(std::vector<Value>& values, int place, int id) const
{
    if (mIntegerAffinity[std::size_t(place)])
        values[std::size_t(place)].setInteger(id);
    else
        values[std::size_t(place)].setText(QString::number(id));
}

inline void DatabaseTextConverter::ObjectRowFill::setRowValues(const PlainRows::Row& row, uint index, uint sub,
                                                        std::vector<Value>& values) const
{
    for (int c = 0; c < int(mColumns.size()); ++c) {
        if (mPlaceholder[std::size_t(c)])
            values[std::size_t(c)].setInteger(0);
    }
    values[std::size_t(mIndexPlace)].setInteger(index);
    if (mSubObjects)
        values[std::size_t(mSubPlace)].setInteger(sub);
    QMap<QString, QString> metadata;
    for (int c = row.begin; c < row.end; ++c) {
        const PlainRows::Cell& cell = mRows.cells[std::size_t(c)];
        const Key& key = mKeys[std::size_t(cell.name)];
        if (key.use != Use::Rejected)
            setCell(key, mSection.entries.at(cell.entry), values, metadata);
    }
    if (!metadata.isEmpty() && mMetadataPlace >= 0) {
        Value& stored = values[std::size_t(mMetadataPlace)];
        stored.kind = Value::Blob;
        stored.blob = ObjectDataBase::encodeMetaData(metadata);
    }
}

inline void DatabaseTextConverter::ObjectRowFill::setCell(const Key& key, const IniReader::Entry& entry,
                                                   std::vector<Value>& values, QMap<QString, QString>& metadata) const
{
    const IniReader& reader = mConverter.mReader;
    ObjectDataBase* database = mConverter.mDatabase.data();
    QByteArrayView ascii;
    const bool isAscii = reader.asciiText(entry, &ascii);
    if (key.use == Use::DeviceClass) {
        setId(values, key.place, isAscii ? mConverter.textId(ascii) : database->getStringId(reader.valueText(entry)));
        return;
    }
    if (key.use == Use::Metadata && !isAscii
        && QByteArrayView(reader.data().data() + entry.valueStart, entry.valueLength) == kNoMetadata)
        return;
    QVariant value;
    if (!isAscii) {
        value = mConverter.textOrBytes(entry);
        if (!value.isValid())
            return;
    }
    Value& stored = values[std::size_t(key.place)];
    qint64 number = 0;
    switch (key.use) {
    case Use::Metadata: {
        QMap<QString, QString> decoded;
        ObjectDataBase::decodeMetaData(isAscii ? QVariant(ascii.toByteArray()) : value, decoded);
        if (!decoded.isEmpty())
            metadata = decoded;
        break;
    }
    case Use::StringId:
        setId(values, key.place, isAscii ? mConverter.textId(ascii) : database->getStringId(value.toString()));
        break;
    default:
        if (isAscii) {
            // An empty text of a sub-object leaves the column as it is.
            if (mSubObjects && ascii.isEmpty())
                break;
            if (mIntegerAffinity[std::size_t(key.place)] && canonicalInteger(ascii, &number))
                stored.setInteger(number);
            else
                stored.setUtf8(ascii);
        } else {
            QString text = value.toString();
            if (mSubObjects && text.isEmpty())
                break;
            stored.setText(std::move(text));
        }
    }
}

bool DatabaseTextConverter::fillObjectRows(const IniReader::Section& section, const PlainRows& rows, bool subObjects)
{
    ObjectRowFill fill(*this, section, rows, subObjects);
    if (!fill.prepare())
        return false;
    fill.writeAll();
    return true;
}

// Writes the plain rows of a numbered section as importNumberedRows stores
// them (fillNumberedRows): prepare() finds the table's columns, its key
// columns and how the values of each key of the section are bound;
// writeAll() writes the rows.
class DatabaseTextConverter::NumberedRowFill
{
public:
    NumberedRowFill(DatabaseTextConverter& converter, const IniReader::Section& section, const PlainRows& rows,
                    const QStringList& keyColumns)
        : mConverter(converter)
        , mSection(section)
        , mRows(rows)
        , mKeyColumns(keyColumns)
    {
    }

    // False when the section cannot be written so at all.
    bool prepare();
    // Every row, until a value that is no number ends the reading.
    void writeAll();

private:
    using Value = BatchInsert::Value;
    // The column of each spelling of a key, and how its values are bound.
    enum class Type : quint8 { Number, Blob, Untyped, Text };
    struct Key
    {
        int place = -1;
        Type type = Type::Text;
        bool isString = false;
    };

    // The key columns spelled as the table spells them, of a number type.
    bool findKeyPlaces();
    // Without a unique index nothing is replaced: a row that cannot be
    // inserted ends only its own statement.
    bool lacksUniqueIndex() const;
    bool openInsert();
    void findKeyTypes();
    void writePending();
    // The rows before a value that is no number are written, as one by one.
    void fail(const IniReader::Entry* first, const QString& text);
    // The numbers of the row's path, each up to a "_<direction>".
    bool setKeyValues(const PlainRows::Row& row, const IniReader::Entry* first, std::vector<Value>& values);
    // The first value of each column counts.
    bool setCells(const PlainRows::Row& row, const IniReader::Entry* first, std::vector<Value>& values);
    bool setCell(const Key& key, const IniReader::Entry& entry, const IniReader::Entry* first, Value& stored);

    DatabaseTextConverter& mConverter;
    const IniReader::Section& mSection;
    const PlainRows& mRows;
    const QStringList& mKeyColumns;
    QList<QPair<QString, QString>> mColumns;
    std::vector<int> mKeyPlaces;
    quint64 mKeyBits = 0;
    std::unique_ptr<BatchInsert> mInsert;
    std::vector<Key> mKeys;
};

bool DatabaseTextConverter::NumberedRowFill::prepare()
{
    mColumns = mConverter.columnTypes(mSection.name);
    if (mColumns.isEmpty() || mColumns.size() > 64 || !SqliteStatement::available(mConverter.mConnection))
        return false;
    if (!findKeyPlaces() || !lacksUniqueIndex() || !openInsert())
        return false;
    findKeyTypes();
    return true;
}

bool DatabaseTextConverter::NumberedRowFill::findKeyPlaces()
{
    for (const QString& key : mKeyColumns) {
        int place = -1;
        for (qsizetype c = 0; c < mColumns.size() && place < 0; ++c) {
            if (mColumns.at(c).first == key)
                place = int(c);
        }
        if (place < 0 || !mColumns.at(place).second.contains(QLatin1String("int")))
            return false;
        mKeyPlaces.push_back(place);
        mKeyBits |= quint64(1) << place;
    }
    return true;
}

bool DatabaseTextConverter::NumberedRowFill::lacksUniqueIndex() const
{
    SqliteStatement unique(mConverter.mConnection,
                           QStringLiteral("select count(*) from pragma_index_list(?) where \"unique\""));
    unique.bindText(0, mSection.name);
    return unique.step() && unique.columnInt(0) == 0;
}

bool DatabaseTextConverter::NumberedRowFill::openInsert()
{
    QStringList names;
    for (const auto& column : qAsConst(mColumns))
        names << TextFormLayout::quoted(column.first);
    mInsert = std::make_unique<BatchInsert>(
        mConverter.mConnection,
        QStringLiteral("insert or fail into %1 (%2) values").arg(TextFormLayout::quoted(mSection.name), names.join(QLatin1Char(','))),
        int(mColumns.size()));
    return mInsert->isValid();
}

void DatabaseTextConverter::NumberedRowFill::findKeyTypes()
{
    KeyColumns resolve(mSection.name, mColumns);
    mKeys.assign(std::size_t(mRows.names.size()), Key());
    for (qsizetype n = 0; n < mRows.names.size(); ++n) {
        const KeyColumns::Info& info = resolve.of(QString::fromLatin1(mRows.names.at(n)));
        Key& key = mKeys[std::size_t(n)];
        if (info.column.isEmpty())
            continue;
        key.place = info.place;
        key.isString = info.isString;
        key.type = info.type.contains(QLatin1String("int"))    ? Type::Number
            : info.type.contains(QLatin1String("blob")) ? Type::Blob
            : info.type.isEmpty()                        ? Type::Untyped
                                                         : Type::Text;
    }
}

void DatabaseTextConverter::NumberedRowFill::writePending()
{
    const int count = mInsert->pending();
    int from = 0;
    while (from < count) {
        from += mInsert->write(from);
        if (from < count) {
            qDebug() << Q_FUNC_INFO << mSection.name << "failed:" << mInsert->errorString();
            ++from;
        }
    }
    mInsert->clear();
}

void DatabaseTextConverter::NumberedRowFill::fail(const IniReader::Entry* first, const QString& text)
{
    mInsert->dropLast();
    writePending();
    mConverter.failAt(first, text);
}

void DatabaseTextConverter::NumberedRowFill::writeAll()
{
    for (const PlainRows::Row& row : mRows.rows) {
        const IniReader::Entry* first = &mSection.entries.at(row.first);
        std::vector<Value>& values = mInsert->add();
        if (!setKeyValues(row, first, values) || !setCells(row, first, values))
            return;
        if (mInsert->pending() == BatchInsert::kRows)
            writePending();
    }
    writePending();
}

inline bool DatabaseTextConverter::NumberedRowFill::setKeyValues(const PlainRows::Row& row, const IniReader::Entry* first,
                                                          std::vector<Value>& values)
{
    QByteArrayView rest = row.path;
    for (std::size_t k = 0; k < mKeyPlaces.size(); ++k) {
        const qsizetype cut = k + 1 < mKeyPlaces.size() ? rest.indexOf('\\') : rest.size();
        const QByteArrayView part = rest.first(cut);
        rest = rest.sliced(std::min(rest.size(), cut + 1));
        const qsizetype direction = part.indexOf('_');
        qint64 number = 0;
        if (!decimalNumber(direction < 0 ? part : part.first(direction), &number)) {
            const QString text = QString::fromLatin1(part);
            const QString digits = TextFormLayout::rowNumber(text);
            bool ok = false;
            digits.toLongLong(&ok, 10);
            if (!ok) {
                fail(first, tr("\"%1\" in the table %2 is not a number.").arg(text, mSection.name));
                return false;
            }
            number = QStringView(digits).trimmed().toLongLong(&ok, 10);
            if (!ok) {
                fail(first, tr("the value \"%1\" of the column %2 in the table %3 is not a number.")
                                .arg(digits, mKeyColumns.at(qsizetype(k)), mSection.name));
                return false;
            }
        }
        values[std::size_t(mKeyPlaces[k])].setInteger(number);
    }
    return true;
}

inline bool DatabaseTextConverter::NumberedRowFill::setCells(const PlainRows::Row& row, const IniReader::Entry* first,
                                                      std::vector<Value>& values)
{
    quint64 taken = mKeyBits;
    for (int c = row.begin; c < row.end; ++c) {
        const PlainRows::Cell& cell = mRows.cells[std::size_t(c)];
        const Key& key = mKeys[std::size_t(cell.name)];
        if (key.place < 0 || (taken & (quint64(1) << key.place)))
            continue;
        taken |= quint64(1) << key.place;
        if (!setCell(key, mSection.entries.at(cell.entry), first, values[std::size_t(key.place)]))
            return false;
    }
    return true;
}

inline bool DatabaseTextConverter::NumberedRowFill::setCell(const Key& key, const IniReader::Entry& entry,
                                                     const IniReader::Entry* first, Value& stored)
{
    const IniReader& reader = mConverter.mReader;
    QByteArrayView ascii;
    const bool isAscii = reader.asciiText(entry, &ascii);
    QString text;
    if (key.isString) {
        const int id = isAscii ? mConverter.textId(ascii) : mConverter.mDatabase->getStringId(reader.valueText(entry));
        if (key.type == Type::Number) {
            stored.setInteger(id);
            return true;
        }
        text = QString::number(id);
    } else if (!isAscii) {
        text = reader.valueText(entry);
    }
    const bool bytes = isAscii && !key.isString;
    qint64 number = 0;
    // The value as a decimal number, read from the file's bytes where they
    // are plain digits; otherwise `text` holds the value.
    const auto readNumber = [&](bool trimmed) {
        if (bytes && decimalNumber(ascii, &number))
            return true;
        if (bytes)
            text = QString::fromLatin1(ascii);
        bool ok = false;
        number = (trimmed ? QStringView(text).trimmed() : QStringView(text)).toLongLong(&ok, 10);
        return ok;
    };
    switch (key.type) {
    case Type::Number:
        if (!readNumber(true)) {
            fail(first, tr("the value \"%1\" of the column %2 in the table %3 is not a number.")
                            .arg(text, mColumns.at(key.place).first, mSection.name));
            return false;
        }
        stored.setInteger(number);
        break;
    case Type::Blob: {
        const QByteArray blob = (bytes ? QString::fromLatin1(ascii) : text).toUtf8();
        if (blob.isNull()) {
            stored.kind = Value::Null;
        } else {
            stored.kind = Value::Blob;
            stored.blob = blob;
        }
        break;
    }
    case Type::Untyped:
        // No declared type: a number stays a number.
        if (readNumber(false))
            stored.setInteger(number);
        else
            stored.setText(text);
        break;
    case Type::Text:
        if (bytes)
            stored.setUtf8(ascii);
        else
            stored.setText(text);
    }
    return true;
}

bool DatabaseTextConverter::fillNumberedRows(const IniReader::Section& section, const PlainRows& rows,
                                             const QStringList& keyColumns)
{
    NumberedRowFill fill(*this, section, rows, keyColumns);
    if (!fill.prepare())
        return false;
    fill.writeAll();
    return true;
}
