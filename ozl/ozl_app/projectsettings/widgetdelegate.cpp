/*
 * Supplies the editors of the hardware settings table and carries values between them and the
 * model. createEditor() picks the widget from the kind the model reports, while the two data
 * methods recognise it later by its class. A combo box is loaded by text but stored by index, so
 * the model has to accept an index for such a row.
 */
#include "projectsettings/widgetdelegate.h"

#include "projectsettings/dynamichwtablemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

namespace {

DynamicHWTableModel::EditorKind kindOf(const QModelIndex& index)
{
    return DynamicHWTableModel::EditorKind(index.data(DynamicHWTableModel::EditorKindRole).toUInt());
}

} // namespace

WidgetDelegate::WidgetDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

WidgetDelegate::~WidgetDelegate() = default;

QWidget* WidgetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    // This method is const, but the signal connections need a non-const receiver and emitter,
    // hence the cast.
    Q_UNUSED(option)
    auto* self = const_cast<WidgetDelegate*>(this);
    switch (kindOf(index)) {
    case DynamicHWTableModel::LineEdit: {
        auto* edit = new QLineEdit(parent);
        edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; }"));
        // Without bounds the validator admits the whole int range, negative numbers included.
        if (index.data(DynamicHWTableModel::IsNumberRole).toInt() == 1)
            edit->setValidator(new QIntValidator(edit));
        return edit;
    }
    case DynamicHWTableModel::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(index.data(DynamicHWTableModel::ChoicesRole).toStringList());
        combo->setCurrentText(index.data(Qt::EditRole).toString());
        // activated() comes only from a user's choice, not from setCurrentIndex(), so loading the
        // editor commits nothing. The same holds for clicked() and setChecked() below.
        connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
        return combo;
    }
    case DynamicHWTableModel::CheckBox: {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::clicked, self, [self, box] { emit self->commitData(box); });
        return box;
    }
    // With a null editor the view opens none for the cell.
    case DynamicHWTableModel::None:
        break;
    }
    return nullptr;
}

void WidgetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QVariant value = index.data(Qt::EditRole);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(value.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text that matches no entry leaves the current choice as it is.
        const int found = combo->findText(value.toString());
        if (found >= 0)
            combo->setCurrentIndex(found);
    } else if (auto* box = qobject_cast<QCheckBox*>(editor))
        box->setChecked(value.toBool());
}

void WidgetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    // For a combo box the third choice is stored as 2, not as its text.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentIndex(), Qt::EditRole);
    else if (auto* box = qobject_cast<QCheckBox*>(editor))
        model->setData(index, box->isChecked(), Qt::EditRole);
}

void WidgetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    editor->setGeometry(option.rect);
    if (kindOf(index) == DynamicHWTableModel::CheckBox) {
        QRect moved = option.rect;
        // setLeft() moves only the left edge and so narrows the rectangle: left 100 and width 80
        // become 110 and 70. Setting the width again makes it 80.
        moved.setLeft(moved.left() + 10);
        moved.setWidth(option.rect.width());
        editor->setGeometry(moved);
    }
}
