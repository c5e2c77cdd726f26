#pragma once

#include "canopendefs.h"
#include "oberan_global.h"
#include "pdomapping.h"

#include <QMap>
#include <QString>

// Conversions between CANopen codes and their texts.
class OBERAN_EXPORT COHelper
{
public:
    // Registers the library's value types with the meta-type system.
    COHelper();

    // Data type code -> display name (the long name) of every known code.
    static const QMap<ushort, QString> stringDataTypeIndexMap;

    // "UNSIGNED8", "UNSIGNED2", "VISIBLE_STRING" ...; "UNKNOWN" for a code
    // without a name.
    static QString index2DataTypeString(quint16 dataType);
    // "U8", "U2", "VS", "B", "D" ...; "UNKNOWN" for a code without a name.
    static QString index2DataTypeShortString(quint16 dataType);
    // Long or short name (any case) or a number ("0x0007", "7") -> code;
    // TYPE_NONE when the text names no known type.
    static CAN::CANopenDataType mapDataTypeString(const QString &text);
    static bool isKnownDataType(quint16 dataType);

    // Bits of one value; 0 for the types without a fixed length (strings,
    // DOMAIN) and for unknown codes.
    static quint8 getDataLengthBits(CAN::CANopenDataType dataType);
    static quint8 getDataLengthBits(quint16 dataType);
    static bool isSignedDataType(quint16 dataType);

    // Decimal texts of the value range of a numeric type. For other types
    // both are "0" and the result is false.
    static bool getDefaultLimits(CAN::CANopenDataType dataType, QString &low, QString &high);
    static bool getDefaultLimits(quint16 dataType, QString &low, QString &high);

    // "VAR", "ARRAY", "RECORD", "DOMAIN", "DEFTYPE", "DEFSTRUCT", "NULL";
    // empty for a code that is none of them.
    static QString objectCode2String(int objectCode);
    // Accepts the texts above, "VARIABLE", any letter case and numbers
    // ("0x7", "8"); unknown texts give Variable.
    static CANopen::ObjectCode string2objectCode(const QString &text);

    // "Mandatory", "Optional", "Conditional" (also "M", "O", "C", numbers);
    // unknown texts give Optional.
    static CANopen::ObjectCategory convertCategory(const QString &text);
    static QString category2String(int category);

    // One of "const", "ro", "wo", "rw", "rwr", "rww"; unknown texts give "ro".
    static QString normalizeAccessType(const QString &text);
    static bool isValidAccessType(const QString &text);
    static QString accessType2String(const QString &accessType);

    static QString implementation2String(quint8 implementation);
    static QString pdoMapping2String(const PDOMapping &mapping);

    // Display text of a project settings item key.
    static QString convertDbNames(const QString &item);
    // Kind key ("bat", "vc", ...) of an EnergyBus device kind name; empty
    // when the name is not known.
    static QString convertEBType(const QString &kindName);
};
