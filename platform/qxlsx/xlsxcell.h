#pragma once

#include "qxlsx_global.h"

#include <QVariant>

namespace QXlsx {

// One cell of a worksheet as the file stores it.
class QXLSX_EXPORT Cell
{
public:
    enum CellType : quint8 {
        NumberType,       // a number (double)
        BooleanType,      // bool
        SharedStringType, // text from the workbook's shared strings
        InlineStringType, // text stored in the cell
        StringType,       // text result of a formula
        ErrorType,        // an error value such as "#N/A", as text
        DateType          // an ISO 8601 date, as text
    };

    Cell() = default;
    Cell(const QVariant& value, CellType type);

    CellType cellType() const { return mType; }
    // The stored value: a double, a bool or a text. For a formula cell the
    // result the file holds.
    QVariant value() const { return mValue; }
    // The value as the sheet presents it. This reader applies no number
    // formats, so it is the stored value.
    QVariant readValue() const { return mValue; }

private:
    QVariant mValue;
    CellType mType = NumberType;
};

} // namespace QXlsx
