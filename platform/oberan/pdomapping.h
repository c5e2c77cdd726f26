#pragma once

#include "oberan_global.h"

#include <QMetaType>
#include <QString>

// PDO mapping capability of a sub-object.
class OBERAN_EXPORT PDOMapping
{
public:
    enum PDOMappingType : quint8 {
        NotMappable = 0,
        Optional = 1,    // both directions
        Default = 2,     // both directions, part of the default mapping
        RPDO = 3,        // receive PDOs only
        TPDO = 4         // transmit PDOs only
    };

    PDOMapping() = default;
    PDOMapping(PDOMappingType type);
    // true gives Optional, false NotMappable.
    explicit PDOMapping(bool mappable);
    // A stored number; a value outside 0..4 gives NotMappable.
    explicit PDOMapping(int type);
    explicit PDOMapping(uint type);

    PDOMappingType type() const { return mType; }
    void setValue(PDOMappingType type) { mType = type; }
    bool isEqualToType(PDOMappingType type) const { return mType == type; }
    bool isMappable() const { return mType != NotMappable; }

    uchar toUInt() const { return static_cast<uchar>(mType); }
    // The EDS "PDOMapping" value: 1 when mappable at all.
    uchar toBinary() const { return isMappable() ? 1 : 0; }

    QString getCSVStringValue() const;
    QString getXDDStringValue() const;
    // Reads a text written by getCSVStringValue (and a few common spellings);
    // anything unknown gives NotMappable.
    static PDOMappingType fromCSVString(const QString &text);
    static PDOMappingType fromNumber(qint64 value);

    bool operator==(const PDOMapping &other) const { return mType == other.mType; }
    bool operator!=(const PDOMapping &other) const { return mType != other.mType; }

private:
    PDOMappingType mType = NotMappable;
};

Q_DECLARE_METATYPE(PDOMapping)
