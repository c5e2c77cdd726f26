#pragma once

#include "uidefinitionreader.h"

#include <QAbstractTableModel>

// The rows of a UI definition file as a table: line (per-line rows), item,
// value and description. Edits the value of its rows; a row whose
// "required" check box is unchecked is disabled.
class DynamicHWTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { EditorKindRole = Qt::UserRole + 1, ChoicesRole = Qt::UserRole + 2, IsNumberRole = Qt::UserRole + 3 };
    enum EditorKind : quint32 { None = 0, LineEdit = 1, ComboBox = 2, CheckBox = 3 };
    enum Column { LineColumn = 0, ItemColumn = 1, ValueColumn = 2, DescriptionColumn = 3 };

    explicit DynamicHWTableModel(QObject* parent = nullptr);
    ~DynamicHWTableModel() override;

    void setItems(QList<UIDefinitionItem> items);
    QList<UIDefinitionItem> items() const { return mItems; }
    // The number column 0 shows for per-line rows; repaints nothing.
    void setLine(quint8 line) { mLine = line; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& newValue, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static EditorKind editorKind(const UIDefinitionItem& item);

private:
    QList<UIDefinitionItem> mItems;
    quint8 mLine = 0;
};
