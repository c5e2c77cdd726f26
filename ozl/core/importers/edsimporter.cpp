/*
 * Imports an EDS or DCF file into one line of the project. doImport() runs the job inside one
 * transaction: the parser's signals call newIndex(), which writes objects within the import range
 * at once, and newSubIndex(), which queues the sub-objects for one bulk write after the parse. The
 * header settings follow, then the PDO objects that the counts in those settings ask for, then the
 * ";;" comments. A failed write does not stop the run; mWriteFailed remembers it, and the end of
 * doImport() turns it into a rollback.
 */
#include "edsimporter.h"

#include "cohelper.h"
#include "edsinifile.h"
#include "edsparser.h"
#include "importtransaction.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

// The size of each PDO range (0x1400..0x15FF and so on).
constexpr quint16 kMaxPdos = 0x200;

QString variantText(const QVariant& value)
{
    return value.toString();
}

// An EDS gives an OCTET_STRING as hexadecimal digits; the project marks
// such a value with "|x" (without it, the text is the string's bytes).
QString octetStringValue(quint16 dataType, const QString& value)
{
    // Whole pairs only: "0A1B" becomes "|x0A1B", while "ABC" and an empty value come back
    // unchanged. Being static, the expression is compiled once and not for each sub-object.
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (dataType == CAN::TYPE_OCTET_STRING && hexPairs.match(value).hasMatch())
        return QStringLiteral("|x") + value;
    return value;
}

// The common base for the sub-objects of generated PDO objects: not mappable, default value not
// written to the EDS, limits taken from the data type. Callers adjust the returned copy where they
// need something else.
ObjectDataBase::SUBINDEX_DATA_T pdoSub(const QString& name, quint16 dataType, const QString& access,
                                      const QString& value)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = dataType;
    sub.accesstype = access;
    sub.defaultvalue = value;
    sub.writedefaulttoeds = false;
    sub.pdomapping = PDOMapping(PDOMapping::NotMappable);
    COHelper::getDefaultLimits(dataType, sub.lowlimit, sub.uplimit);
    return sub;
}

ObjectDataBase::SUBINDEX_DATA_T pdoCountSub(const QString& access, const QString& count)
{
    ObjectDataBase::SUBINDEX_DATA_T sub = pdoSub(QStringLiteral("Number of Entries"), CAN::TYPE_UNSIGNED8, access, count);
    sub.currentvalue = count;
    sub.lowlimit = QStringLiteral("0");
    sub.uplimit = count;
    return sub;
}

} // namespace

EDSImporter::EDSImporter() = default;

bool EDSImporter::write(bool ok)
{
    // A failure sticks until the next doImport(); later successes do not clear it.
    if (!ok)
        mWriteFailed = true;
    return ok;
}

void EDSImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
        endJob();
        return;
    }
    // Each path from here on must reach setBlockUpdates(false) below; the return for a missing
    // database comes before this line.
    mDatabase->setBlockUpdates(true);
    mWriteFailed = false;

    {
        ImportTransaction transaction(mDatabase);

        delete mParser;
        mParser = new EdsParser(this);
        // Direct connections run the slots inside LoadEds(), so the queue is complete when that
        // call returns.
        connect(mParser, &EdsParser::newIndex, this, &EDSImporter::newIndex, Qt::DirectConnection);
        connect(mParser, &EdsParser::newSubIndex, this, &EDSImporter::newSubIndex, Qt::DirectConnection);
        // What an earlier run left must go: a stale position in mSubEntryAt would point to the
        // wrong entry of the new queue.
        mSubEntries.clear();
        mSubEntryAt.clear();
        mWrittenObjects.clear();
        mDefaultLimits.clear();
        mVirtualSubs.clear();
        mOutsideRange.clear();

        const bool loaded = mParser->LoadEds(mFile);
        if (!loaded) {
            // newIndex() may have written objects before the parser gave up; this takes them out
            // again.
            transaction.rollback();
            failJob(mParser->errorString().isEmpty() ? tr("Cannot read %1.").arg(mFile) : mParser->errorString());
        } else {
            // The queue is kept after the bulk write, because applyComments() still reads
            // sub-objects from it.
            write(mDatabase->addSubIndices(mSubEntries));
            logDropped();
            logVirtualObjects();

            // Settings go to the current description line, so it must be chosen before
            // importFileInfo() writes them and pdoCount() reads them.
            mDatabase->setDescriptionLine(mLine);
            write(importFileInfo());

            // Parameter objects are counted here, mapping objects in the calls to
            // buildMissingMappings(). A file with NrOfRXPDO=4, four parameter objects and no
            // mappings passes this call untouched, and 0x1600 to 0x1603 are added later.
            buildMissingPdos(0x1400, 0x15FF, QStringLiteral("NrOfRXPDO"), 0x1400, 0x1600, false);
            buildMissingPdos(0x1800, 0x19FF, QStringLiteral("NrOfTXPDO"), 0x1800, 0x1A00, true);
            buildMissingMappings(0x1600, 0x17FF, QStringLiteral("NrOfRXPDO"), 0x1600);
            buildMissingMappings(0x1A00, 0x1BFF, QStringLiteral("NrOfTXPDO"), 0x1A00);

            // Comes last so that a comment can also reach a PDO object that was only just
            // generated.
            applyComments();

            if (mWriteFailed) {
                transaction.rollback();
                failJob(tr("Writing the objects of %1 into the project failed.").arg(mFile));
            } else if (transaction.isOpen() && !transaction.commit()) {
                failJob(tr("Writing the objects of %1 into the project failed.").arg(mFile));
            }
        }
    }

    mDatabase->setBlockUpdates(false);
    qDebug() << "Import completeted";
    endJob();
}

// Objects outside the range are remembered here, while newSubIndex() drops their sub-objects
// without a note, so logDropped() names objects and not their sub-objects.
void EDSImporter::newIndex(const CANopen::CANopenIndex& idx)
{
    if (!mDatabase)
        return;
    if (!inRange(idx.index)) {
        mOutsideRange.append(idx.index);
        return;
    }
    ObjectDataBase::INDEX_DATA_T object;
    object.name = idx.name;
    object.objecttype = idx.objectCode;
    object.datatype = idx.dataType;
    write(mDatabase->addIndex(mLine, idx.index, object));
    mWrittenObjects.insert(idx.index, object);

    if (idx.objectCode != CANopen::Array || idx.compactSubObj == 0)
        return;

    // The sub-objects of a compact ARRAY are made from the object's own data. With compactSubObj
    // 3, sub-index 0 gets the default value 3 and sub-indices 1 to 3 follow. They are written
    // directly and not queued, so writtenSubIndex() finds them through the database.
    ObjectDataBase::SUBINDEX_DATA_T highest;
    highest.name = QStringLiteral("Highest subindex supported");
    highest.datatype = CAN::TYPE_UNSIGNED8;
    highest.accesstype = QStringLiteral("ro");
    highest.pdomapping = PDOMapping(PDOMapping::NotMappable);
    highest.defaultvalue = QString::number(idx.compactSubObj);
    write(mDatabase->addSubIndex(mLine, idx.index, 0, highest));

    const QMap<QString, QString> names = mParser ? mParser->getCompactSubObjNames(idx.index) : QMap<QString, QString>();
    // An int counter can pass 255; a quint8 would wrap to 0 and never end the loop at that limit.
    for (int s = 1; s <= idx.compactSubObj; ++s) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        const QString key = QString::number(s);
        sub.name = names.contains(key) ? names.value(key) : idx.name + QLatin1Char(' ') + key;
        sub.datatype = idx.dataType;
        sub.accesstype = idx.accessType;
        sub.defaultvalue = variantText(idx.defaultValue);
        // The elements share one type and one default value, so checking the first covers them all
        // without repeating the note.
        if (s == 1)
            noteMisfits(idx.index, 1, sub.datatype, sub.defaultvalue, false, QString(), QString());
        sub.pdomapping = PDOMapping(idx.pdoMappable ? PDOMapping::Optional : PDOMapping::NotMappable);
        servedImplementation(sub.datatype, sub.accesstype, idx.index, quint8(s), sub.implementation, sub.varname);
        if (needsVirtualObject(sub.datatype))
            noteVirtual(idx.index, quint8(s), sub.datatype);
        else if (isTableString(sub.datatype))
            sub.size = stringValueLength(sub.defaultvalue);
        write(mDatabase->addSubIndex(mLine, idx.index, quint8(s), sub));
    }
}

// Turns one parser record into a queued row. The order matters: the default value must be final
// before the misfit check and the string size are taken from it.
void EDSImporter::newSubIndex(const CANopenSubindex& rec)
{
    if (!mDatabase || !inRange(rec.index))
        return;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.datatype = rec.dataType;
    sub.accesstype = rec.accessType;
    sub.name = rec.name;
    sub.defaultvalue = variantText(rec.defaultValue);
    // A file that gives only the value the device is configured with
    // (ParameterValue) keeps it as the default value too, which the written
    // device files then give.
    const bool onlyParameterValue = !rec.parameterValue.isEmpty() && sub.defaultvalue.isEmpty();
    // With default value 5 and parameter value 7, a plain EDS import keeps 5 as the default and 7
    // as the current value, while isDCF makes both 7. Without a default value in the file, 7
    // becomes the default in either case.
    if (!rec.parameterValue.isEmpty() && (isDCF || onlyParameterValue))
        sub.defaultvalue = rec.parameterValue;
    // Follows the choice above, so that a parameter value used as the default gets the "|x" mark
    // too; currentvalue keeps the file's text.
    sub.defaultvalue = octetStringValue(sub.datatype, sub.defaultvalue);
    sub.writedefaulttoeds = rec.writeDefaultToEds || onlyParameterValue;
    sub.currentvalue = rec.parameterValue;
    sub.denotation = rec.denotation;
    sub.dcfcomponent = !rec.parameterValue.isEmpty();
    sub.refuseread = rec.refuseRead;
    sub.refusewrite = rec.refuseWrite;
    // The access type sets the direction: "ro" and "rwr" values can be sent in a TPDO, "wo" and
    // "rww" values received in an RPDO. Other access types, such as "rw", become Optional.
    if (!rec.pdoMappable)
        sub.pdomapping = PDOMapping(PDOMapping::NotMappable);
    else if (rec.accessType == QLatin1String("ro") || rec.accessType == QLatin1String("rwr"))
        sub.pdomapping = PDOMapping(PDOMapping::TPDO);
    else if (rec.accessType == QLatin1String("wo") || rec.accessType == QLatin1String("rww"))
        sub.pdomapping = PDOMapping(PDOMapping::RPDO);
    else
        sub.pdomapping = PDOMapping(PDOMapping::Optional);
    if (rec.limitsPresent) {
        sub.lowlimit = rec.lowLimit;
        sub.uplimit = rec.highLimit;
    } else {
        defaultLimits(rec.dataType, sub.lowlimit, sub.uplimit);
    }
    sub.limitineds = rec.limitsPresent;
    noteMisfits(rec.index, rec.subIndex, sub.datatype, sub.defaultvalue, rec.limitsPresent, sub.lowlimit, sub.uplimit);
    // Strings and DOMAINs cannot be managed variables, types the tables have
    // no place for are virtual objects.
    servedImplementation(rec.dataType, rec.accessType, rec.index, rec.subIndex, sub.implementation, sub.varname);
    if (needsVirtualObject(rec.dataType))
        noteVirtual(rec.index, rec.subIndex, rec.dataType);
    // A string, constant or written, is as long as its default value.
    else if (isTableString(rec.dataType))
        sub.size = stringValueLength(sub.defaultvalue);

    // An ARRAY takes the type of its first element. The object was written
    // just before its sub-objects; a row kept from before keeps its metadata.
    if (rec.subIndex == 1) {
        const auto object = mWrittenObjects.find(rec.index);
        if (object != mWrittenObjects.end() && object->objecttype == CANopen::Array) {
            // The kept copy must change along with the row: applyComment() writes it back whole
            // and would otherwise restore the old type.
            object->datatype = rec.dataType;
            write(mDatabase->addIndex(mLine, rec.index, *object));
        }
    }
    // size() before the append is the position the new entry will get. If a sub-object is
    // announced twice, both entries stay queued and the key leads to the later one.
    mSubEntryAt.insert(subKey(rec.index, rec.subIndex), mSubEntries.size());
    mSubEntries.append({mLine, rec.index, rec.subIndex, sub});
}

void EDSImporter::noteVirtual(quint16 index, quint8 sub, quint16 dataType)
{
    mVirtualSubs[index].append({sub, dataType});
}

// An object with virtual sub-indices 1 and 2 of the same type gives one note, with the type named
// once and the sub-indices as "0x01, 0x02". The map is sorted, so the notes come in index order.
void EDSImporter::logVirtualObjects()
{
    for (auto it = mVirtualSubs.constBegin(); it != mVirtualSubs.constEnd(); ++it) {
        QStringList subs;
        QStringList types;
        for (const auto& [sub, dataType] : it.value()) {
            subs << QStringLiteral("0x%1").arg(sub, 2, 16, QLatin1Char('0'));
            const QString type = COHelper::index2DataTypeString(dataType);
            if (!types.contains(type))
                types << type;
        }
        const auto object = mWrittenObjects.constFind(it.key());
        const QString text = subs.size() == 1
            ? tr("Object 0x%1 \"%2\": the object dictionary's tables have no place for the data type %3; "
                 "sub-index %4 is imported as a virtual object, which gen_vobjdict.c serves.")
            : tr("Object 0x%1 \"%2\": the object dictionary's tables have no place for the data type %3; "
                 "sub-indices %4 are imported as virtual objects, which gen_vobjdict.c serves.");
        // The three texts go in through one arg() call, which replaces them together; with chained
        // calls, a "%3" inside an object's name would be taken for a placeholder.
        logNote(text
                    .arg(it.key(), 4, 16, QLatin1Char('0'))
                    .arg(object != mWrittenObjects.constEnd() ? object->name : QString(),
                         types.join(QStringLiteral(", ")), subs.join(QStringLiteral(", "))));
    }
}

void EDSImporter::logDropped()
{
    if (mParser) {
        for (const QString& note : mParser->dropped())
            logNote(note);
    }
    if (mOutsideRange.isEmpty())
        return;
    QStringList indices;
    for (const quint16 index : std::as_const(mOutsideRange))
        indices << QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
    const QString text = indices.size() == 1
        ? tr("Object %3 lies outside the import range 0x%1 to 0x%2 and is not imported.")
        : tr("Objects %3 lie outside the import range 0x%1 to 0x%2 and are not imported.");
    logNote(text.arg(mFirst, 4, 16, QLatin1Char('0'))
                .arg(mLast, 4, 16, QLatin1Char('0'))
                .arg(indices.join(QStringLiteral(", "))));
}

void EDSImporter::defaultLimits(quint16 dataType, QString& low, QString& high)
{
    auto it = mDefaultLimits.constFind(dataType);
    if (it == mDefaultLimits.constEnd()) {
        QString first;
        QString second;
        COHelper::getDefaultLimits(dataType, first, second);
        it = mDefaultLimits.insert(dataType, {first, second});
    }
    low = it->first;
    high = it->second;
}

bool EDSImporter::writtenSubIndex(quint16 index, quint8 sub, ObjectDataBase::SUBINDEX_DATA_T& data)
{
    // Queue entries need no database read, and rewriteSubIndex() keeps them in step with the
    // project. Sub-objects not queued by this import come from the database.
    const auto it = mSubEntryAt.constFind(subKey(index, sub));
    if (it != mSubEntryAt.constEnd()) {
        data = mSubEntries.at(*it).data;
        return true;
    }
    return mDatabase->existsSubIndex(mLine, index, sub) && mDatabase->getSubIndexData(mLine, index, sub, data);
}

bool EDSImporter::rewriteSubIndex(quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T& data)
{
    // The bulk write is already done when this runs, so changing the queue entry alone would not
    // reach the project; the database write is needed as well.
    const auto it = mSubEntryAt.constFind(subKey(index, sub));
    if (it != mSubEntryAt.constEnd())
        mSubEntries[*it].data = data;
    return write(mDatabase->addSubIndex(mLine, index, sub, data));
}

bool EDSImporter::importFileInfo()
{
    if (!mDatabase || mFile.isEmpty())
        return false;
    // The CiA 306 reader: section and key names are case-insensitive and a
    // value is the whole rest of its line, commas included. The job's parser
    // has read the file already; any other caller reads it here.
    const bool inJob = mParser && mRunning;
    EdsIniFile own;
    if (!inJob && !own.load(mFile))
        return false;
    const EdsIniFile& ini = inJob ? mParser->iniFile() : own;

    static const char* const fileInfo[] = {"FileVersion", "FileRevision", "CreatedBy", "ModifiedBy"};
    static const char* const dummyUsage[] = {"Dummy0001", "Dummy0002", "Dummy0003", "Dummy0004",
                                             "Dummy0005", "Dummy0006", "Dummy0007"};
    // pdoCount() reads the stored NrOfRXPDO and NrOfTXPDO back to decide which PDO objects are
    // missing.
    static const char* const deviceInfo[] = {"VendorName",   "ProductName",   "OrderCode",    "LSS_Supported",
                                             "BaudRate_10",  "BaudRate_20",   "BaudRate_50",  "BaudRate_125",
                                             "BaudRate_250", "BaudRate_500",  "BaudRate_800", "BaudRate_1000",
                                             "NrOfRXPDO",    "NrOfTXPDO"};
    bool ok = true;
    auto copy = [&](const QString& section, const char* key) {
        const QString item = QLatin1String(key);
        // "&& ok" stands last so that a setting is written even after an earlier one failed; the
        // result still reports the failure.
        ok = mDatabase->setDescriptionSetting(item, ini.value(section, item).trimmed()) && ok;
    };
    for (const char* key : fileInfo)
        copy(QStringLiteral("FileInfo"), key);
    for (const char* key : dummyUsage)
        copy(QStringLiteral("DummyUsage"), key);
    for (const char* key : deviceInfo)
        copy(QStringLiteral("DeviceInfo"), key);
    // The PDO mapping granularity and the boot-up features; a file without
    // them leaves the line's own.
    for (const char* key : {"Granularity", "SimpleBootUpSlave", "SimpleBootUpMaster"}) {
        if (ini.hasKey(QStringLiteral("DeviceInfo"), QLatin1String(key)))
            copy(QStringLiteral("DeviceInfo"), key);
    }

    QString comment;
    // Base 0 takes "3" as well as "0x3". Text that is no number gives 0, which skips the loop and
    // stores an empty Comment.
    const int lines = ini.value(QStringLiteral("Comments"), QStringLiteral("Lines")).trimmed().toInt(nullptr, 0);
    for (int i = 1; i <= lines; ++i)
        comment += ini.value(QStringLiteral("Comments"), QStringLiteral("Line%1").arg(i)) + QLatin1Char('\n');
    ok = mDatabase->setDescriptionSetting(QStringLiteral("Comment"), comment) && ok;
    return ok;
}

// Text that is no number counts as 0. The cap keeps generated indices in their range: 600 becomes
// 512, and 0x1400 + 511 is 0x15FF.
quint16 EDSImporter::pdoCount(const QString& item)
{
    const uint count = mDatabase->getDescriptionSetting(item).trimmed().toUInt(nullptr, 0);
    return quint16(qMin<uint>(count, kMaxPdos));
}

void EDSImporter::buildMissingPdos(quint16 countFirst, quint16 countLast, const QString& countItem,
                                   quint16 paramBase, quint16 mappingBase, bool transmit)
{
    const quint16 wanted = pdoCount(countItem);
    // Only the number of objects decides. With 4 wanted and 0x1400 and 0x1405 present, 2 is less
    // than 4, so 0x1401 to 0x1403 are added and 0x1405 stays. Four objects at other indices would
    // add nothing.
    const int present = mDatabase->getIndices(mLine, countFirst, countLast).size();
    if (present >= wanted)
        return;
    for (quint16 k = 0; k < wanted; ++k) {
        const quint16 param = quint16(paramBase + k);
        if (!mDatabase->existsIndex(mLine, param))
            write(transmit ? addTpdoObject(mLine, param) : addRpdoObject(mLine, param));
        const quint16 mapping = quint16(mappingBase + k);
        if (!mDatabase->existsIndex(mLine, mapping))
            write(addPdoMappingObject(mLine, mapping));
    }
}

// Serves files with enough parameter objects, where buildMissingPdos() returned early, but too few
// mappings. If that function has already added the mappings, the count is reached and nothing
// happens.
void EDSImporter::buildMissingMappings(quint16 countFirst, quint16 countLast, const QString& countItem,
                                       quint16 mappingBase)
{
    const quint16 wanted = pdoCount(countItem);
    const int present = mDatabase->getIndices(mLine, countFirst, countLast).size();
    if (present >= wanted)
        return;
    for (quint16 k = 0; k < wanted; ++k) {
        const quint16 mapping = quint16(mappingBase + k);
        if (!mDatabase->existsIndex(mLine, mapping))
            write(addPdoMappingObject(mLine, mapping));
    }
}

bool EDSImporter::addRpdoObject(quint8 line, quint16 index)
{
    if (!mDatabase)
        return false;
    ObjectDataBase::INDEX_DATA_T object;
    // PDOs are numbered from 1: 0x1400 - 0x13FF is 1.
    object.name = QStringLiteral("Receive PDO parameter %1").arg(index - 0x13FF);
    object.objecttype = CANopen::Record;
    bool ok = mDatabase->addIndex(line, index, object);
    ok = mDatabase->addSubIndex(line, index, 0, pdoCountSub(QStringLiteral("ro"), QStringLiteral("2"))) && ok;
    // In CANopen, bit 31 of a PDO's COB-ID marks the PDO as not valid, so an added PDO stays off
    // until it is configured.
    ok = mDatabase->addSubIndex(line, index, 1,
                                pdoSub(QStringLiteral("COB-ID"), CAN::TYPE_UNSIGNED32, QStringLiteral("rw"),
                                       QStringLiteral("0x80000000")))
        && ok;
    ok = mDatabase->addSubIndex(line, index, 2,
                                pdoSub(QStringLiteral("Transmission Type"), CAN::TYPE_UNSIGNED8, QStringLiteral("rw"),
                                       QStringLiteral("0xFF")))
        && ok;
    return ok;
}

bool EDSImporter::addTpdoObject(quint8 line, quint16 index)
{
    if (!mDatabase)
        return false;
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Transmit PDO parameter %1").arg(index - 0x17FF);
    object.objecttype = CANopen::Record;
    const QString rw = QStringLiteral("rw");
    bool ok = mDatabase->addIndex(line, index, object);
    // The count gives the highest sub-index, not the number of entries: sub-index 4 is left out
    // below and 5 is the event timer.
    ok = mDatabase->addSubIndex(line, index, 0, pdoCountSub(QStringLiteral("ro"), QStringLiteral("5"))) && ok;
    ok = mDatabase->addSubIndex(line, index, 1,
                                pdoSub(QStringLiteral("COB-ID"), CAN::TYPE_UNSIGNED32, rw, QStringLiteral("0x80000000")))
        && ok;
    ok = mDatabase->addSubIndex(line, index, 2,
                                pdoSub(QStringLiteral("Transmission Type"), CAN::TYPE_UNSIGNED8, rw, QStringLiteral("0xFF")))
        && ok;
    ok = mDatabase->addSubIndex(line, index, 3,
                                pdoSub(QStringLiteral("Inhibit Time"), CAN::TYPE_UNSIGNED16, rw, QStringLiteral("0")))
        && ok;
    ok = mDatabase->addSubIndex(line, index, 5,
                                pdoSub(QStringLiteral("Event Timer"), CAN::TYPE_UNSIGNED16, rw, QStringLiteral("0")))
        && ok;
    return ok;
}

bool EDSImporter::addPdoMappingObject(quint8 line, quint16 index)
{
    if (!mDatabase)
        return false;
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Mapping Parameter");
    object.objecttype = CANopen::Record;
    bool ok = mDatabase->addIndex(line, index, object);
    ObjectDataBase::SUBINDEX_DATA_T count = pdoCountSub(QStringLiteral("rw"), QStringLiteral("8"));
    count.limitineds = true;
    ok = mDatabase->addSubIndex(line, index, 0, count) && ok;
    for (quint8 s = 1; s <= 8; ++s) {
        const ObjectDataBase::SUBINDEX_DATA_T entry =
            pdoSub(QStringLiteral("Mappping Entry %1").arg(s), CAN::TYPE_UNSIGNED32, QStringLiteral("rw"),
                   QStringLiteral("0x00000000"));
        ok = mDatabase->addSubIndex(line, index, s, entry) && ok;
    }
    return ok;
}

void EDSImporter::applyComments()
{
    QFile file(mFile);
    // A file that cannot be opened again loses its comments without failing the import.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QByteArray bytes = file.readAll();
    QString header;
    QString buffer;
    bool hasComment = false;
    // A comment belongs to the section header above it, so text is collected until the next '['
    // line ends the section. Text before the first header comes with an empty header, which
    // applyComment() ignores.
    auto takeLine = [&](const QString& line) {
        if (line.startsWith(QLatin1String(";;"))) {
            buffer += QStringView(line).mid(2);
            buffer += QLatin1Char('\n');
            hasComment = true;
        } else if (line.startsWith(QLatin1Char('['))) {
            if (hasComment && !buffer.isEmpty())
                applyComment(header, buffer);
            header = line;
            buffer.clear();
            hasComment = false;
        }
    };
    const bool ascii = std::none_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80; });
    if (ascii) {
        // ASCII reads the same by bytes; only the lines that count become text.
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', pos);
            if (end < 0)
                end = bytes.size();
            const char first = bytes.at(pos);
            // The length test keeps the look at the second byte inside the line. An empty line has
            // its newline as first byte and is passed over.
            if (first == '[' || (first == ';' && end - pos >= 2 && bytes.at(pos + 1) == ';'))
                takeLine(QString::fromLatin1(bytes.constData() + pos, end - pos));
            pos = end + 1;
        }
    } else {
        QTextStream in(bytes);
        QString line;
        while (in.readLineInto(&line))
            takeLine(line);
    }
    // The last section has no header after it to trigger this.
    if (hasComment && !buffer.isEmpty())
        applyComment(header, buffer);
}

void EDSImporter::applyComment(const QString& header, const QString& comment)
{
    if (header.isEmpty())
        return;
    bool ok = false;
    // Takes the four characters after '[': "[1018sub1]" gives 0x1018, while "[FileInfo]" gives
    // "File", which is no hexadecimal number, so a comment there is dropped.
    const quint16 index = quint16(header.mid(1, 4).toUInt(&ok, 16));
    if (!ok)
        return;
    // 255 stands for the object itself. In "[1018subA]" the text between "sub" and ']' is "A",
    // which gives 10.
    uint sub = 255;
    const int at = header.indexOf(QLatin1String("sub"));
    if (at >= 0) {
        const int close = header.indexOf(QLatin1Char(']'), at);
        const QString text = header.mid(at + 3, close < 0 ? -1 : close - at - 3);
        sub = text.toUInt(&ok, 16);
        if (!ok || sub > 255)
            return;
    }

    if (sub < 255) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (writtenSubIndex(index, quint8(sub), data)) {
            data.description = comment;
            rewriteSubIndex(index, quint8(sub), data);
        }
        return;
    }
    // Objects of this import come from the kept copy; others, such as generated PDO objects, are
    // read from the database so that their remaining fields survive the rewrite.
    const auto written = mWrittenObjects.find(index);
    ObjectDataBase::INDEX_DATA_T object;
    if (written != mWrittenObjects.end()
        || (mDatabase->existsIndex(mLine, index) && mDatabase->getIndexData(mLine, index, object))) {
        if (written != mWrittenObjects.end()) {
            written->description = comment;
            object = *written;
        } else {
            object.description = comment;
        }
        write(mDatabase->addIndex(mLine, index, object));
        // Sub-index 0, where present, carries the object's comment as well.
        ObjectDataBase::SUBINDEX_DATA_T first;
        if (writtenSubIndex(index, 0, first)) {
            first.description = comment;
            rewriteSubIndex(index, 0, first);
        }
    }
}
