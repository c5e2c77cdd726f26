/*
 * Keeps the object dictionary of each line in memory for fast lookup. read() loads the rows and
 * sorts them into lists, index() then maps keys to pointers into those lists and rows, and the
 * getters answer from both. The pointers handed out last until the next read() or clear().
 */
#include "objdictmodel.h"

// Relies on the sub-objects being in ascending order, since only the first is tested. Gives null
// if there are none or the first is not sub-index 0.
const ObjDictModel::SubRecord* ObjDictModel::Object::subZero() const
{
    return !subs.isEmpty() && subs.first().subIndex == 0 ? subs.first().data : nullptr;
}

bool ObjDictModel::read(ObjectDataBase& db)
{
    clear();

    for (const quint8 line : db.getNodes()) {
        // The per-line arrays have MaxLines entries, so a higher line number is skipped.
        if (line >= MaxLines)
            continue;
        ProjectSnapshot rows;
        // A failure on one line drops the lines already loaded, so the model is never left half
        // filled.
        if (!db.getLineRows(line, ProjectSnapshot::Objects, rows)) {
            clear();
            return false;
        }
        // Kept as they are (a copy shares them), read through const access
        // only: the records stay where they are while the model lives.
        mRows.append(rows);
        const ProjectSnapshot::Line& source = std::as_const(mRows.last()).line(line);
        mObjects[line].reserve(source.objects.size());
        // Sub-objects without an object row are left out.
        for (auto it = source.objects.cbegin(); it != source.objects.cend(); ++it) {
            // Objects below 0x1000 go to a separate list: 0x0005 is found by object() but is not
            // in objects(), while 0x1000 is in both.
            Object object;
            object.index = it.key();
            object.objectCode = int(it->data.objecttype);
            const ProjectSnapshot::SubRange subs = source.subsOf(it.key());
            object.subs.reserve(std::distance(subs.begin().at, subs.end().at));
            for (const auto sub : subs)
                object.subs.append(Sub { ProjectSnapshot::subIndexOf(sub.key()), &*sub });
            (object.index < 0x1000 ? mLowObjects[line] : mObjects[line]).append(std::move(object));
        }
    }
    // Must wait until the lists are complete, because an append can move the objects whose
    // addresses it stores.
    index();
    return true;
}

void ObjDictModel::clear()
{
    for (quint8 line = 0; line < MaxLines; ++line) {
        mObjects[line].clear();
        mLowObjects[line].clear();
    }
    // The maps point into the lists and rows, so they are emptied along with them.
    mObjectIndex.clear();
    mSubIndex.clear();
    mRows.clear();
}

void ObjDictModel::index()
{
    // Counts first, so that both maps are sized once.
    qsizetype objects = 0;
    qsizetype subs = 0;
    for (quint8 line = 0; line < MaxLines; ++line) {
        for (const QList<Object>* list : { &mObjects[line], &mLowObjects[line] }) {
            objects += list->size();
            for (const Object& object : *list)
                subs += object.subs.size();
        }
    }
    mObjectIndex.reserve(objects);
    mSubIndex.reserve(subs);
    auto add = [this](quint8 line, const Object& object) {
        mObjectIndex.insert(objectKey(line, object.index), &object);
        for (const Sub& sub : object.subs)
            mSubIndex.insert(subKey(line, object.index, sub.subIndex), sub.data);
    };
    for (quint8 line = 0; line < MaxLines; ++line) {
        for (const Object& object : std::as_const(mObjects[line]))
            add(line, object);
        for (const Object& object : std::as_const(mLowObjects[line]))
            add(line, object);
    }
}

const QList<ObjDictModel::Object>& ObjDictModel::objects(quint8 line) const
{
    // Returns a reference, so a line out of range needs a lasting empty list.
    return line < MaxLines ? mObjects[line] : mEmpty;
}

QList<quint8> ObjDictModel::linesWithObjects(int minimum) const
{
    QList<quint8> lines;
    for (quint8 line = 0; line < MaxLines; ++line) {
        // The second test matters for a minimum of 0, which would otherwise let empty lines
        // through.
        if (mObjects[line].size() >= minimum && !mObjects[line].isEmpty())
            lines << line;
    }
    return lines;
}

const ObjDictModel::Object* ObjDictModel::object(quint8 line, quint16 index) const
{
    return mObjectIndex.value(objectKey(line, index), nullptr);
}

const ObjDictModel::SubRecord* ObjDictModel::sub(quint8 line, quint16 index, quint8 subIndex) const
{
    return mSubIndex.value(subKey(line, index, subIndex), nullptr);
}
