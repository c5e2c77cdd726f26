#pragma once

#include "objectdatabase.h"

#include <QList>
#include <QString>

// Reading the EnergyBus template and the apply's working database: the
// objects of a device class, sub-objects with record defaults, per-device
// objects and numbers written as C writes them. Line 0 throughout.
namespace EBTemplate {

constexpr quint16 kFirstPerDevice = 0x5FFF;
constexpr quint8 kFirstExternal = 0x80;

// The objects of device class `deviceClass`, ascending.
QList<quint16> classObjects(ObjectDataBase* db, const QString& deviceClass);
// The sub-object, or a record with the defaults when there is none.
ObjectDataBase::SUBINDEX_DATA_T readSub(ObjectDataBase* db, quint16 index, quint8 subIndex);
// Name and variable name substituted with (index, number).
void substitute(ObjectDataBase::SUBINDEX_DATA_T& sub, quint16 index, quint8 number);
// An object from 0x5FFF on that holds one sub-object per device.
bool isPerDevice(ObjectDataBase* db, quint16 index);
// Replaces "[1]" and then "[0]" in the sub-object's variable name by
// "[number]".
void setVariableIndex(ObjectDataBase* db, quint8 line, quint16 index, quint8 subIndex, quint8 number);
// A motor controller object copied for the unit `ordinal`: " 1 " becomes
// " <ordinal> " in its names, and its variables index `number`.
void renameMotorCopy(ObjectDataBase* db, quint16 index, int ordinal, quint8 number);
// "0x" and at least `width` lower-case hexadecimal digits.
QString hex(quint64 value, int width);

} // namespace EBTemplate
