/*
 * Selects template objects by device class and adapts their names and variable names to a
 * particular device. Reads and writes go through the database passed in, and no state is kept
 * here. Records are changed as local copies, so a caller of substitute must store the result
 * itself, while the renaming functions write back.
 */
#include "energybus/ebtemplateaccess.h"

#include "helper.h"

#include <algorithm>

namespace EBTemplate {

QList<quint16> classObjects(ObjectDataBase* db, const QString& deviceClass)
{
    // The class is matched by its string id, written as decimal text.
    QList<quint16> indices =
        db->getIndicesWhere(0, QStringLiteral("device_class"), QString::number(db->getStringId(deviceClass)));
    std::sort(indices.begin(), indices.end());
    return indices;
}

ObjectDataBase::SUBINDEX_DATA_T readSub(ObjectDataBase* db, quint16 index, quint8 subIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // The result is ignored, so callers cannot tell a missing sub-object from one holding
    // defaults.
    db->getSubIndexData(0, index, subIndex, sub);
    return sub;
}

void substitute(ObjectDataBase::SUBINDEX_DATA_T& sub, quint16 index, quint8 number)
{
    sub.name = Helper::substituteVariables(sub.name, index, number, 0);
    sub.varname = Helper::substituteVariables(sub.varname, index, number, 0);
}

bool isPerDevice(ObjectDataBase* db, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T record;
    // A missing object counts as not per-device.
    return index >= kFirstPerDevice && db->getIndexData(0, index, record) && record.fwsupported;
}

void setVariableIndex(ObjectDataBase* db, quint8 line, quint16 index, quint8 subIndex, quint8 number)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    if (!db || !db->getSubIndexData(line, index, subIndex, sub))
        return;
    const QString bracket = QStringLiteral("[%1]").arg(number);
    // Every occurrence changes: with number 3, "a[0].b[1]" becomes "a[3].b[3]".
    sub.varname.replace(QLatin1String("[1]"), bracket);
    sub.varname.replace(QLatin1String("[0]"), bracket);
    db->addSubIndex(line, index, subIndex, sub);
}

void renameMotorCopy(ObjectDataBase* db, quint16 index, int ordinal, quint8 number)
{
    const QString replacement = QStringLiteral(" %1 ").arg(ordinal);
    // The blanks are part of the match: "Motor 1 speed" changes, a name ending in "1" does not.
    db->setIndexName(0, index, db->getIndexName(0, index).replace(QLatin1String(" 1 "), replacement));
    for (quint8 sub : db->getSubIndices(0, index, 1)) {
        db->setSubIndexName(0, index, sub,
                            db->getSubIndexName(0, index, sub, true).replace(QLatin1String(" 1 "), replacement));
        setVariableIndex(db, 0, index, sub, number);
    }
}

QString hex(quint64 value, int width)
{
    // The width is a minimum, so longer values are not cut: 0x181 with width 4 gives "0x0181".
    return QStringLiteral("0x%1").arg(value, width, 16, QLatin1Char('0'));
}

} // namespace EBTemplate
