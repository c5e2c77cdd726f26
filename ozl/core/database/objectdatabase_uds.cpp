// UDS services of each line: one row per service identifier in UDSSettings<line>.

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>

namespace {

// The values are positions both in the select of writeUDSRow and in its row list, so the two must
// keep the same order.
enum UdsColumn { Active = 0, Sessions = 1, UserLevels = 2, Authentication = 3 };

} // namespace

// The column name is put into the SQL text, so callers pass fixed names. A failed query and a
// service without a row both give a null string.
QString ObjectDataBase::readUDSColumn(quint8 line, UDS::SID sid, const QString& column)
{
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select %1 from UDSSettings%2 where sid = %3").arg(column).arg(line).arg(sid)))
        return QString();
    if (!query.next())
        return QString();
    return query.value(0).toString();
}

bool ObjectDataBase::isUDSServiceActive(quint8 line, UDS::SID sid)
{
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select active from UDSSettings%1 where sid = %2").arg(line).arg(sid)))
        return false;
    // A service without a row counts as inactive.
    return query.next() && query.value(0).toBool();
}

QString ObjectDataBase::getUDSServiceSessions(quint8 line, UDS::SID sid)
{
    return readUDSColumn(line, sid, QStringLiteral("sessions"));
}

QString ObjectDataBase::getUDSServiceUserLevels(quint8 line, UDS::SID sid)
{
    return readUDSColumn(line, sid, QStringLiteral("userlevels"));
}

QString ObjectDataBase::getUDSAuthentication(quint8 line, UDS::SID sid)
{
    return readUDSColumn(line, sid, QStringLiteral("authentication"));
}

quint8 ObjectDataBase::getUDSServiceActiveCount(quint8 line)
{
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select active, sid from UDSSettings%1").arg(line)))
        return 0;
    quint8 count = 0;
    while (query.next()) {
        bool isInt = false;
        // Counts rows whose active value is the number 1; NULL or other text does not count.
        if (query.value(0).toLongLong(&isInt) == 1 && isInt)
            ++count;
    }
    return count;
}

// Changes one column by reading the row, replacing that entry and writing the whole row back.
// Setting the sessions "1,3" of a service without a row stores 0, "1,3" and two empty texts.
void ObjectDataBase::writeUDSRow(quint8 line, UDS::SID sid, int column, const QVariant& value, const char* function)
{
    if (isBlocked())
        return;

    // Current row; a service without one counts as inactive with empty texts.
    QVariantList row = {0, QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
    // Prepared once per line: a new line writes its default services.
    execPrepared(QStringLiteral("select active,sessions,userlevels,authentication from UDSSettings%1 where sid = ?").arg(line),
                 {int(sid)}, [&](QSqlQuery& query) {
                     if (!query.next())
                         return;
                     // Any true value is brought to 1, the form that getUDSServiceActiveCount
                     // looks for.
                     row[Active] = query.value(0).toBool() ? 1 : 0;
                     for (int i = Sessions; i <= Authentication; ++i)
                         row[i] = query.value(i).toString();
                 });
    row[column] = value;
    // A null text, from the caller or from the stored row, becomes an empty one, so that these
    // columns do not receive NULL.
    for (int i = Sessions; i <= Authentication; ++i) {
        if (row[i].toString().isNull())
            row[i] = QStringLiteral("");
    }

    // Without column names the values must follow the table's order: sid, active, sessions,
    // userlevels, authentication. An existing row with the same key is replaced as a whole, which
    // is why the other columns were read first.
    const QString statement = QStringLiteral("insert or replace into UDSSettings%1 values(?,?,?,?,?)").arg(line);
    QString error;
    if (!execPrepared(statement, QVariantList{int(sid)} + row, {}, &error))
        qDebug() << function << error;
}

void ObjectDataBase::setUDSServiceActive(quint8 line, UDS::SID sid, bool active)
{
    writeUDSRow(line, sid, Active, active ? 1 : 0, Q_FUNC_INFO);
}

void ObjectDataBase::setUDSServiceSessions(quint8 line, UDS::SID sid, QString sessions)
{
    writeUDSRow(line, sid, Sessions, sessions, Q_FUNC_INFO);
}

void ObjectDataBase::setUDSServiceUserLevels(quint8 line, UDS::SID sid, QString userlevels)
{
    writeUDSRow(line, sid, UserLevels, userlevels, Q_FUNC_INFO);
}

void ObjectDataBase::setUDSAuthentication(quint8 line, UDS::SID sid, QString authentication)
{
    writeUDSRow(line, sid, Authentication, authentication, Q_FUNC_INFO);
}
