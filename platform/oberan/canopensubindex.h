#pragma once

#include "canopendefs.h"
#include "oberan_global.h"
#include "pdomapping.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

// One sub-object as an EDS or DCF file describes it. A VAR object is
// described by one sub-object with sub-index 0.
struct CANopenSubindex
{
    quint16 index = 0;
    quint8 subIndex = 0;
    quint16 dataType = 0;
    CANopen::ObjectCode objectCode = CANopen::Variable;
    QString accessType = QStringLiteral("ro");
    QString name;
    QString denotation;          // DCF
    QString description;
    QVariant defaultValue;       // text as written, "$NODEID+0x180" kept as is
    QString parameterValue;      // DCF; empty when the file has none
    QString lowLimit;
    QString highLimit;
    quint32 objFlags = 0;
    bool writeDefaultToEds = false;  // the file gives a DefaultValue
    bool limitsPresent = false;      // the file gives LowLimit or HighLimit
    bool refuseRead = false;         // ObjFlags bit 1
    bool refuseWrite = false;        // ObjFlags bit 0
    bool pdoMappable = false;

    // The mapping direction that the access type allows: not mappable when
    // pdoMappable is clear, transmit only for "ro"/"rwr", receive only for
    // "wo"/"rww", both for the others.
    PDOMapping mappingFromAccess() const
    {
        if (!pdoMappable)
            return PDOMapping(PDOMapping::NotMappable);
        if (accessType == QLatin1String("ro") || accessType == QLatin1String("rwr"))
            return PDOMapping(PDOMapping::TPDO);
        if (accessType == QLatin1String("wo") || accessType == QLatin1String("rww"))
            return PDOMapping(PDOMapping::RPDO);
        return PDOMapping(PDOMapping::Optional);
    }

    bool operator==(const CANopenSubindex &o) const
    {
        return index == o.index && subIndex == o.subIndex && dataType == o.dataType
               && objectCode == o.objectCode && accessType == o.accessType && name == o.name
               && denotation == o.denotation && description == o.description
               && defaultValue == o.defaultValue && parameterValue == o.parameterValue
               && lowLimit == o.lowLimit && highLimit == o.highLimit && objFlags == o.objFlags
               && writeDefaultToEds == o.writeDefaultToEds && limitsPresent == o.limitsPresent
               && refuseRead == o.refuseRead && refuseWrite == o.refuseWrite
               && pdoMappable == o.pdoMappable;
    }
    bool operator!=(const CANopenSubindex &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(CANopenSubindex)
