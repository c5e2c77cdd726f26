#pragma once

#include <QSortFilterProxyModel>

// Keeps the rows whose column-0 text contains the filter text, without
// regard to case; an empty filter keeps every row.
class PgnFilterModel : public QSortFilterProxyModel
{
public:
    explicit PgnFilterModel(QObject* parent = nullptr);

    void setFilterText(const QString& text);
    QString filterText() const { return mFilter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString mFilter;
};
