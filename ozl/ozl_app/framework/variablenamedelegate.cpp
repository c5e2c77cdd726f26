/*
 * Checks C variable names in two stages: a validator limits the characters while the user types,
 * and setModelData() tests the whole text before it reaches the model.
 */
#include "framework/variablenamedelegate.h"

#include "ctext.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

VariableNameDelegate::VariableNameDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

bool VariableNameDelegate::isAcceptable(const QString& text)
{
    return text.trimmed().isEmpty() || CText::isVariableReference(text);
}

QWidget* VariableNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Unfinished text such as "a[" has to pass here. Any text of these characters is a full
        // match, so the validator never holds back the commit to setModelData().
        static const QRegularExpression characters(QStringLiteral("[A-Za-z0-9_ .\\[\\]&*>-]*"));
        line->setValidator(new QRegularExpressionValidator(characters, line));
    }
    return editor;
}

void VariableNameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (!isAcceptable(line->text())) {
            // The model is not touched, so the cell keeps its former text.
            emit refused(line->text());
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
