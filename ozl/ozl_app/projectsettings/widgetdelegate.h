#pragma once

#include <QStyledItemDelegate>

// The editor of a hardware settings row's value, chosen by the model's
// EditorKindRole: a line edit (whole numbers only for number rows), a
// combo box of the row's choices or a check box. Combo box and check box
// commit at once.
class WidgetDelegate : public QStyledItemDelegate
{
public:
    explicit WidgetDelegate(QObject* parent = nullptr);
    ~WidgetDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
