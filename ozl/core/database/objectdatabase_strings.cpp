// The Strings table: user-visible texts stored once and referred to by id.

#include "objectdatabase.h"

#include <QSet>

void ObjectDataBase::cacheStrings()
{
    QHash<quint32, QString> byId;
    QHash<QString, int> byText;
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (queryExec(query, QStringLiteral("select * from Strings"))) {
        while (query.next()) {
            const quint32 id = query.value(0).toUInt();
            const QString text = query.value(1).toString();
            byId.insert(id, text);
            byText.insert(text, int(id));
        }
    }
    QMutexLocker locker(&mStringMutex);
    mStringCache.swap(byId);
    mStringIdCache.swap(byText);
}

int ObjectDataBase::stringCacheSize() const
{
    QMutexLocker locker(&mStringMutex);
    return int(mStringCache.size());
}

QString ObjectDataBase::getString(uint id)
{
    {
        QMutexLocker locker(&mStringMutex);
        const auto it = mStringCache.constFind(id);
        if (it != mStringCache.constEnd())
            return *it;
    }
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select string from Strings where id = %1").arg(id)) || !query.next())
        return QString();
    const QString text = query.value(0).toString();
    QMutexLocker locker(&mStringMutex);
    mStringCache.insert(id, text);
    return text;
}

int ObjectDataBase::getStringId(QString text)
{
    {
        QMutexLocker locker(&mStringMutex);
        const auto it = mStringIdCache.constFind(text);
        if (it != mStringIdCache.constEnd())
            return *it;
    }
    const QString stored = text.isNull() ? QStringLiteral("") : text;
    QSqlQuery query = newQuery();
    // The table has no index on the text: take the new row's id directly and search only when the insert failed,
    // so bulk writes stay linear.
    int id = -1;
    if (queryExec(query, QStringLiteral("insert into Strings values(NULL,?)"), {stored})) {
        bool ok = false;
        id = query.lastInsertId().toInt(&ok);
        if (!ok)
            id = -1;
    }
    if (id < 0) {
        if (!queryExec(query, QStringLiteral("select id from Strings where string = ?"), {stored}) || !query.next())
            return -1;
        id = query.value(0).toInt();
    }
    QMutexLocker locker(&mStringMutex);
    mStringIdCache.insert(text, id);
    // The row holds the stored text; readers of the id need no statement.
    mStringCache.insert(quint32(id), stored);
    return id;
}

void ObjectDataBase::cleanupStrings()
{
    QList<int> ids;
    QSqlQuery query = newQuery();
    if (queryExec(query, QStringLiteral("select id from Strings"))) {
        while (query.next())
            ids.append(query.value(0).toInt());
    }

    static const char* const lineColumns[][2] = {
        {"name", "Objects"},      {"description", "Objects"},    {"device_class", "Objects"},
        {"name", "SubObjects"},   {"denotation", "SubObjects"},  {"description", "SubObjects"},
        {"name", "PGNs"},         {"desc", "PGNs"},              {"name", "CANIDs"},
        {"desc", "CANIDs"},       {"name", "SPNs"},              {"desc", "SPNs"},
        {"name", "DataElements"}, {"desc", "DataElements"},
    };

    QSet<int> used;
    auto collect = [&](const QString& statement) {
        if (!queryExec(query, statement))
            return;
        while (query.next())
            used.insert(query.value(0).toInt());
    };
    collect(QStringLiteral("select name from Signals"));
    for (quint8 line : getNodes()) {
        for (const auto& column : lineColumns)
            collect(QStringLiteral("select %1 from %2%3").arg(QLatin1String(column[0]), QLatin1String(column[1])).arg(line));
    }

    for (int id : qAsConst(ids)) {
        if (!used.contains(id))
            queryExec(query, QStringLiteral("delete from Strings where id = %1").arg(id));
    }
    cacheStrings();
}
