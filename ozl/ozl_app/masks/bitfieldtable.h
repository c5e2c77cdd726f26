#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QTableWidget;

// The columns of a table that show the bit fields of one entry value per
// row: each field has its column, its place in the value and its text form.
// Cell texts are read as numbers with automatic base ("0x" hexadecimal, a
// leading 0 octal, else decimal; anything else is 0); a field never spills
// into its neighbours: cell values are cut to the field's width.
class BitFieldTable
{
public:
    struct Field
    {
        int column;
        int shift;
        int bits;
        int hexDigits;  // 0: shown in decimal, else "0x" and this many digits
    };

    explicit BitFieldTable(const QList<Field>& fields) : mFields(fields) {}

    const QList<Field>& fields() const { return mFields; }
    const Field* fieldOf(int column) const;
    static quint64 maximum(const Field& field);
    static QString text(const Field& field, quint64 value);

    // The entry value of a row.
    quint64 value(const QTableWidget* table, int row) const;
    // Puts the fields of `value` into the row's cells (made when missing).
    void show(QTableWidget* table, int row, quint64 value) const;
    // A cell holding a number too wide for its field gets the field's
    // largest value; true when the cell was changed.
    bool clampCell(QTableWidget* table, int row, int column) const;

    static quint64 parse(const QString& text);

private:
    QList<Field> mFields;
};
