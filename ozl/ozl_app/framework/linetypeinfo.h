#pragma once

#include "linetype.h"

#include <QString>

class ObjectDataBase;

// What the GUI shows for a line type and how it reads and stores the type
// of a line.
class LineTypeInfo
{
public:
    static constexpr int kMaxLines = 32;
    // Line numbers from here on are working lines, never offered.
    static constexpr int kFirstReservedLine = 240;

    // A line type with a protocol (not None).
    static bool isKnown(LineType type) { return type != LineType::None; }
    // "CANopen", "J1939", "raw CAN", "both", "CANopen + CAN", "J1939 + CAN";
    // empty for None. The indicator's text is translated.
    static QString indicatorText(LineType type);
    static QString selectorText(LineType type);
    // The type of the line (None when missing or no known line type).
    static LineType lineType(ObjectDataBase* database, quint8 line);
    static void setLineType(ObjectDataBase* database, quint8 line, LineType type);
    // The J1939 setting "cia510serversupport" read in C notation.
    static bool cia510ServerSupport(ObjectDataBase* database);
};
