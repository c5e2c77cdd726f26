/*
 * Imports a colon-separated profile database into one CAN line of the project, inside a single
 * transaction. doImport() tells copy, object and sub-object lines apart and passes them to their
 * parsers; a parser returns false with mLineError set, and the first such line ends the import and
 * rolls it back. mObjects caches object data by index for the sub-object lines, so code that
 * changes an object must update or drop its entry. An ARRAY or RECORD line belongs before its
 * sub-object lines, whose handling depends on its object code.
 */
#include "codbimporter.h"

#include "cohelper.h"
#include "importtransaction.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Positions after splitting a line at ":". An object line leaves its sub-index empty, hence the
// "::" after the index: "1000::Device type" gives "1000", "" and "Device type" in fields 0 to 2.
enum Field {
    FieldIndex = 0,
    FieldSub = 1,
    FieldName = 2,
    FieldCategory = 3,
    FieldKind = 5,
    FieldDataType = 7,
    FieldAccess = 9,
    FieldAccessFlag = 10,
    FieldLowLimit = 15,
    FieldHighLimit = 17,
    FieldDefault = 19,
    FieldMapping = 21,
    FieldMappingQualifier = 22
};

// A field beyond the end of the line counts as empty.
QString field(const QStringList& fields, int n)
{
    return n < fields.size() ? fields.at(n) : QString();
}

// The list inside "x[...]": the characters from the third to the
// second-to-last.
QString accessList(const QString& flag)
{
    if (flag.size() < 3)
        return QString();
    // "x[ro,rw]" has 8 characters, so 5 are taken from position 2: "ro,rw".
    return flag.mid(2, flag.size() - 3);
}

PDOMapping mapping(const QString& flag, const QString& qualifier)
{
    const bool mappable = flag == QLatin1String("y") || (flag.isEmpty() && qualifier == QLatin1String("d"));
    PDOMapping result;
    result.setValue(mappable ? PDOMapping::Optional : PDOMapping::NotMappable);
    return result;
}

// A text that is no number in the base, or is too large for qint64, counts as 0.
qint64 number(const QString& text, int base)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    return ok ? value : 0;
}

// Numbers with their sign: a "-" counts when it does not follow a letter or
// digit, so that "1-10" still reads 1 and 10.
const QRegularExpression& decimalPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:(?<![0-9A-Za-z])-)?[0-9]+"));
    return pattern;
}

const QRegularExpression& hexPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:(?<![0-9A-Za-z])-)?0x[0-9A-Fa-f]+"));
    return pattern;
}

// A match of either pattern as a number.
qint64 matchValue(const QString& match, int base)
{
    // The sign comes off first so that the prefix stands at the start: "-0x80" becomes "0x80",
    // then "80", which is 128, and the result is -128.
    const bool negative = match.startsWith(QLatin1Char('-'));
    QString digits = negative ? match.mid(1) : match;
    if (base == 16)
        digits = digits.mid(2);
    const qint64 value = number(digits, base);
    return negative ? -value : value;
}

// The number of the last match of `pattern` in `text`; false without one.
bool lastMatch(const QRegularExpression& pattern, const QString& text, int base, qint64* value)
{
    QString last;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        last = it.next().captured(0);
    // A match has at least one digit, so an empty text means there was none; *value then keeps
    // what the caller put there.
    if (last.isEmpty())
        return false;
    *value = matchValue(last, base);
    return true;
}

// Limits of a sub-object line; see the CODB format: a low limit text gives
// its first number (a hexadecimal one wins), a high limit text the larger of
// its last decimal and last hexadecimal number, plus the highest node-ID
// when it names NODEID. A minus sign in front of a number is kept.
void readLimits(const QString& low, const QString& high, quint16 dataType, ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    // These texts ask for the data type's default limits at both ends; the high limit text is not
    // looked at.
    if (low.isEmpty() || low == QLatin1String("d") || low == QLatin1String("n")) {
        COHelper::getDefaultLimits(dataType, sub.lowlimit, sub.uplimit);
        return;
    }
    qint64 lowValue = 0;
    bool lowFound = false;
    if (const auto m = decimalPattern().match(low); m.hasMatch()) {
        lowValue = matchValue(m.captured(0), 10);
        lowFound = true;
    }
    // The decimal pattern also matches inside a hexadecimal number: in "0x10" it finds 0, which
    // the hexadecimal value 16 has to overwrite.
    if (const auto m = hexPattern().match(low); m.hasMatch()) {
        lowValue = matchValue(m.captured(0), 16);
        lowFound = true;
    }
    sub.lowlimit = lowFound ? QString::number(lowValue) : QStringLiteral("0");

    // The larger of the numbers found; 0 when there is none.
    qint64 decimalHigh = 0;
    qint64 hexHigh = 0;
    const bool decimalFound = lastMatch(decimalPattern(), high, 10, &decimalHigh);
    const bool hexFound = lastMatch(hexPattern(), high, 16, &hexHigh);
    qint64 highValue = 0;
    // In "0x180+NODEID" the last decimal match is 180 and the hexadecimal one 0x180, which is 384.
    // The larger is kept, and the node-ID raises it to 511.
    if (decimalFound && hexFound)
        highValue = qMax(decimalHigh, hexHigh);
    else if (decimalFound || hexFound)
        highValue = decimalFound ? decimalHigh : hexHigh;
    if (high.contains(QLatin1String("NODEID")))
        highValue += 127;
    sub.uplimit = QString::number(highValue);
}

// Overrides the implementation, so it has to run after other code that sets one. A VISIBLE_STRING
// becomes a managed constant whatever its access type, and an empty default value is replaced by a
// single blank of size 1.
void applyStringAndDomainRules(quint16 index, quint8 sub, ObjectDataBase::SUBINDEX_DATA_T& data)
{
    if (data.datatype == CAN::TYPE_DOMAIN) {
        data.implementation = 2;
        data.varname = BaseDataImporter::applicationVariableName(index, sub);
    } else if (data.datatype == CAN::TYPE_VISIBLE_STRING) {
        data.implementation = 1;
        if (data.defaultvalue.isEmpty()) {
            data.defaultvalue = QStringLiteral(" ");
            data.size = 1;
        }
    }
}

} // namespace

CODBImporter::CODBImporter() = default;

void CODBImporter::setIncludeCopies(bool include)
{
    mIncludeCopies = include;
}

void CODBImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mObjects.clear();

    QFile file(mFile);
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else if (mFile.isEmpty()) {
        failJob(tr("Cannot read the profile database: no readable file was given."));
    } else if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot read the profile database %1.").arg(mFile));
    } else {
        ImportTransaction transaction(mDatabase);
        QTextStream stream(&file);
        int lineNumber = 0;
        bool ok = true;
        QString line;
        while (ok && stream.readLineInto(&line)) {
            // Blank and comment lines count as well, so that the number in an error message is the
            // line's place in the file.
            ++lineNumber;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            mLineError.clear();
            // A first "::" at position 4 marks an object line: four index digits and an empty
            // sub-index. "1018:01:Vendor" has a single ":" there and is read as a sub-object line.
            if (line.startsWith(QLatin1Char('$')))
                ok = parseCopyLine(line);
            else if (line.indexOf(QLatin1String("::")) == 4)
                ok = parseObjectLine(line);
            else
                ok = parseSubObjectLine(line);
            if (!ok)
                failJob(tr("%1, line %2: %3").arg(mFile, QString::number(lineNumber), mLineError));
        }
        // readLineInto() returns false at the end of the file and on a read error alike; the
        // status tells them apart, so that a file read in part is not committed.
        if (ok && stream.status() != QTextStream::Ok) {
            ok = false;
            failJob(tr("Reading the profile database %1 failed.").arg(mFile));
        }
        if (!ok)
            transaction.rollback();
        else if (transaction.isOpen() && !transaction.commit())
            failJob(tr("Writing the objects of %1 into the project failed.").arg(mFile));
    }
    // After a rollback the cache would describe objects the project does not hold.
    mObjects.clear();

    qDebug() << "Import completeted";
    // Reached on the failing paths too; without it the thread's event loop would go on and wait()
    // would not return.
    endJob();
}

bool CODBImporter::parseCopyLine(const QString& line)
{
    // The target comes first: "$1A01=1A00" copies 0x1A00 to 0x1A01. Text after the source index is
    // ignored.
    static const QRegularExpression pattern(QStringLiteral("^\\$([0-9A-Fa-f]{4})=([0-9A-Fa-f]{4})"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch()) {
        mLineError = tr("malformed copy line \"%1\" (expected $tttt=ssss).").arg(line);
        return false;
    }
    // Comes after the pattern check, so a malformed copy line fails the import even when copies
    // are not wanted.
    if (!mIncludeCopies)
        return true;
    const auto target = quint16(match.captured(1).toUInt(nullptr, 16));
    const auto source = quint16(match.captured(2).toUInt(nullptr, 16));
    // A missing source copies nothing.
    if (!mDatabase->existsIndex(mLine, source))
        return true;
    // copyIndex() changes the target without going through writeObject(), so a cached entry would
    // be out of date; the next readObject() fetches the object from the database.
    mObjects.remove(target);
    if (!mDatabase->copyIndex(mLine, source, mLine, target)) {
        mLineError = tr("copying object 0x%1 to 0x%2 failed.")
                         .arg(source, 4, 16, QLatin1Char('0'))
                         .arg(target, 4, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

bool CODBImporter::readDataType(const QString& text, quint16& dataType)
{
    dataType = quint16(COHelper::mapDataTypeString(text));
    if (dataType == CAN::TYPE_NONE && !text.trimmed().isEmpty()) {
        mLineError = tr("unknown data type \"%1\".").arg(text);
        return false;
    }
    return true;
}

bool CODBImporter::readIndex(const QString& text, quint16& index)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // Checked before the cast, which would cut 0x11000 down to 0x1000.
    if (!ok || value > 0xFFFF) {
        mLineError = tr("invalid object index \"%1\".").arg(text);
        return false;
    }
    index = quint16(value);
    return true;
}

// Asks the database on the first use of an index and caches the answer. An object code of 0 marks
// an index without an object, so that misses are remembered too; the result is then false and data
// stays unchanged.
bool CODBImporter::readObject(quint16 index, ObjectDataBase::INDEX_DATA_T& data)
{
    auto it = mObjects.constFind(index);
    if (it == mObjects.constEnd()) {
        ObjectDataBase::INDEX_DATA_T found;
        if (!mDatabase->getIndexData(mLine, index, found))
            found.objecttype = CANopen::ObjectCode(0);
        it = mObjects.insert(index, found);
    }
    if (it->objecttype == CANopen::ObjectCode(0))
        return false;
    data = *it;
    return true;
}

bool CODBImporter::writeObject(quint16 index, const ObjectDataBase::INDEX_DATA_T& data)
{
    if (!mDatabase->addIndex(mLine, index, data)) {
        mLineError = tr("writing object 0x%1 failed.").arg(index, 4, 16, QLatin1Char('0'));
        mObjects.remove(index);
        return false;
    }
    mObjects.insert(index, data);
    return true;
}

bool CODBImporter::writeSubObject(quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T& data)
{
    if (!mDatabase->addSubIndex(mLine, index, sub, data)) {
        mLineError = tr("writing sub-object 0x%1:%2 failed.").arg(index, 4, 16, QLatin1Char('0')).arg(sub);
        return false;
    }
    return true;
}

bool CODBImporter::parseObjectLine(QString line)
{
    const QStringList fields = line.split(QLatin1Char(':'));
    quint16 index = 0;
    if (!readIndex(field(fields, FieldIndex), index))
        return false;
    const QString kind = field(fields, FieldKind).trimmed();
    if (kind != QLatin1String("VAR") && kind != QLatin1String("ARRAY") && kind != QLatin1String("RECORD")) {
        mLineError = tr("unknown object kind \"%1\" (expected VAR, ARRAY or RECORD).").arg(kind);
        return false;
    }
    // Both ends belong to the range. An object outside it is skipped without an error, but its
    // line has passed the index and kind checks first.
    if (index < mFirst || index > mLast)
        return true;

    const QString name = field(fields, FieldName);
    // A VAR line also carries the data of sub-index 0; ARRAY and RECORD lines create just the
    // object and leave the sub-objects to lines of their own.
    if (kind == QLatin1String("VAR"))
        return parseVarObject(index, name, COHelper::convertCategory(field(fields, FieldCategory)), fields);

    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = kind == QLatin1String("ARRAY") ? CANopen::Array : CANopen::Record;
    return writeObject(index, object);
}

bool CODBImporter::parseVarObject(quint16 index, QString name, CANopen::ObjectCategory category, QStringList fields)
{
    quint16 dataType = 0;
    if (!readDataType(field(fields, FieldDataType), dataType))
        return false;

    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = CANopen::Variable;
    object.category = category;
    object.datatype = dataType;

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = dataType;
    sub.defaultvalue = field(fields, FieldDefault);
    const QString access = field(fields, FieldAccess);
    sub.accesstype = access.isEmpty() ? QStringLiteral("ro") : access;
    const QString allowed = accessList(field(fields, FieldAccessFlag));
    if (!allowed.isEmpty())
        sub.allowedaccesstypes = allowed;
    sub.pdomapping = mapping(field(fields, FieldMapping).trimmed(), field(fields, FieldMappingQualifier));
    COHelper::getDefaultLimits(dataType, sub.lowlimit, sub.uplimit);
    applyStringAndDomainRules(index, 0, sub);

    return writeObject(index, object) && writeSubObject(index, 0, sub);
}

bool CODBImporter::parseSubObjectLine(QString line)
{
    const QStringList fields = line.split(QLatin1Char(':'));
    quint16 index = 0;
    if (!readIndex(field(fields, FieldIndex), index))
        return false;
    bool ok = false;
    const QString subText = field(fields, FieldSub);
    const uint subValue = subText.toUInt(&ok, 16);
    if (!ok || subValue > 0xFF) {
        mLineError = tr("invalid sub-index \"%1\" of object 0x%2.")
                         .arg(subText, QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')));
        return false;
    }
    const auto subIndex = quint8(subValue);

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = field(fields, FieldName);
    if (!readDataType(field(fields, FieldDataType), sub.datatype))
        return false;
    const QString access = field(fields, FieldAccess);
    sub.accesstype = access.isEmpty() ? QStringLiteral("ro") : access;
    sub.allowedaccesstypes = accessList(field(fields, FieldAccessFlag));
    sub.pdomapping = mapping(field(fields, FieldMapping), field(fields, FieldMappingQualifier));
    sub.defaultvalue = field(fields, FieldDefault);
    // An empty default value clears the flag, except for sub-index 0.
    sub.writedefaulttoeds = (sub.defaultvalue.isEmpty() && subIndex != 0) ? 0 : 1;
    sub.defaultineds = true;
    readLimits(field(fields, FieldLowLimit), field(fields, FieldHighLimit), sub.datatype, sub);

    ObjectDataBase::INDEX_DATA_T object;
    if (readObject(index, object)) {
        // The ARRAY line passes on no data type, so the object takes that of sub-index 1.
        // Comparing first spares a write when the two already agree.
        if (subIndex == 1 && object.objecttype == CANopen::Array && object.datatype != sub.datatype) {
            object.datatype = sub.datatype;
            if (!writeObject(index, object))
                return false;
        }
        // From 0x2000 on, sub-index 0 of an ARRAY or RECORD, its entry count, becomes a managed
        // constant.
        if (subIndex == 0 && index >= 0x2000
            && (object.objecttype == CANopen::Array || object.objecttype == CANopen::Record))
            sub.implementation = 1;
    }
    // Comes last, so that its choice for a DOMAIN or VISIBLE_STRING replaces the one made above.
    applyStringAndDomainRules(index, subIndex, sub);
    return writeSubObject(index, subIndex, sub);
}
