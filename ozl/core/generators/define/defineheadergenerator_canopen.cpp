// CANopen sections of "gen_define.h".
//
// Not written yet: these writers emit nothing, so a project without a
// CANopen line gets a complete header, while the CANopen defines (line
// settings, service defines, indications, EnergyBus, virtual objects and the
// CANopen COB budget) are still missing for CANopen lines.

#include "defineheadergenerator.h"

bool DefineHeaderGenerator::generateLineSettings()
{
    return true;
}

bool DefineHeaderGenerator::generateEnergyBusDefines()
{
    return true;
}

bool DefineHeaderGenerator::generateIndicationDefines()
{
    return true;
}

bool DefineHeaderGenerator::generateVirtualObjectDefines()
{
    return true;
}

quint16 DefineHeaderGenerator::getCanopenCobCount(quint8 line)
{
    Q_UNUSED(line)
    return 0;
}

QString DefineHeaderGenerator::getNVSDefine()
{
    return QString();
}
