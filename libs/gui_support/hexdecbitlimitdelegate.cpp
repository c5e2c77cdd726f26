/*
 * Checks, marks and explains the integer limits of table cells. The model carries the limits in
 * two custom roles; getMax turns them into one maximum, which painting, tool tips, the whole-table
 * check and the validity signal share. A value over the limit is not rejected here, only painted
 * differently and reported. The signal is emitted while an editor is being filled, and it needs a
 * QTableWidget as the delegate's parent.
 */
#include "hexdecbitlimitdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolTip>

#include <limits>

// Roles from Qt::UserRole on are free for applications, so the limits sit beside a cell's text
// without being displayed. A role that is not set reads as 0.
const int HexDecBitLimitDelegate::BitLengthRole = Qt::UserRole + 1;
const int HexDecBitLimitDelegate::AbsMaxRole = Qt::UserRole + 2;

namespace {

// C conventions: "0x" hexadecimal, a leading "0" octal, otherwise decimal.
int toCNumber(const QString& text, bool* ok)
{
    // Base 0 lets Qt choose the base by the prefix: "0x1F" gives 31, "010" gives 8, and "08" fails
    // because 8 is no octal digit.
    return text.toInt(ok, 0);
}

} // namespace

HexDecBitLimitDelegate::HexDecBitLimitDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

int HexDecBitLimitDelegate::calculateMaxValue(int bits)
{
    if (bits <= 0)
        return 0;
    // 30 bits give 1073741824 - 1 = 1073741823. Shifting by 31 would overflow a signed int, hence
    // the fixed result for wider fields.
    if (bits <= 30)
        return (1 << bits) - 1;
    return std::numeric_limits<int>::max();
}

int HexDecBitLimitDelegate::getMax(const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    const int bits = model ? model->data(index, BitLengthRole).toInt() : 0;
    const int absMax = model ? model->data(index, AbsMaxRole).toInt() : 0;
    if (bits >= 31)
        return std::numeric_limits<int>::max();
    // With 8 bits, an absolute maximum of 300 allows 300, while one of 100 still allows 255.
    return qMax(calculateMaxValue(bits), absMax);
}

int HexDecBitLimitDelegate::cellValue(const QModelIndex& index)
{
    bool ok = false;
    const int value = toCNumber(index.data(Qt::DisplayRole).toString(), &ok);
    // An empty cell counts as 0 and so passes isIndexValid, because getMax does not go below 0.
    return ok ? value : 0;
}

bool HexDecBitLimitDelegate::isIndexValid(const QModelIndex& index)
{
    return getMax(index) >= cellValue(index);
}

QWidget* HexDecBitLimitDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // The editor owns the validator. The pattern admits no sign and no blanks, but it does not
    // know the limit, so a number that is too large can be entered and is marked afterwards.
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(0x[0-9a-fA-F]+|[0-9]+)$")), editor));
    return editor;
}

void HexDecBitLimitDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    bool ok = false;
    const int value = toCNumber(text, &ok);
    // The signal tells the validity of the text the editor starts with; text that does not convert
    // emits nothing.
    if (ok)
        checkAndEmitValidity(index, value);
}

void HexDecBitLimitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (isIndexValid(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The styled delegate keeps the option's palette and font unless the
    // item brings its own.
    QStyleOptionViewItem invalid(option);
    invalid.palette.setColor(QPalette::All, QPalette::Text, Qt::red);
    invalid.font.setBold(true);
    invalid.fontMetrics = QFontMetrics(invalid.font);
    QStyledItemDelegate::paint(painter, invalid, index);
}

bool HexDecBitLimitDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid() && index.model()) {
        const int bits = index.data(BitLengthRole).toInt();
        const int max = getMax(index);
        // With a maximum of 0 the base class handles the event and shows the item's own tool tip,
        // if any. For 8 bits and no absolute maximum the text reads "Max Value: 255 / 0xff - 8
        // Bits".
        if (max > 0) {
            QString text = tr("Max Value: %1 / 0x%2").arg(max).arg(QString::number(max, 16));
            if (bits > 0)
                text += tr(" - %1 Bits").arg(bits);
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool HexDecBitLimitDelegate::isValid() const
{
    const auto* table = qobject_cast<const QTableWidget*>(parent());
    if (!table)
        return true;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Cells served by another delegate are skipped, so a table can mix delegates by row or
            // column.
            if (table->itemDelegateForIndex(index) == this && !isIndexValid(index))
                return false;
        }
    }
    return true;
}

void HexDecBitLimitDelegate::checkAndEmitValidity(const QModelIndex& index, int value) const
{
    auto* table = qobject_cast<QTableWidget*>(parent());
    if (!table)
        return;
    emit sigValidityChanged(table->item(index.row(), index.column()), getMax(index) >= value);
}
