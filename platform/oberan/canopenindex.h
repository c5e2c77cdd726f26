#pragma once

#include "canopendefs.h"
#include "oberan_global.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace CANopen {

// One object as an EDS or DCF file describes it. For a VAR the value fields
// repeat those of its sub-index 0; for a compact ARRAY (compactSubObj > 0)
// they describe each of its sub-indices 1 to compactSubObj.
struct CANopenIndex
{
    quint16 index = 0;
    ObjectCode objectCode = Variable;
    quint16 dataType = 0;
    QString name;
    QString denotation;
    QString description;
    quint8 subNumber = 0;        // SubNumber as written (0 when missing)
    quint8 compactSubObj = 0;    // CompactSubObj; 0: not compact
    QString accessType;
    QVariant defaultValue;
    QString parameterValue;
    QString lowLimit;
    QString highLimit;
    quint32 objFlags = 0;
    bool limitsPresent = false;
    bool pdoMappable = false;

    bool operator==(const CANopenIndex &o) const
    {
        return index == o.index && objectCode == o.objectCode && dataType == o.dataType
               && name == o.name && denotation == o.denotation && description == o.description
               && subNumber == o.subNumber && compactSubObj == o.compactSubObj
               && accessType == o.accessType && defaultValue == o.defaultValue
               && parameterValue == o.parameterValue && lowLimit == o.lowLimit
               && highLimit == o.highLimit && objFlags == o.objFlags
               && limitsPresent == o.limitsPresent && pdoMappable == o.pdoMappable;
    }
    bool operator!=(const CANopenIndex &o) const { return !(*this == o); }
};

} // namespace CANopen

Q_DECLARE_METATYPE(CANopen::CANopenIndex)
