#pragma once

#include <QString>

// What a CAN line carries. The numbers are the codes a project stores in
// its GeneralSettings item "line%1type"; code outside this header asks the
// functions below and compares no codes of its own.
enum class LineType : int {
    None = 0,
    CANopen = 1,
    J1939 = 2,
    RawCan = 4,
    CANopenJ1939 = 5,
    CANopenRawCan = 6,
    J1939RawCan = 7
};

// Every line type a line can have, in the order of their codes.
inline constexpr LineType kLineTypes[] = {LineType::CANopen,      LineType::J1939,         LineType::RawCan,
                                          LineType::CANopenJ1939, LineType::CANopenRawCan, LineType::J1939RawCan};

// The protocols of a line type.
constexpr bool isCANopen(LineType type)
{
    return type == LineType::CANopen || type == LineType::CANopenJ1939 || type == LineType::CANopenRawCan;
}

constexpr bool isJ1939(LineType type)
{
    return type == LineType::J1939 || type == LineType::CANopenJ1939 || type == LineType::J1939RawCan;
}

constexpr bool isRawCan(LineType type)
{
    return type == LineType::RawCan || type == LineType::CANopenRawCan || type == LineType::J1939RawCan;
}

// The line type of a stored code; None for a code no line type has.
constexpr LineType lineTypeOf(int code)
{
    for (const LineType type : kLineTypes) {
        if (int(type) == code)
            return type;
    }
    return LineType::None;
}

// The line type of a stored text: a number in C notation ("0x" hexadecimal,
// a leading 0 octal, else decimal) with blanks around it allowed; None for
// a text that is no number or the code of no line type.
inline LineType lineTypeOf(const QString& text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok, 0);
    return ok ? lineTypeOf(code) : LineType::None;
}

// The code stored for a line type, and as the text of the setting.
constexpr int lineTypeCode(LineType type)
{
    return int(type);
}

inline QString lineTypeText(LineType type)
{
    return QString::number(lineTypeCode(type));
}
