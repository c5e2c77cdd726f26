/*
 * Describes a rectangle of cells, counted from 1, and writes it as text such as "A1:C5".
 */
#include "xlsxcellrange.h"

namespace QXlsx {

CellRange::CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
    : mFirstRow(firstRow)
    , mFirstColumn(firstColumn)
    , mLastRow(lastRow)
    , mLastColumn(lastColumn)
{
}

bool CellRange::isValid() const
{
    return mFirstRow >= 1 && mFirstColumn >= 1 && mLastRow >= mFirstRow && mLastColumn >= mFirstColumn;
}

QString CellRange::toString() const
{
    if (!isValid())
        return QString();
    return columnName(mFirstColumn) + QString::number(mFirstRow) + QLatin1Char(':') + columnName(mLastColumn)
        + QString::number(mLastRow);
}

QString CellRange::columnName(int column)
{
    QString name;
    while (column > 0) {
        // Letters have no zero digit, hence the column - 1: 28 gives B and leaves 1, which gives A
        // in front, so "AB". A column below 1 skips the loop and gives an empty name.
        const int digit = (column - 1) % 26;
        name.prepend(QChar(QLatin1Char('A').unicode() + digit));
        column = (column - 1) / 26;
    }
    return name;
}

} // namespace QXlsx
