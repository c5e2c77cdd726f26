// Raw CAN identifiers (CANIDs<line>) and their data elements
// (DataElements<line>): writers, readers, copies and bit positions.

#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "rowrecords.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSqlError>

namespace {

// writeDataElementRow() logs its select and its write here with the bound values, but only when
// its caller asks for it. The single-element writers do, while copies and position updates pass
// false, so a bulk write does not print two lines for each element.
Q_LOGGING_CATEGORY(lcDataElements, "ozl.database.dataelements")

ObjectDataBase::ChangeSet canIdNotice(ObjectDataBase::ChangeType type, quint8 line, quint32 id, quint8 direction)
{
    // Fields not set here keep their defaults. deleteDataElement() starts from this notice too and
    // adds the element number itself.
    ObjectDataBase::ChangeSet change;
    change.type = type;
    change.line = line;
    change.canId = id;
    change.direction = direction;
    return change;
}

ObjectDataBase::ChangeSet dataElementNotice(quint8 line, quint32 canId, quint32 number)
{
    // The direction stays at its default, unlike in canIdNotice(): the line, the CAN identifier
    // and the element number are what a receiver gets.
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::DataElementChanged;
    change.line = line;
    change.canId = canId;
    change.dataElement = number;
    return change;
}

} // namespace

// The key fields id and direction count as well as the contents, so a record and its copy for the
// other direction are not equal.
bool ObjectDataBase::CANID::operator==(const CANID& other) const
{
    return id == other.id && name == other.name && desc == other.desc && cycletime_ms == other.cycletime_ms
        && inhibittime_ms == other.inhibittime_ms && mappingcount == other.mappingcount
        && direction == other.direction;
}

// The key (canid, direction, number) takes part, so the same element under another identifier is
// unequal. compareCANID() therefore lists the fields it wants instead of using this operator.
bool ObjectDataBase::DataElement::operator==(const DataElement& other) const
{
    return pos == other.pos && name == other.name && desc == other.desc && defaultvalue == other.defaultvalue
        && datatype == other.datatype && canid == other.canid && direction == other.direction
        && number == other.number && implementation == other.implementation && varname == other.varname
        && bitsize == other.bitsize && bitpos == other.bitpos;
}

// ---- row writers --------------------------------------------------------

bool ObjectDataBase::writeCANIDRow(quint8 line, quint32 id, const CANID& data, QString* error)
{
    ensureJ1939Indexes(line);
    // The row stores ids into the text table, not the texts; getCANIDData() turns them back with
    // getString(). Both ids are fetched before the row is looked up, so they are ready for either
    // branch.
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);

    // A row is identified by id and direction together: the same identifier can exist once for
    // each direction. The lookup decides between update and insert, and a failed lookup ends the
    // write rather than being taken for a missing row.
    bool exists = false;
    if (!selectsRow(QStringLiteral("select id from CANIDs%1 where id = ? and direction = ?").arg(line),
                      {qint64(id), int(data.direction)}, &exists, error))
        return false;

    if (exists)
        return execPrepared(QStringLiteral("update CANIDs%1 set name = ?, desc = ?, cycletime_ms = ?, inhibittime_ms = ?, "
                                           "mappingcount = ? where id = ? and direction = ?")
                                .arg(line),
                            {nameId, descId, int(data.cycletime_ms), int(data.inhibittime_ms), int(data.mappingcount),
                             qint64(id), int(data.direction)},
                            {}, error);
    // The insert names no columns, so the values must stand in the table's column order: id, cycle
    // time, inhibit time, mapping count, direction, name, description. A change to the table
    // layout has to be followed here. The id is widened to qint64 so that values above 0x7FFFFFFF
    // stay positive.
    return execPrepared(QStringLiteral("insert into CANIDs%1 values(?,?,?,?,?,?,?)").arg(line),
                        {qint64(id), int(data.cycletime_ms), int(data.inhibittime_ms), int(data.mappingcount),
                         int(data.direction), nameId, descId},
                        {}, error);
}

bool ObjectDataBase::writeDataElementRow(quint8 line, quint32 canId, quint8 direction, quint32 number,
                                         const DataElement& data, bool logStatement, QString* error)
{
    ensureJ1939Indexes(line);
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);
    // QtSql binds a null QString as SQL NULL. An empty string is bound instead, so the column
    // holds text in both cases.
    const QString defaultValue = data.defaultvalue.isNull() ? QStringLiteral("") : data.defaultvalue;
    const QString varName = data.varname.isNull() ? QStringLiteral("") : data.varname;

    const QString select =
        QStringLiteral("select number from DataElements%1 where canid = ? AND number = ? and direction = ?").arg(line);
    const QVariantList key = {qint64(canId), qint64(number), int(direction)};
    if (logStatement)
        qCDebug(lcDataElements) << select << key;
    // The row's key is canid, number and direction. If this lookup fails nothing is written, and
    // the error text begins with the select statement.
    bool exists = false;
    if (!selectsRow(select, key, &exists, error))
        return false;

    QString statement;
    QVariantList values;
    // Because pos and bitsize are left out of the update, a caller that needs them replaced must
    // delete the row first, as copyCANID() does. bitpos is written by both branches, which is what
    // updateDataElementPositions() relies on.
    if (exists) {
        // An existing data element keeps the place and bit size it was
        // inserted with.
        statement = QStringLiteral("update DataElements%1 set name = ?, desc = ?, defaultvalue = ?, datatype = ?, "
                                   "implementation = ?, varname = ?, bitpos = ? where canid = ? and number = ? "
                                   "and direction = ?")
                        .arg(line);
        values = {nameId,        descId,          defaultValue,   int(data.datatype), int(data.implementation),
                  varName,       int(data.bitpos), qint64(canId), qint64(number),     int(direction)};
    } else {
        statement = QStringLiteral("insert into DataElements%1 values(?,?,?,?,?,?,?,?,?,?,?,?)").arg(line);
        // The twelve values follow the table's column order, since the statement names no columns.
        // This order differs from that of the update above, so a new field has to be added to both
        // lists separately.
        values = {qint64(canId), qint64(number), int(data.datatype), int(data.implementation), varName, defaultValue,
                  nameId,        descId,         int(data.pos),      int(data.bitsize),        int(direction),
                  int(data.bitpos)};
    }
    if (logStatement)
        qCDebug(lcDataElements) << statement << values;
    return execPrepared(statement, values, {}, error);
}

bool ObjectDataBase::deleteCANIDRows(quint8 line, quint32 id, quint8 direction)
{
    // The elements go before the identifier they belong to. The result is that of the second
    // statement; deleting an identifier that has no row still succeeds, which lets copyCANID()
    // call this without checking the target first.
    QSqlQuery query = newQuery();
    queryExec(query, QStringLiteral("delete from DataElements%1 where canid = %2 and direction = %3").arg(line).arg(id).arg(direction));
    return queryExec(query, QStringLiteral("delete from CANIDs%1 where id = %2 and direction = %3").arg(line).arg(id).arg(direction));
}

// ---- writers ------------------------------------------------------------

bool ObjectDataBase::addCANID(quint8 line, quint32 id, CANID data)
{
    // While the database is blocked the write is refused at once instead of waiting for the block
    // to end, and no notice is sent.
    if (isBlocked())
        return false;
    QString error;
    bool written = false;
    {
        // The upkeep object lives for the statements only. It must be gone before the refresh
        // below, which is why the write has a block of its own.
        const SnapshotUpkeep upkeep;
        written = writeCANIDRow(line, id, data, &error);
    }
    // Runs after a failed write too, so the snapshot is brought in line with whatever the table
    // now holds. The last argument is false for a written identifier and true for a deleted one.
    refreshSnapshotCanId(line, id, data.direction, false);
    if (!written) {
        // Errors are reported as the statement text followed by the message. A text beginning with
        // "select" therefore comes from the lookup in writeCANIDRow(), and only failures of the
        // insert or update are printed here.
        if (!error.startsWith(QLatin1String("select")))
            qDebug() << "bool ObjectDataBase::addCANID(quint8, quint32, ObjectDataBase::CANID)" << error;
        return false;
    }
    emit updateNotify(canIdNotice(CANIDChanged, line, id, data.direction));
    return true;
}

bool ObjectDataBase::addDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number, DataElement data)
{
    if (isBlocked())
        return false;
    QString error;
    bool ok = false;
    {
        const SnapshotUpkeep upkeep;
        ok = writeDataElementRow(line, canId, direction, number, data, true, &error);
    }
    // The refresh covers the elements of this identifier and direction as a whole, not just the
    // one written.
    refreshSnapshotElements(line, canId, direction);
    if (!ok)
        qCDebug(lcDataElements) << error;
    emit updateNotify(dataElementNotice(line, canId, number));
    return ok;
}

bool ObjectDataBase::deleteCANID(quint8 line, quint32 id, quint8 direction)
{
    if (isBlocked())
        return false;
    bool removed = false;
    {
        const SnapshotUpkeep upkeep;
        removed = deleteCANIDRows(line, id, direction);
    }
    // The table is changed first and the snapshot second; receivers of the notice below can then
    // read through the snapshot without meeting the old identifier.
    refreshSnapshotCanId(line, id, direction, true);
    if (!removed)
        return false;
    emit updateNotify(canIdNotice(CANIDRemoved, line, id, direction));
    return true;
}

bool ObjectDataBase::deleteDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number)
{
    if (isBlocked())
        return false;
    // The numbers are placed in the text rather than bound. All four are unsigned integers, so no
    // quoting is needed.
    const QString statement = QStringLiteral("delete from DataElements%1 where canid = %2 AND number = %3 and direction = %4")
                                  .arg(line)
                                  .arg(canId)
                                  .arg(number)
                                  .arg(direction);
    qCDebug(lcDataElements) << statement;
    QSqlQuery query = newQuery();
    bool removed = false;
    {
        const SnapshotUpkeep upkeep;
        removed = queryExec(query, statement);
    }
    refreshSnapshotElements(line, canId, direction);
    if (!removed)
        return false;
    // The removal notice is built from the identifier's notice, so unlike a change notice for an
    // element it carries the direction as well as the element number.
    ChangeSet change = canIdNotice(SPNRemoved, line, canId, direction);
    change.dataElement = number;
    emit updateNotify(change);
    return true;
}

// ---- readers ------------------------------------------------------------

bool ObjectDataBase::existsCANID(quint8 line, quint32 id, quint8 direction)
{
    // readSnapshot() returns whether the snapshot answered; found is the answer itself. An
    // identifier missing from an answering snapshot gives false without a query, and the table is
    // asked only when the snapshot did not answer. The other readers here follow the same pattern.
    bool found = false;
    if (readSnapshot(ProjectSnapshot::RawCan, line, [&](const ProjectSnapshot& s) { found = s.line(line).canId(id, direction); }))
        return found;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select id from CANIDs%1 where id = %2 and direction = %3").arg(line).arg(id).arg(direction))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return query.next();
}

bool ObjectDataBase::getCANIDData(quint8 line, quint32 id, quint8 direction, CANID& data)
{
    // When the identifier is missing or the query fails, data is left untouched. The comparisons
    // build on this: a record they have just made keeps its defaults.
    bool found = false;
    if (readSnapshot(ProjectSnapshot::RawCan, line, [&](const ProjectSnapshot& s) {
            if (const CANID* record = s.line(line).canId(id, direction)) {
                data = *record;
                data.id = id;
                found = true;
            }
        }))
        return found;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select %4 from CANIDs%2 where id = %1 and direction = %3")
                              .arg(id)
                              .arg(line)
                              .arg(direction)
                              .arg(QLatin1String(RowRecords::canIdColumns)))
        || !query.next())
        return false;
    // The row is read into a local record and handed over only when complete. readCanId() delivers
    // the ids of the texts, which are looked up in a second step.
    CANID record;
    const RowRecords::TextIds ids = RowRecords::readCanId(query, record);
    // The row has been read in full, so the statement is closed before getString() may run one of
    // its own on the same connection.
    query.finish();
    record.name = getString(ids.name);
    record.desc = getString(ids.desc);
    data = record;
    return true;
}

QString ObjectDataBase::getCANIDName(quint8 line, quint32 id, quint8 direction)
{
    // Two placeholders tell the cases apart: "-" means there is no such identifier, "--" means the
    // statement failed. The snapshot path can give only the first.
    QString name;
    if (readSnapshot(ProjectSnapshot::RawCan, line, [&](const ProjectSnapshot& s) {
            const CANID* record = s.line(line).canId(id, direction);
            name = record ? record->name : QStringLiteral("-");
        }))
        return name;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select name from CANIDs%2 where id = %1 and direction = %3").arg(id).arg(line).arg(direction)))
        return QStringLiteral("--");
    if (!query.next())
        return QStringLiteral("-");
    const uint nameId = query.value(0).toUInt();
    query.finish();
    return getString(nameId);
}

QList<quint32> ObjectDataBase::getCANIDs(quint8 line, quint8 direction)
{
    QList<quint32> numbers;
    if (readSnapshot(ProjectSnapshot::RawCan, line,
                     [&](const ProjectSnapshot& s) { numbers = s.line(line).canIdNumbers(direction); }))
        return numbers;
    // Direction 0 stands for no filter. The table then gives one entry per row, so an identifier
    // stored for two directions is listed twice.
    const QString statement = direction != 0
        ? QStringLiteral("select id from CANIDs%1 where direction = %2 order by id asc").arg(line).arg(direction)
        : QStringLiteral("select id from CANIDs%1 order by id asc").arg(line);
    return selectNumbers<quint32>(statement);
}

bool ObjectDataBase::getDataElementData(quint8 line, quint32 canId, quint8 direction, quint32 number, DataElement& data)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::RawCan, line, [&](const ProjectSnapshot& s) {
            if (const DataElement* record = s.line(line).element(canId, direction, number)) {
                data = *record;
                found = true;
            }
        }))
        return found;
    // QString::arg() fills the lowest numbered marker first, whatever its place in the text: canId
    // goes to %1, the line to %2, and the column list last to %5.
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select %5 from DataElements%2 where canid = %1 AND number = %3 and direction = %4")
                              .arg(canId)
                              .arg(line)
                              .arg(number)
                              .arg(direction)
                              .arg(QLatin1String(RowRecords::elementColumns)))
        || !query.next())
        return false;
    DataElement record;
    const RowRecords::TextIds ids = RowRecords::readElement(query, record);
    query.finish();
    record.name = getString(ids.name);
    record.desc = getString(ids.desc);
    data = record;
    return true;
}

bool ObjectDataBase::getDataElementName(quint8 line, quint32 canId, quint8 direction, quint32 number, QString& name)
{
    // Reads the name alone, without the other columns and texts that getDataElementData() fetches.
    // name is left unchanged when the element is missing.
    bool found = false;
    if (readSnapshot(ProjectSnapshot::RawCan, line, [&](const ProjectSnapshot& s) {
            if (const DataElement* record = s.line(line).element(canId, direction, number)) {
                name = record->name;
                found = true;
            }
        }))
        return found;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select name from DataElements%2 where canid = %1 AND number = %3 and direction = %4")
                              .arg(canId)
                              .arg(line)
                              .arg(number)
                              .arg(direction))
        || !query.next())
        return false;
    const uint nameId = query.value(0).toUInt();
    query.finish();
    name = getString(nameId);
    return true;
}

QList<quint32> ObjectDataBase::getDataElements(quint8 line, quint32 canId, quint8 direction)
{
    QList<quint32> numbers;
    if (readSnapshot(ProjectSnapshot::RawCan, line,
                     [&](const ProjectSnapshot& s) { numbers = s.line(line).elementNumbers(canId, direction); }))
        return numbers;
    // The ascending order matters to callers: updateDataElementPositions() adds up bit lengths in
    // this order, and compareCANID() compares two such lists entry by entry.
    return selectNumbers<quint32>(
        QStringLiteral("select number from DataElements%1 where canid = %3 and direction= %2 order by number asc")
            .arg(line)
            .arg(direction)
            .arg(canId));
}

// ---- copy ---------------------------------------------------------------

bool ObjectDataBase::copyCANID(ObjectDataBase* source, quint8 sourceLine, quint8 targetLine, quint32 id,
                               quint8 sourceDirection, quint8 targetDirection, quint8 implementationMode)
{
    if (!source || !source->existsCANID(sourceLine, id, sourceDirection))
        return false;
    CANID record;
    if (!source->getCANIDData(sourceLine, id, sourceDirection, record))
        return true;
    if (isBlocked())
        return false;
    // Only the direction changes; the identifier is kept. Source and target may be the same
    // database, and even the same line when the directions differ.
    record.direction = targetDirection;

    // Everything is read before the target changes.
    QList<DataElement> elements;
    // The elements are held in memory because the delete below may remove the very rows they come
    // from, when source and target are the same. An element that cannot be read is left out of the
    // copy.
    const QList<quint32> numbers = source->getDataElements(sourceLine, id, sourceDirection);
    for (quint32 number : numbers) {
        DataElement element;
        if (!source->getDataElementData(sourceLine, id, sourceDirection, number, element))
            continue;
        element.direction = targetDirection;
        // Modes 0 and 2 are written into each copied element. With another value, such as 1, each
        // element keeps the implementation it has in the source.
        if (implementationMode == 0 || implementationMode == 2)
            element.implementation = implementationMode;
        elements.append(element);
    }

    ensureJ1939Indexes(targetLine);
    BulkWrite bulk;
    if (!beginBulkWrite(bulk, QStringLiteral("copy_canid")))
        return false;
    // Clearing the target is more than tidying up: it makes writeDataElementRow() take its insert
    // branch, so pos and bitsize come from the source. An update would keep those of the old row.
    // It also removes target elements that the source does not have.
    bool ok = deleteCANIDRows(targetLine, id, targetDirection);
    // Notices are gathered with the bulk write instead of being emitted one by one, in the order
    // of the steps: removal, new identifier, then its elements.
    bulk.notices.append(canIdNotice(CANIDRemoved, targetLine, id, targetDirection));
    QString error;
    if (ok && !writeCANIDRow(targetLine, id, record, &error)) {
        qDebug() << "addCANID() failed: " << targetLine << id << record.name << error;
        ok = false;
    }
    bulk.notices.append(canIdNotice(CANIDChanged, targetLine, id, targetDirection));
    for (const DataElement& element : qAsConst(elements)) {
        if (!ok)
            break;
        ok = writeDataElementRow(targetLine, id, targetDirection, element.number, element, false, &error);
        if (!ok)
            qDebug() << Q_FUNC_INFO << error;
        bulk.notices.append(dataElementNotice(targetLine, id, element.number));
    }
    // ok tells whether each step succeeded; the bulk write is closed with it on success and
    // failure alike, so no path after beginBulkWrite() may return without coming here.
    return endBulkWrite(bulk, ok);
}

// ---- positions ----------------------------------------------------------

void ObjectDataBase::updateDataElementPositions(quint8 line, quint8 direction, quint32 canId)
{
    // With fewer than two elements there is nothing to place, because the first one stays at bit
    // 0.
    const QList<quint32> numbers = getDataElements(line, canId, direction);
    if (numbers.size() < 2 || isBlocked())
        return;
    // Positions are assigned only while elements 0 and 1 both stand at bit 0. Once one of them has
    // another position the whole identifier is left alone, so calling this again does not
    // overwrite positions already set.
    DataElement first;
    DataElement second;
    getDataElementData(line, canId, direction, 0, first);
    getDataElementData(line, canId, direction, 1, second);
    if (first.bitpos != 0 || second.bitpos != 0)
        return;

    BulkWrite bulk;
    if (!beginBulkWrite(bulk, QStringLiteral("element_positions")))
        return;
    bool ok = true;
    QString error;
    // Each element starts where the one before it ends. If signalLengthBits() gives 16, 8 and 8
    // for elements 0, 1 and 2, they get the bit positions 0, 16 and 24.
    quint16 offset = 0;
    for (quint32 number : numbers) {
        DataElement element;
        const bool read = getDataElementData(line, canId, direction, number, element);
        // Element 0 is not rewritten, as it already stands at bit 0, but its length still moves
        // the offset below.
        if (number != 0 && read) {
            element.bitpos = offset;
            ok = writeDataElementRow(line, canId, direction, number, element, false, &error);
            if (!ok)
                break;
            bulk.notices.append(dataElementNotice(line, canId, number));
        }
        // The sum is cut back to 16 bits explicitly, because the addition itself is done in int.
        offset = quint16(offset + signalLengthBits(element.datatype, element.bitsize));
    }
    if (!ok)
        qDebug() << Q_FUNC_INFO << "positions of CAN-ID" << canId << "on line" << line << "not changed:" << error;
    endBulkWrite(bulk, ok);
}
