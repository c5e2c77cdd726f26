#pragma once

#include <QStyledItemDelegate>

#include <optional>

// Editor of a cell that holds a number of a field: an unsigned number in C
// notation (decimal, "0x" hexadecimal, leading "0" octal) from 0 to the
// field's largest value. The largest value is the cell's MaximumRole when
// it has one, else the delegate's. A text that is no such number is not
// written into the cell: the user is told which text and which range, and
// the cell keeps what it held. A delegate of numbers unique in their
// column (the SPN numbers of a group) refuses as well the number that
// another row of the column holds. A delegate of decimal numbers (a field
// read as a decimal number) refuses as well the other notations.
class NumberCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int MaximumRole = Qt::UserRole + 40;

    explicit NumberCellDelegate(quint64 maximum, QObject* parent = nullptr);

    // The number of the text when the field holds it.
    static std::optional<quint64> read(const QString& text, quint64 maximum);
    // Tells the user that the text was not taken (after the editor closed).
    static void tellRefusal(QWidget* parent, const QString& text, quint64 maximum);

    void setUniqueInColumn(bool unique) { mUnique = unique; }
    void setDecimal(bool decimal) { mDecimal = decimal; }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    quint64 maximumOf(const QModelIndex& index) const;
    bool heldByAnotherRow(const QAbstractItemModel* model, const QModelIndex& index, quint64 number) const;
    void tell(const QString& message) const;

    quint64 mMaximum;
    bool mUnique = false;
    bool mDecimal = false;
};
