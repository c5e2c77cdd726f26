// Copies of objects and sub-objects, within one database and from another
// one, and the object copy buffer.

#include "objectdatabase.h"

#include <QSignalBlocker>
#include <QDebug>

#include <algorithm>

namespace {

constexpr quint8 bufferLine = 254;
constexpr quint16 bufferIndex = 0xF000;

} // namespace

// Replaces (dstLine, dstIndex) by `data` and, when given, exactly the
// sub-objects of `subs`, all in one transaction. The texts are interned first
// so that a rollback cannot take Strings rows the string caches still know.
bool ObjectDataBase::replaceIndex(quint8 dstLine, quint16 dstIndex, const INDEX_DATA_T& data, const SubObjectMap* subs)
{
    if (isBlocked())
        return false;

    QList<quint32> keys;
    QList<ObjectStringIds> subIds;
    if (subs) {
        keys = subs->keys();
        std::sort(keys.begin(), keys.end());
        subIds.reserve(keys.size());
        for (quint32 key : qAsConst(keys))
            subIds.append(internSubIndexStrings(subs->value(key)));
    }
    const ObjectStringIds ids = internIndexStrings(data);

    ObjectsTransaction transaction;
    if (!beginObjectsTransaction(transaction))
        return false;
    bool ok = false;
    {
        const SnapshotUpkeep upkeep;
        ok = deleteIndexRows(dstLine, dstIndex, false) && writeIndexRow(dstLine, dstIndex, data, ids, Q_FUNC_INFO);
        for (int i = 0; ok && i < keys.size(); ++i)
            ok = writeSubIndexRow(dstLine, dstIndex, quint8(keys.at(i) & 0xFF), (*subs)[keys.at(i)], subIds.at(i),
                                  Q_FUNC_INFO);
    }
    if (!endObjectsTransaction(transaction, ok))
        return false;
    refreshSnapshotObject(dstLine, dstIndex);

    forgetCachedIndex(dstLine, dstIndex);
    emitObjectChange(IndexRemoved, dstLine, dstIndex);
    emitObjectChange(IndexChanged, dstLine, dstIndex);
    for (quint32 key : qAsConst(keys))
        emitObjectChange(SubIndexChanged, dstLine, dstIndex, quint8(key & 0xFF));
    return true;
}

bool ObjectDataBase::copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex)
{
    if (isBlocked())
        return false;
    if (srcLine == dstLine && srcIndex == dstIndex)
        return true;

    INDEX_DATA_T data;
    if (!getIndexData(srcLine, srcIndex, data))
        return false;
    SubObjectMap subs;
    if (!readSubObjects(srcLine, srcIndex, false, subs))
        return false;
    const bool ok = replaceIndex(dstLine, dstIndex, data, &subs);
    clearSubDenotationCache();
    return ok;
}

bool ObjectDataBase::copyIndexFrom(ObjectDataBase* src, quint8 srcLine, quint16 srcIndex, quint8 dstLine,
                                   quint16 dstIndex, bool withSubs)
{
    if (!src || !src->existsIndex(srcLine, srcIndex))
        return false;

    INDEX_DATA_T data;
    if (!src->getIndexData(srcLine, srcIndex, data))
        return false;
    SubObjectMap subs;
    if (withSubs && !src->readSubObjects(srcLine, srcIndex, false, subs))
        return false;
    return replaceIndex(dstLine, dstIndex, data, &subs);
}

bool ObjectDataBase::copySubIndex(quint8 line, quint16 index, quint8 srcSub, quint8 dstSub)
{
    if (isBlocked())
        return false;
    SUBINDEX_DATA_T data;
    if (!getSubIndexData(line, index, srcSub, data))
        return false;
    return addSubIndex(line, index, dstSub, data);
}

bool ObjectDataBase::copySubIndexFrom(ObjectDataBase* src, quint8 srcLine, quint16 srcIndex, quint8 srcSub,
                                      quint8 dstLine, quint16 dstIndex, quint8 dstSub)
{
    if (!src || !src->existsIndex(srcLine, srcIndex))
        return false;
    SUBINDEX_DATA_T data;
    if (!src->getSubIndexData(srcLine, srcIndex, srcSub, data))
        return false;
    return addSubIndex(dstLine, dstIndex, dstSub, data);
}

bool ObjectDataBase::copyIndexToBuffer(quint8 line, quint16 index)
{
    if (isBlocked() || !existsIndex(line, index))
        return false;
    // Read before the buffer line is recreated, so that a source that cannot
    // be read leaves the previous buffer in place.
    INDEX_DATA_T data;
    SubObjectMap subs;
    if (!getIndexData(line, index, data) || !readSubObjects(line, index, false, subs))
        return false;
    // The buffer is no part of the project: filling it is no change to
    // announce and no undo step.
    const QSignalBlocker quiet(this);
    deleteNode(bufferLine);
    addNode(bufferLine, NODE_DATA_T());
    const bool ok = replaceIndex(bufferLine, bufferIndex, data, &subs);
    clearSubDenotationCache();
    return ok;
}

bool ObjectDataBase::pasteIndex(quint8 line, quint16 index)
{
    if (isBlocked() || !existsIndex(bufferLine, bufferIndex))
        return false;
    return copyIndex(bufferLine, bufferIndex, line, index);
}

bool ObjectDataBase::getCopiedIndexData(INDEX_DATA_T& data)
{
    if (!existsIndex(bufferLine, bufferIndex))
        return false;
    return getIndexData(bufferLine, bufferIndex, data);
}

void ObjectDataBase::copyMetaDataEntry(QString key, QString value)
{
    mCopiedMetaDataKey = key;
    mCopiedMetaDataValue = value;
}

QPair<QString, QString> ObjectDataBase::getCopiedMetaDataEntry() const
{
    return qMakePair(mCopiedMetaDataKey, mCopiedMetaDataValue);
}
