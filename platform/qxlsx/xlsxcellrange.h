#pragma once

#include "qxlsx_global.h"

#include <QString>

namespace QXlsx {

// A rectangle of cells, rows and columns counted from 1. A default range
// is invalid (an empty sheet).
class QXLSX_EXPORT CellRange
{
public:
    CellRange() = default;
    CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);

    bool isValid() const;
    int firstRow() const { return mFirstRow; }
    int firstColumn() const { return mFirstColumn; }
    int lastRow() const { return mLastRow; }
    int lastColumn() const { return mLastColumn; }
    int rowCount() const { return isValid() ? mLastRow - mFirstRow + 1 : 0; }
    int columnCount() const { return isValid() ? mLastColumn - mFirstColumn + 1 : 0; }
    // "A1:C10"; empty for an invalid range.
    QString toString() const;

    // The column letters of a column number ("A" for 1, "AA" for 27).
    static QString columnName(int column);

private:
    int mFirstRow = -1;
    int mFirstColumn = -1;
    int mLastRow = -2;
    int mLastColumn = -2;
};

} // namespace QXlsx
