#pragma once

#include "objectdatabase.h"
#include "testfixtures.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The files and projects of the import dialog tests.
namespace importfixture {

inline QString file(const char* name)
{
    return TestFixtures::own(QStringLiteral("import/") + QLatin1String(name));
}

// The slave of the mirror tests: TPDO 1 ($NODEID+0x180, type 254) maps
// 0x6000 sub-index 1 and 0x6200 sub-index 2 with 8 bits each; 0x6000 is
// an ARRAY of eight inputs.
inline QString slaveEds()
{
    return file("io_slave.eds");
}

// A CANopen project whose line 0 holds 0x1000 and 0x6200.
inline bool buildProject(ObjectDataBase& db)
{
    bool ok = db.createNewDataBase() && db.addNode(0, ObjectDataBase::NODE_DATA_T())
              && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    for (const quint16 index : {quint16(0x1000), quint16(0x6200)}) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Project object %1").arg(index, 4, 16);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = object.name;
        sub.datatype = 7;
        sub.defaultvalue = QStringLiteral("0");
        ok = ok && db.addIndex(0, index, object) && db.addSubIndex(0, index, 0, sub);
    }
    return ok;
}

// Every object of a line with its sub-objects as text, to compare lines.
inline QStringList dumpLine(ObjectDataBase& db, quint8 line)
{
    QList<ObjectDataBase::LineObject> objects;
    QStringList rows;
    if (!db.getLineObjects(line, objects))
        return {QStringLiteral("unreadable")};
    for (const ObjectDataBase::LineObject& object : objects) {
        rows << QStringLiteral("%1 %2 %3").arg(object.index, 4, 16).arg(object.data.name).arg(int(object.data.objecttype));
        for (const auto& sub : object.subs)
            rows << QStringLiteral("  %1 %2 %3 %4 %5")
                        .arg(sub.first)
                        .arg(sub.second.name, sub.second.defaultvalue, sub.second.varname)
                        .arg(sub.second.implementation);
    }
    return rows;
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

}  // namespace importfixture
