/*
 * Checks the text of a number cell when its editor commits, and writes it to the model only if it
 * parses, lies in range and, where required, is unique in its column. On a refusal the model is
 * left untouched and a message is queued for the user.
 */
#include "framework/numbercelldelegate.h"

#include "ctext.h"
#include "guihelper.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

NumberCellDelegate::NumberCellDelegate(quint64 maximum, QObject* parent) : QStyledItemDelegate(parent), mMaximum(maximum)
{
}

std::optional<quint64> NumberCellDelegate::read(const QString& text, quint64 maximum)
{
    bool ok = false;
    const quint64 value = CText::toUnsigned(text, &ok);
    // The maximum itself is allowed: with 255, "0xFF" is taken and "256" is refused.
    if (!ok || value > maximum)
        return std::nullopt;
    return value;
}

namespace {

void tellNumberRefusal(QWidget* parent, const QString& message)
{
    // Told after the editor has closed, not from inside its commit.
    QPointer<QWidget> guarded(parent);
    // A zero timer runs once control is back in the event loop. The QPointer covers a parent
    // destroyed in the meantime.
    QTimer::singleShot(0, [guarded, message] {
        GuiHelper::showMessageBox(guarded, NumberCellDelegate::tr("The value has not been changed."), message, QString(),
                                  QMessageBox::Ok, QMessageBox::Warning);
    });
}

} // namespace

void NumberCellDelegate::tellRefusal(QWidget* parent, const QString& text, quint64 maximum)
{
    tellNumberRefusal(parent, tr("'%1' is no number from 0 to %2.").arg(text).arg(maximum));
}

void NumberCellDelegate::tell(const QString& message) const
{
    tellNumberRefusal(qobject_cast<QWidget*>(parent()), message);
}

bool NumberCellDelegate::heldByAnotherRow(const QAbstractItemModel* model, const QModelIndex& index, quint64 number) const
{
    for (int row = 0; row < model->rowCount(index.parent()); ++row) {
        if (row == index.row())
            continue;
        const QString other = model->index(row, index.column(), index.parent()).data(Qt::EditRole).toString().trimmed();
        bool ok = false;
        // Compares values, not texts, so "0x10" and "16" collide. The ok flag keeps an unreadable
        // cell from counting as a duplicate.
        if (CText::toUnsigned(other, &ok) == number && ok)
            return true;
    }
    return false;
}

quint64 NumberCellDelegate::maximumOf(const QModelIndex& index) const
{
    const QVariant maximum = index.data(MaximumRole);
    // A cell's own maximum wins over the delegate's, so one delegate can serve cells with
    // different ranges.
    return maximum.isValid() ? maximum.toULongLong() : mMaximum;
}

void NumberCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Editors other than a line edit get the standard handling, without any number check.
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = line->text().trimmed();
    const quint64 maximum = maximumOf(index);
    std::optional<quint64> number;
    if (mDecimal) {
        bool ok = false;
        // In base 10 "0x1F" fails and "010" reads as 10, where C notation would give 8.
        const quint64 value = text.toULongLong(&ok, 10);
        if (ok && value <= maximum)
            number = value;
    } else {
        number = read(text, maximum);
    }
    if (!number) {
        if (mDecimal)
            tell(tr("'%1' is no decimal number from 0 to %2.").arg(line->text()).arg(maximum));
        else
            tellRefusal(qobject_cast<QWidget*>(parent()), line->text(), maximum);
        return;
    }
    if (mUnique && heldByAnotherRow(model, index, *number)) {
        tell(tr("'%1' is already the number of another row.").arg(line->text()));
        return;
    }
    // Stores the trimmed text rather than the number, so the notation the user chose is kept.
    model->setData(index, text, Qt::EditRole);
}
