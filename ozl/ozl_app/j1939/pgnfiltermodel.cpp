/*
 * Filters rows by comparing lower-cased text: the filter is converted once when set, each row when
 * it is tested.
 */
#include "j1939/pgnfiltermodel.h"

PgnFilterModel::PgnFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void PgnFilterModel::setFilterText(const QString& text)
{
    // The reset also drops the selection and current row of an attached view.
    beginResetModel();
    mFilter = text.toLower();
    endResetModel();
}

bool PgnFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (mFilter.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceModel()->data(index, Qt::DisplayRole).toString().toLower().contains(mFilter);
}
