/*
 * Reads a CSV table of CANopen objects into the project database within one transaction. The
 * header line fixes the separator and the columns; after that the first character of a record
 * decides whether it is a delete, copy or object line. Object rows are parsed into an ObjectRow,
 * completed with defaults and written at once, while deletes and copies are only collected, for
 * applyInstructions to carry out after doImport. A failed write is latched in mWriteFailed and a
 * refused sub-index in mRefusal; either one stops the reading loop and rolls the transaction back.
 */
#include "csvimporter.h"

#include "cohelper.h"
#include "helper.h"
#include "importtransaction.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <utility>

namespace {

// Unsigned number with C prefixes: "0x"/"0X" hexadecimal, leading 0 octal.
quint32 readNumber(const QString& text, bool* ok = nullptr)
{
    // Text that is no number also yields 0, so a caller that must tell it from a real 0 has to
    // pass `ok`. With base 0, "0x10" reads as 16 and "010" as 8.
    return text.trimmed().toUInt(ok, 0);
}

// Splits one record. A field that starts with a quote runs to its closing
// quote ("" inside stands for one quote) and may hold separators and line
// breaks; other fields are taken as they stand. Returns false while a quoted
// field is still open at the end of `text`.
bool splitRecord(const QString& text, QChar separator, QStringList* fields)
{
    // The caller calls again with a longer text when a record is incomplete, so each call starts
    // from an empty list.
    fields->clear();
    const QChar quote = QLatin1Char('"');
    int at = 0;
    const int size = text.size();
    while (true) {
        QString field;
        if (at < size && text.at(at) == quote) {
            ++at;
            bool closed = false;
            while (at < size) {
                const QChar c = text.at(at++);
                if (c != quote) {
                    field.append(c);
                } else if (at < size && text.at(at) == quote) {
                    field.append(quote);
                    ++at;
                } else {
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return false;
            // Anything between the closing quote and the separator belongs to the field.
            while (at < size && text.at(at) != separator)
                field.append(text.at(at++));
        } else {
            const int end = text.indexOf(separator, at);
            field = text.mid(at, end < 0 ? -1 : end - at);
            at = end < 0 ? size : end;
        }
        fields->append(field);
        if (at >= size)
            return true;
        ++at;  // separator
        // A separator at the very end still has an empty field after it: "a,b," gives "a", "b" and
        // "". Without this the record would be one field short and could fail the column checks.
        if (at == size) {
            fields->append(QString());
            return true;
        }
    }
}

// Bounds how many further lines one record may take in. Each added line makes splitRecord parse
// the whole record again, so a quote that is never closed would otherwise get costly in a long
// file.
constexpr int MaxRecordLines = 1000;

// The header of the object list the documentation writes as CSV: its names
// of compound sub-objects are "<object name> <sub-object name>", its
// "varname" is "NONE" where a sub-object has no variable.
const QStringList& documentationColumns()
{
    static const QStringList columns =
        QStringLiteral("index,sub,edsname,datatype,access,value,varname,lowlimit,uplimit,hasdefault,haslimit,refuseread,"
                       "refusewrite,defaultineds,implementation,size,objectcode,mapable")
            .split(QLatin1Char(','));
    return columns;
}

// The implementation the lists name a sub-object's ("ManagedVariable",
// "ManagedConst", "Variable", "VirtualObject", in any case); -1 for any
// other text.
int implementationOf(const QString& word)
{
    // The position in this list is the implementation number stored with the sub-object (0 to 3),
    // so the order must not change. The literal 1, 2 and 3 assigned elsewhere in this code follow
    // the same numbering.
    static const QStringList words = {QStringLiteral("managedvariable"), QStringLiteral("managedconst"),
                                      QStringLiteral("variable"), QStringLiteral("virtualobject")};
    return int(words.indexOf(word.trimmed().toLower()));
}

// A flag column: a number (not 0 is set) or "yes" / "no".
bool flagOf(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("yes"))
        return true;
    if (word == QLatin1String("no"))
        return false;
    // Text that is neither "yes" nor "no" nor a number reads as 0 and so counts as not set.
    return readNumber(text) != 0;
}

// The two index blocks that CANopen reserves for the mapping parameters of receive and transmit
// PDOs.
bool inMappingRange(quint16 index)
{
    return (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

} // namespace

CsvImporter::CsvImporter() = default;

// Passes the result of a database write through and remembers a failure. The flag is never cleared
// within a run, so one failed write among several is enough to make doImport roll back.
bool CsvImporter::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
    return ok;
}

// Gives -1 when the header lacks the column. The header was converted to lower case, so `name`
// must be lower case too.
int CsvImporter::column(const char* name) const
{
    return mColumns.indexOf(QLatin1String(name));
}

void CsvImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mDeleteList.clear();
    mCopyList.clear();
    // The importer can be run again, so results and error states of an earlier run must not leak
    // into this one.
    mWriteFailed = false;
    mRefusal.clear();

    QFile file(mFile);
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot open %1.").arg(mFile));
    } else {
        // Opened before the first line is read, so that every object write of the loop below can
        // be undone together.
        ImportTransaction transaction(mDatabase);
        QTextStream in(&file);
        bool haveHeader = false;
        mReadLines = 0;
        mDocumentationList = false;
        mCompound = {};
        QString line;
        int lineNumber = 0;
        // Both conditions are checked before the next line is read: once a write failed or a value
        // was refused, everything will be rolled back and further rows would be wasted work.
        while (!mWriteFailed && mRefusal.isEmpty() && in.readLineInto(&line)) {
            ++lineNumber;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (!haveHeader) {
                // A comma wins over a semicolon when the header holds both. With neither,
                // mSeparator keeps the value it had.
                if (line.contains(QLatin1Char(',')))
                    mSeparator = QLatin1Char(',');
                else if (line.contains(QLatin1Char(';')))
                    mSeparator = QLatin1Char(';');
                mColumns = line.toLower().split(mSeparator);
                // The names must match in number and order, not just be present. Only then are
                // "NONE" variables dropped and compound names taken apart.
                mDocumentationList = mColumns == documentationColumns();
                haveHeader = true;
                continue;
            }
            QStringList fields;
            QString record = line;
            // Kept for the messages of subIndexOf, which name the line where the record starts
            // even when a quoted field carries it over several lines.
            mRecordLine = lineNumber;
            bool complete = splitRecord(record, mSeparator, &fields);
            // A quoted field may span lines; one that never closes ends the file's records.
            for (int spanned = 0; !complete && spanned < MaxRecordLines && in.readLineInto(&line); ++spanned) {
                ++lineNumber;
                // The line break that readLineInto removed is put back, because it is part of the
                // quoted field's text. Empty lines and lines starting with "#" are likewise kept
                // here, unlike between records.
                record += QLatin1Char('\n') + line;
                complete = splitRecord(record, mSeparator, &fields);
            }
            if (!complete) {
                qDebug() << "Unterminated quoted field in" << mFile;
                // Only the reading ends here. Rows handled earlier stay in the transaction and are
                // committed if nothing else went wrong.
                break;
            }
            // The record is not empty, since empty lines were skipped above. The test looks at the
            // raw first character and is case-sensitive: "d,0x2000" is a delete line, "0x2000,..."
            // an object row.
            const QChar first = record.at(0);
            if (first == QLatin1Char('d'))
                handleDeleteLine(fields);
            else if (first == QLatin1Char('c'))
                handleCopyLine(fields);
            else
                handleObjectLine(fields);
        }
        // Compound names are otherwise settled when the next index turns up, which never happens
        // for the last object. It must run before mWriteFailed is examined below, because it
        // writes to the database itself.
        if (mRefusal.isEmpty())
            finishCompound();
        if (!mRefusal.isEmpty()) {
            // The instruction lists are emptied as well, so a caller that still fetches or applies
            // them finds nothing from a refused file.
            transaction.rollback();
            mDeleteList.clear();
            mCopyList.clear();
            failJob(mRefusal);
        } else if (!mWriteFailed && mReadLines == 0) {
            // A file of which nothing could be read is no table of objects.
            transaction.rollback();
            failJob(!haveHeader || column("index") < 0
                        ? tr("%1 is no table of objects: it has no header line with an \"index\" column.").arg(mFile)
                        : tr("%1 holds no line that describes an object or copies or deletes one.").arg(mFile));
        } else if (mWriteFailed) {
            transaction.rollback();
            failJob(tr("Writing the objects of %1 into the project failed.").arg(mFile));
        } else if (transaction.isOpen() && !transaction.commit()) {
            failJob(tr("Writing the objects of %1 into the project failed.").arg(mFile));
        }
    }
    qDebug() << "Import completeted";
    endJob();
}

bool CsvImporter::getDeleteList(QList<SubAddress>& deleteListRef)
{
    // Hands out a copy and replaces what the caller's list held. The result tells whether there is
    // anything to delete.
    deleteListRef = mDeleteList;
    qDebug() << "mdl" << mDeleteList.size();
    return !mDeleteList.isEmpty();
}

bool CsvImporter::getCopyList(QList<SubAddress>& copyListRef)
{
    copyListRef = mCopyList;
    qDebug() << "mcl" << mCopyList.size();
    return !mCopyList.isEmpty();
}

void CsvImporter::applyInstructions(ObjectDataBase* database, quint8 line) const
{
    if (!database)
        return;
    // The list holds pairs of neighbouring entries, one pair for each copy line. An odd number of
    // entries cannot be paired up, so then no copy is carried out at all.
    if (mCopyList.size() % 2 == 0) {
        for (int i = 0; i + 1 < mCopyList.size(); i += 2) {
            const SubAddress& target = mCopyList.at(i);
            const SubAddress& source = mCopyList.at(i + 1);
            if (target.wholeObject && source.wholeObject)
                database->copyIndex(line, source.index, line, target.index);
            else
                database->copySubIndex(line, source.index, source.subIndex, target.subIndex);
        }
    }
    // Deletes come after the copies, so a file can copy an object and delete it as well. In the
    // reverse order the data to copy would already be gone.
    for (const SubAddress& address : mDeleteList) {
        if (address.wholeObject)
            database->deleteIndex(line, address.index, false);
        else
            database->deleteSubIndex(line, address.index, address.subIndex, false);
    }
}

// Reads a sub-index and refuses the whole import when it does not fit a byte: "0x1F" gives 31 and
// an empty text 0, while "300" and "abc" set mRefusal and return false. The first refusal is kept.
// Callers must not use `sub` after false.
bool CsvImporter::subIndexOf(const QString& text, quint16 index, quint8* sub)
{
    bool ok = false;
    const quint32 value = readNumber(text, &ok);
    // An empty field stands for sub-index 0; any other text that is no
    // number would be taken as 0 too and overwrite that sub-index.
    const bool noNumber = !ok && !text.trimmed().isEmpty();
    if ((ok && value > 0xFF) || noNumber) {
        if (mRefusal.isEmpty())
            mRefusal = (noNumber ? tr("%1, line %2: object 0x%3 has the sub-index \"%4\", which is no number from 0 "
                                      "to 255 (0xFF).")
                                 : tr("%1, line %2: object 0x%3 has the sub-index %4; a sub-index is at most 255 "
                                      "(0xFF)."))
                           .arg(mFile)
                           .arg(mRecordLine)
                           .arg(index, 4, 16, QLatin1Char('0'))
                           .arg(text.trimmed());
        return false;
    }
    *sub = quint8(value);
    return true;
}

void CsvImporter::handleDeleteLine(const QStringList& fields)
{
    qDebug() << fields << fields.size();
    bool ok = false;
    if (fields.size() == 2) {
        const quint32 index = readNumber(fields.at(1), &ok);
        if (ok && index != 0 && index <= 0xFFFF) {
            mDeleteList.append({quint16(index), 0, true});
            ++mReadLines;
        }
    } else if (fields.size() == 3) {
        bool subOk = false;
        const quint32 index = readNumber(fields.at(1), &ok);
        // Checked ahead of subIndexOf, so a sub-index that is empty or no number merely skips the
        // line, whereas a number above 255 reaches subIndexOf and refuses the file.
        readNumber(fields.at(2), &subOk);
        quint8 sub = 0;
        if (ok && subOk && index != 0 && index <= 0xFFFF && subIndexOf(fields.at(2), quint16(index), &sub)) {
            mDeleteList.append({quint16(index), sub, false});
            ++mReadLines;
        }
    }
}

// Three fields describe a copy of a whole object, four a copy between two sub-indices of one
// object. Each accepted line appends exactly two entries, which keeps the pairs that
// applyInstructions relies on. Lines of another length or with an index of 0 or above 0xFFFF are
// skipped and not counted in mReadLines.
void CsvImporter::handleCopyLine(const QStringList& fields)
{
    qDebug() << fields << fields.size();
    if (fields.size() == 3) {
        bool okSource = false;
        bool okTarget = false;
        const quint32 source = readNumber(fields.at(1), &okSource);
        const quint32 target = readNumber(fields.at(2), &okTarget);
        if (okSource && okTarget && source != 0 && target != 0 && source <= 0xFFFF && target <= 0xFFFF) {
            mCopyList.append({quint16(source), 0, true});
            mCopyList.append({quint16(target), 0, true});
            ++mReadLines;
        }
    } else if (fields.size() == 4) {
        bool okIndex = false;
        bool okSource = false;
        bool okTarget = false;
        const quint32 index = readNumber(fields.at(1), &okIndex);
        readNumber(fields.at(2), &okSource);
        readNumber(fields.at(3), &okTarget);
        quint8 source = 0;
        quint8 target = 0;
        if (okIndex && okSource && okTarget && index != 0 && index <= 0xFFFF
            && subIndexOf(fields.at(2), quint16(index), &source) && subIndexOf(fields.at(3), quint16(index), &target)
            && source != target) {
            mCopyList.append({quint16(index), source, false});
            mCopyList.append({quint16(index), target, false});
            ++mReadLines;
        }
    }
}

// Turns one record into a row and writes it as sub-index 0 or as a further sub-object. A record
// without a usable index, with fewer than five fields or lacking a required column is skipped
// silently.
void CsvImporter::handleObjectLine(const QStringList& fields)
{
    const int indexColumn = column("index");
    if (indexColumn < 0 || fields.size() < 5 || indexColumn >= fields.size())
        return;
    bool ok = false;
    const quint32 indexValue = readNumber(fields.at(indexColumn), &ok);
    if (!ok || indexValue > 0xFFFF)
        return;
    ObjectRow row;
    row.index = quint16(indexValue);
    // A new index means the rows of the previous compound object are complete, so its names are
    // settled before this row is written. Rows of one object therefore have to follow each other.
    if (row.index != mCompound.index)
        finishCompound();
    if (!readObjectRow(fields, row))
        return;

    // Remembered for the element rows that follow: if an array row says UNSIGNED16 and the row for
    // sub-index 1 leaves its type empty, writeSubObjectRow gives that element UNSIGNED16.
    if (row.objectCode == QLatin1String("ARRAY"))
        mArrayDataType = row.dataType;
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = row.name;
    // A variable name makes 2 ("Variable") the starting value. Later steps may replace it, for
    // instance with 1 for constant access.
    if (!row.varName.isEmpty()) {
        data.implementation = 2;
        data.varname = row.varName;
    }
    ++mReadLines;
    if (row.sub == 0)
        writeObjectRow(row, data);
    else
        writeSubObjectRow(row, data);
}

// Fills the row by column name, so the order of columns is free. False means the row is to be
// skipped, or that subIndexOf refused the file. In the documentation list "objectcode" is the 17th
// column, so a row needs at least 17 fields, while the 18th, "mapable", may be missing.
bool CsvImporter::readObjectRow(const QStringList& fields, ObjectRow& row)
{
    // Columns that a line must carry when the header names them.
    static const char* const required[] = {"sub",     "datatype", "access",    "varname",    "nvstorage",
                                           "edsname", "value",    "description", "objectcode", "size"};
    for (const char* name : required) {
        const int at = column(name);
        if (at >= 0 && at >= fields.size())
            return false;
    }
    // Leaves `out` alone when the column is missing, so the defaults of ObjectRow stay in force.
    auto field = [&](const char* name, QString* out) {
        const int at = column(name);
        if (at < 0 || at >= fields.size())
            return false;
        *out = fields.at(at);
        return true;
    };
    // Flag columns count only when they are not the header's first column.
    auto flagField = [&](const char* name, QString* out) {
        const int at = column(name);
        if (at <= 0 || at >= fields.size())
            return false;
        *out = fields.at(at);
        return true;
    };

    QString text;
    if (field("sub", &text) && !subIndexOf(text, row.index, &row.sub))
        return false;
    if (field("datatype", &text)) {
        row.dataType = quint16(COHelper::mapDataTypeString(text.toLower().trimmed()));
        // An empty type is not an error, as the writing methods choose a substitute. Only text
        // that was given but not recognised is kept for noteUnknownType.
        if (row.dataType == 0 && !text.trimmed().isEmpty())
            row.unknownType = text.trimmed();
    }
    if (field("access", &text))
        row.access = COHelper::normalizeAccessType(text.toLower().trimmed());
    field("varname", &row.varName);
    if (mDocumentationList && row.varName == QLatin1String("NONE"))
        row.varName.clear();
    if (field("nvstorage", &text))
        row.nvStorage = text == QLatin1String("yes");
    field("edsname", &row.edsName);
    field("value", &row.value);
    if (field("description", &row.description))
        row.description.replace(QLatin1String(Helper::csvDescLinebreak), QLatin1String("\n"));
    field("objectcode", &row.objectCode);
    // Text that is no number gives 0, which completeRowData treats as no size given.
    if (field("size", &text))
        row.size = quint16(readNumber(text) & 0xFFFF);
    if (flagField("mapable", &text))
        row.mapping = PDOMapping(PDOMapping::fromCSVString(text.toLower().trimmed()));
    if (field("implementation", &text))
        row.implementation = text.toLower();
    if (flagField("hasdefault", &text))
        row.hasDefault = flagOf(text);
    if (flagField("defaultineds", &text))
        row.defaultInEds = flagOf(text);
    // The importer's own line applies unless the table has a "line" column, which can send each
    // row to a different line.
    row.line = mLine;
    if (field("line", &text))
        row.line = quint8(text.trimmed().toUInt(nullptr, 10) & 0xFF);
    field("lowlimit", &row.lowLimit);
    field("uplimit", &row.upLimit);
    // Without a "haslimit" column it is enough that the header names a limit column, even if this
    // row leaves it empty. The column overrides that, and only the exact text "yes" sets it.
    row.hasLimit = column("lowlimit") >= 0 || column("uplimit") >= 0;
    if (flagField("haslimit", &text))
        row.hasLimit = text == QLatin1String("yes");

    // The name falls back from the EDS name to the variable name and then to one built from the
    // index, such as "Object_1a00", so it is never empty.
    row.name = row.edsName;
    if (row.name.isEmpty())
        row.name = row.varName;
    if (row.name.isEmpty())
        row.name = QStringLiteral("Object_%1").arg(row.index, 4, 16, QLatin1Char('0'));
    return true;
}

// Fills in what both kinds of row share. The caller must have set data.datatype already, because
// the default limits and the U8S rule depend on it. Rules for DOMAIN and virtual objects have to
// follow this call, or the constant rule here would overwrite them.
void CsvImporter::completeRowData(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data)
{
    data.accesstype = row.access;
    data.pdomapping = row.mapping;
    data.defaultvalue = row.value;
    data.limitineds = row.hasLimit;
    if (row.size != 0)
        data.size = row.size;
    QString low;
    QString up;
    COHelper::getDefaultLimits(data.datatype, low, up);
    // Each limit is replaced on its own, so a row may give only the lower one and still get the
    // upper one from its data type.
    data.lowlimit = row.lowLimit.isEmpty() ? low : row.lowLimit;
    data.uplimit = row.upLimit.isEmpty() ? up : row.upLimit;
    static const quint16 u8sType = quint16(COHelper::mapDataTypeString(QStringLiteral("U8S")));
    if (data.datatype == u8sType)
        data.implementation = 1;
    if (row.access == QLatin1String("const"))
        data.implementation = 1;
}

// Has to be the last step that touches data.implementation, since a name in the list overrides
// what was derived from access, type or variable name. Without a known name the derived value
// stays.
void CsvImporter::applyNamedImplementation(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data)
{
    // The implementation the list names holds over the rules of the rows.
    const int named = implementationOf(row.implementation);
    if (named < 0)
        return;
    data.implementation = quint8(named);
    // Only a "Variable" keeps its variable name. DOMAIN data is the exception and keeps it under
    // every implementation.
    if (named != 2 && data.datatype != CAN::TYPE_DOMAIN)
        data.varname.clear();
}

// Reports a type that was not recognised together with the one used instead. It must be called
// once the final type is settled, which is passed as `taken`.
void CsvImporter::noteUnknownType(const ObjectRow& row, quint16 taken)
{
    if (row.unknownType.isEmpty())
        return;
    const QString takenName = COHelper::isKnownDataType(taken)
        ? COHelper::index2DataTypeString(taken)
        : QStringLiteral("0x%1").arg(taken, 4, 16, QLatin1Char('0'));
    logNote(tr("Object 0x%1-0x%2: The data type '%3' names no known type; the sub-object is imported as %4.")
                .arg(row.index, 4, 16, QLatin1Char('0'))
                .arg(row.sub, 2, 16, QLatin1Char('0'))
                .arg(row.unknownType, takenName));
}

void CsvImporter::writeObjectRow(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data)
{
    const quint8 line = row.line;
    const quint16 index = row.index;
    // An object already in the project keeps its name, type and description; only its sub-index 0
    // is written anew.
    if (!mDatabase->existsIndex(line, index)) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = row.name;
        object.datatype = row.dataType;
        object.objecttype = COHelper::string2objectCode(row.objectCode);
        object.description = row.description;
        write(mDatabase->addIndex(line, index, object));
    }
    ObjectDataBase::INDEX_DATA_T object;
    // Read back rather than taken from the row, so for an existing object the stored object type
    // decides whether it counts as compound, not the row's "objectcode".
    mDatabase->getIndexData(line, index, object);
    const bool compound = object.objecttype == CANopen::Array || object.objecttype == CANopen::Record;
    if (compound) {
        data.datatype = CAN::TYPE_UNSIGNED8;
        data.defaultineds = true;
        data.writedefaulttoeds = true;
        // Replaces the 2 that a variable name may have set: the writable entry count of a PDO
        // mapping object becomes a "ManagedVariable".
        if (inMappingRange(index) && row.access == QLatin1String("rw"))
            data.implementation = 0;
    } else {
        data.datatype = row.dataType == 0 ? quint16(CAN::TYPE_UNSIGNED8) : row.dataType;
        data.defaultineds = row.hasDefault;
    }
    completeRowData(row, data);
    if (row.implementation == QLatin1String("virtualobject")) {
        data.implementation = 3;
    } else if (data.datatype == CAN::TYPE_DOMAIN) {
        data.implementation = 2;
        data.varname = BaseDataImporter::applicationVariableName(index, 0);
    }
    applyNamedImplementation(row, data);
    data.nvstorage = row.nvStorage;
    data.writedefaulttoeds = compound ? true : row.defaultInEds;
    // Sub-index 0 of an array or record is UNSIGNED8 whatever the row says.
    if (!compound)
        noteUnknownType(row, data.datatype);
    noteMisfits(index, 0, data.datatype, data.defaultvalue, data.limitineds, data.lowlimit, data.uplimit);
    write(mDatabase->addSubIndex(line, index, 0, data));
    noteCompoundRow(line, index, 0, object, row.name);
}

void CsvImporter::writeSubObjectRow(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data)
{
    const quint8 line = row.line;
    const quint16 index = row.index;
    // Sub-index 0 of a compound object holds its highest sub-index, so one is supplied if the rows
    // start with a later one. Only sub-indices are added here; the object entry itself comes from
    // writeObjectRow.
    if (!mDatabase->existsSubIndex(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T highest;
        highest.name = QStringLiteral("Highest Subindex supported");
        highest.datatype = CAN::TYPE_UNSIGNED8;
        highest.accesstype = QStringLiteral("ro");
        highest.implementation = 1;
        write(mDatabase->addSubIndex(line, index, 0, highest));
    }
    data.description = row.description;
    data.datatype = row.dataType == 0 ? mArrayDataType : row.dataType;
    data.defaultineds = row.hasDefault;
    data.writedefaulttoeds = row.defaultInEds;
    completeRowData(row, data);
    // Comes after completeRowData so that DOMAIN data stays a variable with a generated name even
    // if its access is "const".
    if (data.datatype == CAN::TYPE_DOMAIN) {
        data.implementation = 2;
        data.varname = BaseDataImporter::applicationVariableName(index, row.sub);
    }
    if (row.implementation == QLatin1String("virtualobject"))
        data.implementation = 3;
    applyNamedImplementation(row, data);
    data.nvstorage = row.nvStorage;
    noteUnknownType(row, data.datatype);
    noteMisfits(index, row.sub, data.datatype, data.defaultvalue, data.limitineds, data.lowlimit, data.uplimit);
    write(mDatabase->addSubIndex(line, index, row.sub, data));
    ObjectDataBase::INDEX_DATA_T object;
    // The object is looked up only for documentation lists, because noteCompoundRow ignores the
    // rows of other tables.
    if (mDocumentationList && mDatabase->getIndexData(line, index, object))
        noteCompoundRow(line, index, row.sub, object, row.name);
}

void CsvImporter::noteCompoundRow(quint8 line, quint16 index, quint8 sub, const ObjectDataBase::INDEX_DATA_T& object,
                                  const QString& name)
{
    if (!mDocumentationList || (object.objecttype != CANopen::Array && object.objecttype != CANopen::Record))
        return;
    // The first row collected fixes the line and index under which finishCompound later looks up
    // all of them.
    if (mCompound.rows.isEmpty()) {
        mCompound.line = line;
        mCompound.index = index;
    }
    mCompound.rows.append({sub, name});
}

// Splits the joined names of a documentation list into object and sub-object names. "Error Field
// Number" and "Error Field Entry 1" give the object "Error Field" with the sub-objects "Number"
// and "Entry 1".
void CsvImporter::finishCompound()
{
    // Empties mCompound before anything else, so collecting starts afresh whichever way this
    // method returns. With fewer than two rows there is nothing to compare and the names stay as
    // they are.
    const Compound compound = std::exchange(mCompound, Compound{});
    if (compound.rows.size() < 2 || !mDatabase)
        return;
    // Every name is "<object name> <sub-object name>": the object's name is
    // the words all of them begin with.
    QString prefix = compound.rows.first().second;
    for (const auto& row : compound.rows) {
        // Drops the last word until the name starts with the prefix, a blank and at least one more
        // character. The final condition keeps a sub-object from ending up without a name. When no
        // blank is left the prefix becomes empty, and the names are left untouched.
        while (!prefix.isEmpty() && !(row.second.startsWith(prefix + QLatin1Char(' ')) && row.second.size() > prefix.size() + 1)) {
            const qsizetype blank = prefix.lastIndexOf(QLatin1Char(' '));
            prefix.truncate(blank < 0 ? 0 : blank);
        }
    }
    if (prefix.isEmpty())
        return;
    ObjectDataBase::INDEX_DATA_T object;
    if (!mDatabase->getIndexData(compound.line, compound.index, object))
        return;
    // Only the name changes. The object and its sub-objects are read back first, so everything the
    // rows stored before is written again unaltered.
    object.name = prefix;
    write(mDatabase->addIndex(compound.line, compound.index, object));
    for (const auto& [sub, name] : compound.rows) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!mDatabase->getSubIndexData(compound.line, compound.index, sub, data))
            continue;
        // The 1 skips the blank after the prefix: "Error Field" has 11 characters, so the
        // sub-object name starts at position 12.
        data.name = name.mid(prefix.size() + 1);
        write(mDatabase->addSubIndex(compound.line, compound.index, sub, data));
    }
}
