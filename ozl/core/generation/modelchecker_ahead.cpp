// The objects of a CANopen line checked side by side before their turn: the
// calling thread and the helpers take chunks of the line's objects, each
// with a checker of its own that reads a copy of the line's rows; the line
// check reports at each object's turn what was found, as long as the line
// counts no change since the copy.

#include "modelchecker.h"

#include "objectdatabase.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Objects a thread takes at a time: small enough that the threads end
// together, large enough that taking them costs nothing.
constexpr int kChunkObjects = 32;

} // namespace

void ModelChecker::setObjectHelpers(int helpers)
{
    // A negative count becomes 0, which checkObjectsAhead() reads as switched off.
    mObjectHelpers = std::max(0, helpers);
}

// Copies the line's rows once and lets the calling thread and the helpers work through them.
// Results go to mAhead at the object's place in mAheadIndices, so no two threads write the same
// element.
void ModelChecker::checkObjectsAhead()
{
    mAhead.clear();
    mAheadIndices.clear();
    ObjectDataBase* db = mDatabase.data();
    if (mObjectHelpers <= 0 || mMemoLine || !db || !db->snapshotAttached())
        return;
    ProjectSnapshot rows;
    if (!db->getLineRows(mLine, ProjectSnapshot::Objects, rows))
        return;
    const ProjectSnapshot::Line& records = rows.line(mLine);
    if (!(records.loaded & ProjectSnapshot::Objects))
        return;
    // aheadPass() compares this count with the current one; a later change to the line makes the
    // remaining results unusable.
    mAheadChanges = db->snapshotChanges(mLine);
    mAheadIndices = records.indices(0x1000, 0xFFFF);
    // Sized before a thread starts, because the threads write into the elements and the vector
    // must not reallocate under them.
    mAhead.resize(std::size_t(mAheadIndices.size()));
    const int count = int(mAheadIndices.size());
    // Rounded up: 70 objects give (70 + 31) / 32 = 3 chunks, the last one with 6 objects.
    const int chunks = (count + kChunkObjects - 1) / kChunkObjects;

    const ProjectOptions& project = options();
    std::atomic<int> next{0};
    const auto checkChunks = [&]() {
        // Each thread needs its own checker, since mObjectRows, mScratch and mTurnNeeded change
        // with every object. checkCANopenLineContent() does not run on it, so the members the
        // object checks read are copied here.
        ModelChecker checker;
        checker.setOptions(project);
        checker.mLine = mLine;
        checker.mDatabase = db;
        checker.mLimitCheck = mLimitCheck;
        checker.mDisableAutoCorrection = mDisableAutoCorrection;
        // The atomic increment hands each chunk to one thread only; a thread that ends early takes
        // the next one.
        for (int chunk = next++; chunk < chunks; chunk = next++) {
            const int from = chunk * kChunkObjects;
            checker.checkObjectsOf(mAheadIndices, from, std::min(count, from + kChunkObjects), records, mAhead);
        }
    };
    std::vector<std::unique_ptr<QThread>> helpers;
    // The calling thread works too, so 3 chunks start at most 2 helpers. Without objects the limit
    // is -1 and no thread starts.
    for (int i = 0; i < std::min(mObjectHelpers, chunks - 1); ++i) {
        helpers.emplace_back(QThread::create(checkChunks));
        helpers.back()->start();
    }
    checkChunks();
    // The threads use locals of this function by reference, so they must end before it returns.
    for (const std::unique_ptr<QThread>& helper : helpers)
        helper->wait();
}

void ModelChecker::checkObjectsOf(const QList<quint16>& indices, int from, int to, const ProjectSnapshot::Line& rows,
                                  std::vector<ObjectAhead>& results)
{
    // While this is set, the record accessors read the copied rows and mayCorrect() refuses.
    mObjectRows = &rows;
    for (int at = from; at < to; ++at) {
        const quint16 index = indices.at(at);
        ObjectAhead& result = results[std::size_t(at)];
        {
            UnitScope unit(*this, index, 0);
            checkObjectValues(index, rows, unit.pass());
        }
        mTurnNeeded = false;
        {
            UnitScope unit(*this, index, 1);
            checkIndex(index, nullptr);
        }
        {
            UnitScope unit(*this, index, 2);
            collectObjectVariables(index, rows, unit.pass());
        }
        // Passes 0 and 2 are kept in any case; pass 1 is dropped when checkIndex() asked for the
        // object's turn.
        for (int pass = 0; pass < CheckMemo::PassCount; ++pass) {
            result.ready[pass] = pass != 1 || !mTurnNeeded;
            if (result.ready[pass])
                result.passes[pass] = std::move(mScratch.passes[pass]);
        }
    }
    mObjectRows = nullptr;
}

CheckMemo::Pass* ModelChecker::aheadPass(quint64 key, int pass)
{
    // Larger keys are no object indices, and the cast below would fold them onto one: 0x12000
    // would become 0x2000.
    if (mAhead.empty() || key > 0xFFFF)
        return nullptr;
    const auto found = std::lower_bound(mAheadIndices.cbegin(), mAheadIndices.cend(), quint16(key));
    if (found == mAheadIndices.cend() || *found != key)
        return nullptr;
    ObjectAhead& ahead = mAhead[std::size_t(found - mAheadIndices.cbegin())];
    if (!ahead.ready[pass] || !mDatabase || mDatabase->snapshotChanges(mLine) != mAheadChanges)
        return nullptr;
    // A result is handed out once; a second request for the same pass gets null.
    ahead.ready[pass] = false;
    return &ahead.passes[pass];
}

ObjectDataBase::INDEX_DATA_T ModelChecker::objectRecord(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!mObjectRows) {
        mDatabase->getIndexData(mLine, index, object);
        return object;
    }
    const auto found = mObjectRows->objects.constFind(index);
    if (found != mObjectRows->objects.cend())
        object = found->data;
    return object;
}

QList<quint8> ModelChecker::objectSubIndices(quint16 index)
{
    return mObjectRows ? mObjectRows->subIndices(index, 0) : mDatabase->getSubIndices(mLine, index, 0);
}

const ObjectDataBase::SUBINDEX_DATA_T* ModelChecker::objectSub(quint16 index, quint8 sub,
                                                               ObjectDataBase::SUBINDEX_DATA_T& storage)
{
    // The result points into the copied rows here and to the caller's storage below, so it may not
    // outlive either.
    if (mObjectRows)
        return mObjectRows->sub(index, sub);
    return mDatabase->getSubIndexData(mLine, index, sub, storage) ? &storage : nullptr;
}

QString ModelChecker::objectSubValue(quint16 index, quint8 sub)
{
    if (!mObjectRows)
        return mDatabase->getSubIndexValue(mLine, index, sub);
    const ObjectDataBase::SUBINDEX_DATA_T* record = mObjectRows->sub(index, sub);
    return record ? record->defaultvalue : QString();
}

bool ModelChecker::mayCorrect()
{
    if (!mObjectRows)
        return true;
    // Tells checkObjectsOf() to discard this object's pass 1, so that the check runs again where
    // it may write.
    mTurnNeeded = true;
    return false;
}
