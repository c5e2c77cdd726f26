#include "storednumbers.h"

#include "j1939limits.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "rowrecords.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// A numeric column of a row and the field its record reads it into.
struct Column
{
    const char* name;
    int bits;
    const char* field = nullptr;  // the field when it is not the record's own
};

enum class Kind { Pgn, Spn, CanId, Element };

// The priority column is taken by the 3 bits the identifier gives it.
constexpr int kPriorityBits = 3;
static_assert(J1939Limits::PriorityMax == (1u << kPriorityBits) - 1, "the priority has 3 bits");

struct Table
{
    const char* base;
    Kind kind;
    int part;
    QList<Column> columns;
    QList<int> keys;  // the columns that name the row, see place()
};

const QList<Table>& tables()
{
    static const QList<Table> all = {
        {"PGNs", Kind::Pgn, ProjectSnapshot::J1939,
         {{"number", 32}, {"direction", 8}, {"edp_dp_key", 8},
          {"priority", kPriorityBits, "the 3 bits of the CAN identifier"}, {"cycletime_ms", 16},
          {"inhibittime_ms", 16}, {"mappingcount", 16}, {"srvt_ms", 16},
          {"FD_TrailerFormat", 8}, {"FD_AssuranceType", 8}, {"FD_AssuranceDataSize", 8}, {"multisourceaddress", 8},
          {"safetytype", 8}, {"FD_DataId", 32}},
         {0, 1}},
        {"SPNs", Kind::Spn, ProjectSnapshot::J1939,
         {{"pgnnumber", 32}, {"spnnumber", 32}, {"direction", 8}, {"datatype", 16}, {"implementation", 8},
          {"pos", 8}, {"bitsize", 16}, {"slot_df", 16}, {"bitposition", 16}},
         {0, 1, 2}},
        {"CANIDs", Kind::CanId, ProjectSnapshot::RawCan,
         {{"id", 32}, {"direction", 8}, {"cycletime_ms", 16}, {"inhibittime_ms", 16}, {"mappingcount", 16}},
         {0, 1}},
        {"DataElements", Kind::Element, ProjectSnapshot::RawCan,
         {{"canid", 32}, {"pos", 8}, {"direction", 8}, {"number", 32}, {"datatype", 16}, {"implementation", 8},
          {"bitsize", 16}, {"bitpos", 16}},
         {0, 1, 2}},
    };
    return all;
}

quint64 largest(int bits)
{
    return (quint64(1) << bits) - 1;
}

// The value of a column, when it is an integer.
bool integerOf(const QVariant& value, qint64* number)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return false;
    *number = value.toLongLong();
    return true;
}

// A stored value as the messages show it: an integer as it is, anything
// else in quotes.
QString shown(const QVariant& value)
{
    qint64 number = 0;
    if (integerOf(value, &number))
        return QString::number(number);
    return QLatin1Char('"') + value.toString().toHtmlEscaped() + QLatin1Char('"');
}

QString directionText(const QVariant& value)
{
    qint64 direction = -1;
    integerOf(value, &direction);
    if (direction == ObjectDataBase::DirectionTransmit)
        return QStringLiteral("transmit");
    if (direction == ObjectDataBase::DirectionReceive)
        return QStringLiteral("receive");
    return QStringLiteral("direction %1").arg(shown(value));
}

// "0x%1" of a PGN: at least four lower-case hexadecimal digits.
QString pgnHex(const QVariant& value)
{
    qint64 number = 0;
    if (!integerOf(value, &number) || number < 0)
        return shown(value);
    return QStringLiteral("0x%1").arg(quint64(number), 4, 16, QLatin1Char('0'));
}

// A CAN identifier without the extended-frame flag, in hexadecimal.
QString canIdHex(const QVariant& value)
{
    qint64 number = 0;
    if (!integerOf(value, &number) || number < 0 || quint64(number) > largest(32))
        return shown(value);
    return QStringLiteral("0x%1").arg(quint64(number) & 0x1FFFFFFF, 0, 16);
}

// The row as the line checks name it, the keys in the order of Table::keys.
QString place(Kind kind, const QList<QVariant>& keys, quint8 line)
{
    const QString where = QStringLiteral("of line %1 (%2)").arg(line).arg(directionText(keys.last()));
    switch (kind) {
    case Kind::Pgn:
        return QStringLiteral("PG (%1/%2) %3").arg(shown(keys.at(0)), pgnHex(keys.at(0)), where);
    case Kind::Spn:
        return QStringLiteral("The SPN %1 in PGN %2 %3").arg(shown(keys.at(1)), shown(keys.at(0)), where);
    case Kind::CanId:
        return QStringLiteral("CAN-ID %1 %2").arg(canIdHex(keys.at(0)), where);
    case Kind::Element: {
        // Signals are numbered from 1 by their place.
        qint64 position = 0;
        const QString signal = integerOf(keys.at(1), &position) ? QString::number(position + 1) : shown(keys.at(1));
        return QStringLiteral("Signal # %1 in CAN-ID %2 %3").arg(signal, canIdHex(keys.at(0)), where);
    }
    }
    return QString();
}

bool hasTable(const ObjectDataBase* database, const QString& name)
{
    bool found = false;
    database->execPrepared(QStringLiteral("select name from sqlite_master where type = 'table' and name = ?"), {name},
                           [&found](QSqlQuery& query) { found = query.next(); });
    return found;
}

// The rows of one table with a value that does not fit, one text per value.
bool tableMisfits(const ObjectDataBase* database, const Table& table, quint8 line, QStringList* texts)
{
    // A text compares above every number; a fraction makes the sum of the
    // columns a real (one test for all of them is cheaper than one each).
    QStringList names;
    QStringList conditions;
    QStringList terms;
    for (const Column& column : table.columns) {
        const QString name = QLatin1String(column.name);
        names << name;
        conditions << QStringLiteral("%1 not between 0 and %2").arg(name).arg(largest(column.bits));
        terms << QStringLiteral("ifnull(%1, 0)").arg(name);
    }
    conditions << QStringLiteral("typeof(%1) = 'real'").arg(terms.join(QLatin1Char('+')));
    const QString tableName = QLatin1String(table.base) + QString::number(line);
    const QString statement = QStringLiteral("select %1 from %2 where %3 order by rowid")
                                  .arg(names.join(QLatin1Char(',')), tableName,
                                       conditions.join(QStringLiteral(" or ")));
    const bool read = database->execPrepared(statement, {}, [&](QSqlQuery& query) {
        while (query.next()) {
            QList<QVariant> keys;
            for (const int key : table.keys)
                keys << query.value(key);
            const QString row = place(table.kind, keys, line);
            for (int at = 0; at < table.columns.size(); ++at) {
                const Column& column = table.columns.at(at);
                const QVariant value = query.value(at);
                if (RowRecords::valueFits(value, column.bits))
                    continue;
                const QString field = column.field ? QLatin1String(column.field)
                                                   : QStringLiteral("the %1 bits of its field").arg(column.bits);
                *texts << QStringLiteral("%1: the stored %2 %3 does not fit %4; use 0 to %5.")
                              .arg(row, QLatin1String(column.name), shown(value), field,
                                   QString::number(largest(column.bits)));
            }
        }
    });
    return read || !hasTable(database, tableName);
}

} // namespace

QStringList StoredNumbers::misfits(const ObjectDataBase* database, quint8 line, int parts, bool* ok)
{
    QStringList texts;
    bool read = database != nullptr;
    bool known = false;
    // The snapshot's rows tell at once whether there is anything to name.
    if (database && database->snapshotNumbersFit(line, parts, &known) && known) {
        if (ok)
            *ok = true;
        return texts;
    }
    if (database) {
        for (const Table& table : tables()) {
            if (parts & table.part)
                read = tableMisfits(database, table, line, &texts) && read;
        }
    }
    if (ok)
        *ok = read;
    return texts;
}
