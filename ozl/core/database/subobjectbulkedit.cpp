#include "subobjectbulkedit.h"

#include "objectdatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The column of each field: the only column texts the statement is built from.
const char* subObjectBulkColumn(SubObjectBulkEdit::Field field)
{
    switch (field) {
    case SubObjectBulkEdit::Field::DefaultInEds:
        return "defaultineds";
    case SubObjectBulkEdit::Field::LimitInEds:
        return "limitineds";
    case SubObjectBulkEdit::Field::WriteDefaultToEds:
        return "writedefaulttoeds";
    case SubObjectBulkEdit::Field::Implementation:
        return "implementation";
    }
    return nullptr;
}

} // namespace

int SubObjectBulkEdit::setForLine(ObjectDataBase* database, quint8 line, Field field, int value)
{
    const char* column = subObjectBulkColumn(field);
    if (!database || database->isBlocked() || !column)
        return -1;
    if (!database->existsNode(line))
        return 0;

    // Table names come from the line number only, the value is bound. Rows
    // that hold the value already are left alone; sub-objects without an
    // object are no part of the line.
    const QString subs = QStringLiteral("SubObjects%1").arg(line);
    const QString objects = QStringLiteral("Objects%1").arg(line);
    QString statement = QStringLiteral("update %1 set %3 = ? where %3 is not ? and objectindex in "
                                       "(select objectindex from %2)")
                            .arg(subs, objects, QLatin1String(column));
    if (field == Field::Implementation) {
        statement += QStringLiteral(" and not (subindex = 0 and objectindex in "
                                    "(select objectindex from %1 where objecttype in (%2, %3)))")
                         .arg(objects)
                         .arg(int(CANopen::Array))
                         .arg(int(CANopen::Record));
    }
    QSqlQuery query = database->newQuery();
    if (!database->queryExec(query, statement, {value, value})) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return -1;
    }
    const int changed = qMax(0, query.numRowsAffected());
    if (changed == 0)
        return 0;
    // The statement dropped the line's sub-objects from an attached
    // snapshot; the record cache goes here, and the notice tells the pages.
    database->clearLineSubCache(line);
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::DatabaseReloaded;
    change.line = line;
    emit database->updateNotify(change);
    return changed;
}
