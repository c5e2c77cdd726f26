#pragma once

#include <QStyledItemDelegate>
#include <QValidator>

// A count typed as C does (decimal, "0x" hexadecimal, leading "0" octal)
// from 0 to a maximum; the empty text is allowed and means "not set".
class EBNumberValidator : public QValidator
{
    Q_OBJECT

public:
    EBNumberValidator(int maximum, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    int maximum() const { return mMaximum; }

private:
    int mMaximum;
};

// Edits the cells that carry a maximum (EBNumberDelegate::MaximumRole) with
// a line edit that takes only counts up to it; other cells edit as usual.
// A text that is not complete when editing ends is not written.
class EBNumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int MaximumRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
