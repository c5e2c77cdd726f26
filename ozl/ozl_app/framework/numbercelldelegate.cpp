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
    if (!ok || value > maximum)
        return std::nullopt;
    return value;
}

void NumberCellDelegate::tellRefusal(QWidget* parent, const QString& text, quint64 maximum)
{
    // Told after the editor has closed, not from inside its commit.
    QPointer<QWidget> guarded(parent);
    QTimer::singleShot(0, [guarded, text, maximum] {
        GuiHelper::showMessageBox(guarded, tr("The value has not been changed."),
                                  tr("'%1' is no number from 0 to %2.").arg(text).arg(maximum), QString(),
                                  QMessageBox::Ok, QMessageBox::Warning);
    });
}

quint64 NumberCellDelegate::maximumOf(const QModelIndex& index) const
{
    const QVariant maximum = index.data(MaximumRole);
    return maximum.isValid() ? maximum.toULongLong() : mMaximum;
}

void NumberCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = line->text().trimmed();
    if (!read(text, maximumOf(index))) {
        tellRefusal(qobject_cast<QWidget*>(parent()), line->text(), maximumOf(index));
        return;
    }
    model->setData(index, text, Qt::EditRole);
}
