// Metadata maps of objects and sub-objects: the blob format, its writers and
// the per-line collectors.

#include "objectdatabase.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QMutexLocker>
#include <QSqlError>

namespace {

// Stores string maps as binary blobs in the metadata columns of a line's Objects and SubObjects
// tables and reads them back. The save methods encode a map, run an update under mMutex and then
// refresh the snapshot, and for sub-objects also the cached entry. The collectors run a select
// through queryExec and decode each row. Writer and reader set the same stream version, so a
// stored blob does not depend on the default format of the Qt release in use.
constexpr QDataStream::Version metadataStreamVersion = QDataStream::Qt_5_6;

bool storeMetaData(ObjectDataBase& db, const QString& statement, const QVariantList& keys,
                   const QMap<QString, QString>& metadata)
{
    const QByteArray blob = ObjectDataBase::encodeMetaData(metadata);
    QMutexLocker locker(&db.mMutex);
    QSqlQuery query = db.newQuery();
    if (!query.prepare(statement))
        return false;
    // Values bind by position: the blob takes the first placeholder and the keys follow in the
    // order of the where clause. A true result means that the update ran, even when no row
    // matched.
    query.addBindValue(blob);
    for (const QVariant& key : keys)
        query.addBindValue(key);
    return query.exec();
}

} // namespace

QByteArray ObjectDataBase::encodeMetaData(const QMap<QString, QString>& metadata)
{
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream.setVersion(metadataStreamVersion);
    stream << metadata;
    return blob;
}

// Leaves the map as it was for a NULL or zero-length column and otherwise replaces it. The blob is
// a 32-bit count followed by key and value pairs; if it ends early, the pairs already read are
// dropped too.
void ObjectDataBase::decodeMetaData(const QVariant& column, QMap<QString, QString>& metadata)
{
    const QByteArray blob = column.toByteArray();
    if (blob.isEmpty())
        return;
    // Too short for the count (a plain number such as 0 stands for none).
    if (blob.size() < qsizetype(sizeof(quint32))) {
        metadata.clear();
        return;
    }

    QDataStream stream(blob);
    stream.setVersion(metadataStreamVersion);
    metadata.clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QString value;
        stream >> key >> value;
        if (stream.status() != QDataStream::Ok) {
            metadata.clear();
            return;
        }
        metadata.insert(key, value);
    }
}

bool ObjectDataBase::saveIndexMetaData(quint8 line, quint16 index, QMap<QString, QString> metadata)
{
    // The statement bypasses queryExec; the snapshot learns of it here.
    const bool ok = storeMetaData(*this, QStringLiteral("update Objects%1 SET metadata = ? where objectindex = ?").arg(line),
                                  {index}, metadata);
    refreshSnapshotObject(line, index);
    return ok;
}

bool ObjectDataBase::saveSubIndexMetaData(quint8 line, quint16 index, quint8 sub, QMap<QString, QString> metadata)
{
    const bool ok = storeMetaData(
        *this, QStringLiteral("update SubObjects%1 SET metadata = ? where objectindex = ? and subindex = ?").arg(line),
        {index, sub}, metadata);
    refreshSnapshotSub(line, index, sub);
    if (ok) {
        QMutexLocker locker(&mSubCacheMutex);
        ++mSubCacheWrites;
        auto lineIt = mSubCache.find(line);
        if (lineIt != mSubCache.end()) {
            // The cache key packs both numbers: index 4120 with sub-index 2 gives 4120 * 256 + 2 =
            // 1054722. Only an entry that is already cached gets the new map.
            auto it = lineIt->find(quint32(index) * 256u + sub);
            if (it != lineIt->end())
                it->metadata = metadata;
        }
    }
    return ok;
}

bool ObjectDataBase::getAllIndexMetaData(quint8 line, QList<QMap<QString, QString>>& maps)
{
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (!queryExec(query, QStringLiteral("select metadata from Objects%1 where objectindex >= 4096 and objectindex <= 65535 "
                                         "order by objectindex asc")
                              .arg(line))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    while (query.next()) {
        // Each row needs a fresh map: decodeMetaData leaves its argument alone on an empty column,
        // so a shared one would carry over the previous row's pairs.
        QMap<QString, QString> metadata;
        decodeMetaData(query.value(0), metadata);
        if (!metadata.isEmpty() && !maps.contains(metadata))
            maps.append(metadata);
    }
    return true;
}

// Appends to entries without clearing it. Unlike getAllIndexMetaData it keeps repeated maps and
// rows whose map decodes as empty, because each entry also names its object.
bool ObjectDataBase::getAllSubIndexMetaData(quint8 line, QList<SubIndexMetaData>& entries)
{
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (!queryExec(query,
                   QStringLiteral("SELECT objectindex, subindex, metadata from SubObjects%1 WHERE metadata IS NOT NULL").arg(line)))
        return false;
    while (query.next()) {
        SubIndexMetaData entry;
        entry.index = quint16(query.value(0).toUInt());
        entry.subIndex = quint8(query.value(1).toUInt());
        decodeMetaData(query.value(2), entry.metadata);
        entries.append(entry);
    }
    return true;
}
