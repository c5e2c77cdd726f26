/*
 * Converts between one number per table row and the cells that show its bit fields. show splits a
 * value into cells, value joins them again, and clampCell corrects a cell after an entry. Bits
 * that no field covers are not shown, so value cannot give them back.
 */
#include "masks/bitfieldtable.h"

#include <QTableWidget>

const BitFieldTable::Field* BitFieldTable::fieldOf(int column) const
{
    for (const Field& field : mFields) {
        if (field.column == column)
            return &field;
    }
    return nullptr;
}

quint64 BitFieldTable::maximum(const Field& field)
{
    // Shifting a 64-bit number by 64 is undefined, hence the separate case. 3 bits give 7.
    return field.bits >= 64 ? ~quint64(0) : (quint64(1) << field.bits) - 1;
}

QString BitFieldTable::text(const Field& field, quint64 value)
{
    if (field.hexDigits == 0)
        return QString::number(value);
    return QStringLiteral("0x%1").arg(value, field.hexDigits, 16, QLatin1Char('0'));
}

quint64 BitFieldTable::parse(const QString& text)
{
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok, 0);
    return ok ? value : 0;
}

quint64 BitFieldTable::value(const QTableWidget* table, int row) const
{
    quint64 result = 0;
    for (const Field& field : mFields) {
        const QTableWidgetItem* item = table->item(row, field.column);
        const quint64 part = item ? parse(item->text()) : 0;
        // The mask comes before the shift: "0x1FF" in an 8-bit field at shift 16 adds 0xFF0000 and
        // leaves bit 24 alone. A missing cell adds 0.
        result |= (part & maximum(field)) << field.shift;
    }
    return result;
}

void BitFieldTable::show(QTableWidget* table, int row, quint64 value) const
{
    for (const Field& field : mFields) {
        const QString cellText = text(field, (value >> field.shift) & maximum(field));
        if (QTableWidgetItem* item = table->item(row, field.column))
            item->setText(cellText);
        else
            table->setItem(row, field.column, new QTableWidgetItem(cellText));
    }
}

bool BitFieldTable::clampCell(QTableWidget* table, int row, int column) const
{
    const Field* field = fieldOf(column);
    QTableWidgetItem* item = table->item(row, column);
    if (!field || !item || parse(item->text()) <= maximum(*field))
        return false;
    // setText makes the table emit itemChanged. A handler that calls clampCell again finds the
    // value in range and gets false, so the chain ends. For 7 bits, 200 becomes 127.
    item->setText(text(*field, maximum(*field)));
    return true;
}
