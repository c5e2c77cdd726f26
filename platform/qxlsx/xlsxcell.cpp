/*
 * Stores a cell's value beside its type without checking that they match.
 */
#include "xlsxcell.h"

namespace QXlsx {

Cell::Cell(const QVariant& value, CellType type)
    : mValue(value)
    , mType(type)
{
}

} // namespace QXlsx
