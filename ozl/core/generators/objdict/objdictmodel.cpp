#include "objdictmodel.h"

const ObjDictModel::SubRecord* ObjDictModel::Object::subZero() const
{
    return !subs.isEmpty() && subs.first().subIndex == 0 ? &subs.first().data : nullptr;
}

bool ObjDictModel::read(ObjectDataBase& db)
{
    clear();

    for (const quint8 line : db.getNodes()) {
        if (line >= MaxLines)
            continue;
        QList<ObjectDataBase::LineObject> rows;
        if (!db.getLineObjects(line, rows)) {
            clear();
            return false;
        }
        mObjects[line].reserve(rows.size());
        // The records are moved out of the rows, which go after this.
        for (ObjectDataBase::LineObject& row : rows) {
            Object object;
            object.index = row.index;
            object.objectCode = int(row.data.objecttype);
            object.subs.reserve(row.subs.size());
            for (auto& sub : row.subs)
                object.subs.append(Sub { sub.first, std::move(sub.second) });
            (row.index < 0x1000 ? mLowObjects[line] : mObjects[line]).append(std::move(object));
        }
    }
    index();
    return true;
}

void ObjDictModel::clear()
{
    for (quint8 line = 0; line < MaxLines; ++line) {
        mObjects[line].clear();
        mLowObjects[line].clear();
    }
    mObjectIndex.clear();
    mSubIndex.clear();
}

void ObjDictModel::index()
{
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
            mSubIndex.insert(subKey(line, object.index, sub.subIndex), &sub.data);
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
    return line < MaxLines ? mObjects[line] : mEmpty;
}

QList<quint8> ObjDictModel::linesWithObjects(int minimum) const
{
    QList<quint8> lines;
    for (quint8 line = 0; line < MaxLines; ++line) {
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
