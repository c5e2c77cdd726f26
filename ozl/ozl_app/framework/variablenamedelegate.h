#pragma once

#include <QStyledItemDelegate>

// Editor of a cell that holds a C variable of the generated code: an
// identifier, optionally with members (".name", "->name") or an array
// index ("[n]"), as the consistency check accepts it. Characters that can
// be no part of one are not taken; a text that is no variable is not
// written into the cell (refused() tells which). An empty text is allowed.
class VariableNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VariableNameDelegate(QObject* parent = nullptr);

    static bool isAcceptable(const QString& text);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void refused(const QString& text) const;
};
