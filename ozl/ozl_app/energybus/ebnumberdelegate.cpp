/*
 * Limits table cells that carry a maximum to whole numbers from 0 up to it. createEditor() gives
 * the line edit a validator, and setModelData() asks that validator again before the text reaches
 * the model.
 */
#include "energybus/ebnumberdelegate.h"

#include <QLineEdit>

EBNumberValidator::EBNumberValidator(int maximum, QObject* parent) : QValidator(parent), mMaximum(maximum) {}

QValidator::State EBNumberValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    const QString text = input.trimmed();
    if (text.isEmpty())
        return Acceptable;
    // A bare "0x" may stand while the user types on, but it is not a number yet.
    if (text.compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
        return Intermediate;
    bool ok = false;
    // Base 0 lets the prefix decide: with a maximum of 16, "0x10" and "020" both give 16 and pass,
    // "17" fails.
    const qlonglong value = text.toLongLong(&ok, 0);
    if (!ok || value < 0)
        return Invalid;
    return value <= mMaximum ? Acceptable : Invalid;
}

QWidget* EBNumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const QVariant maximum = index.data(MaximumRole);
    // The line edit owns the validator and deletes it.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && maximum.isValid())
        line->setValidator(new EBNumberValidator(maximum.toInt(), line));
    return editor;
}

void EBNumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->validator()) {
        QString text = line->text();
        int pos = 0;
        if (line->validator()->validate(text, pos) != QValidator::Acceptable)
            return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
