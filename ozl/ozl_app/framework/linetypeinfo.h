#pragma once

#include <QString>

class ObjectDataBase;

// What the GUI shows for a line type code (GeneralSettings "line%1type":
// 1 CANopen, 2 J1939, 4 raw CAN, 5 CANopen and J1939, 6 CANopen and raw
// CAN, 7 J1939 and raw CAN; any other value is a line without a known
// protocol).
class LineTypeInfo
{
public:
    static constexpr int kMaxLines = 32;
    // Line numbers from here on are working lines, never offered.
    static constexpr int kFirstReservedLine = 240;

    static bool isKnown(int code);
    static bool includesCANopen(int code);
    static bool includesJ1939(int code);
    static bool includesRawCan(int code);
    // A J1939 line without another protocol.
    static bool isJ1939Only(int code);
    // "CANopen", "J1939", "raw CAN", "both", "CANopen + CAN", "J1939 + CAN";
    // empty for an unknown code. The indicator's text is translated.
    static QString indicatorText(int code);
    static QString selectorText(int code);
    // The stored code of the line (0 when missing, no number or no known
    // line type).
    static int lineType(ObjectDataBase* database, quint8 line);
    // Stores the code of the line (0 for a code no line type has).
    static void setLineType(ObjectDataBase* database, quint8 line, int code);
    // The J1939 setting "cia510serversupport" read in C notation.
    static bool cia510ServerSupport(ObjectDataBase* database);
};
