#include "guihelper.h"

#include "dialogrunner.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace {

// The caller's store, or a temporary one that lives as long as this object.
class Store
{
public:
    Store(const QString& iniFile, QSettings* given)
    {
        if (given) {
            mSettings = given;
        } else if (iniFile.isEmpty()) {
            mOwned = std::make_unique<QSettings>(
                QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                qApp ? qApp->property("AppNameWithVersion").toString() : QString());
            mSettings = mOwned.get();
        } else {
            mOwned = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
            mSettings = mOwned.get();
        }
    }
    QSettings& operator*() const { return *mSettings; }
    QSettings* operator->() const { return mSettings; }

private:
    std::unique_ptr<QSettings> mOwned;
    QSettings* mSettings = nullptr;
};

bool included(const QWidget* widget)
{
    return !widget->objectName().isEmpty() && !widget->property("ExcludeSaving").isValid();
}

// The children of each kind, in the order they are saved and restored.
struct Children
{
    explicit Children(QWidget* widget)
    {
        for (QLineEdit* edit : widget->findChildren<QLineEdit*>()) {
            const QWidget* parent = edit->parentWidget();
            if (edit->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(parent)
                || qobject_cast<const QComboBox*>(parent))
                continue;
            if (included(edit))
                lineEdits << edit;
        }
        for (QCheckBox* box : widget->findChildren<QCheckBox*>())
            if (included(box))
                checkBoxes << box;
        for (QRadioButton* button : widget->findChildren<QRadioButton*>())
            if (included(button))
                radioButtons << button;
        for (QSpinBox* box : widget->findChildren<QSpinBox*>())
            if (included(box))
                spinBoxes << box;
        for (QComboBox* box : widget->findChildren<QComboBox*>())
            if (included(box))
                comboBoxes << box;
        for (QWidget* child : widget->findChildren<QWidget*>())
            if (child->inherits("QHexEdit") && included(child))
                hexEdits << child;
        for (QPlainTextEdit* edit : widget->findChildren<QPlainTextEdit*>())
            if (included(edit))
                plainTextEdits << edit;
        for (QGroupBox* box : widget->findChildren<QGroupBox*>())
            if (box->isCheckable() && included(box))
                groupBoxes << box;
        for (QTableWidget* table : widget->findChildren<QTableWidget*>())
            if (table->property("SaveTable").isValid())
                tables << table;
    }

    QList<QLineEdit*> lineEdits;
    QList<QCheckBox*> checkBoxes;
    QList<QRadioButton*> radioButtons;
    QList<QSpinBox*> spinBoxes;
    QList<QComboBox*> comboBoxes;
    QList<QWidget*> hexEdits;
    QList<QPlainTextEdit*> plainTextEdits;
    QList<QGroupBox*> groupBoxes;
    QList<QTableWidget*> tables;
};

QMessageBox* fillBox(QMessageBox* box, const QString& title, const QString& text, const QString& informativeText,
                     QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    box->setWindowTitle(title);
    box->setInformativeText(informativeText);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setIcon(icon);
    return box;
}

void centreOver(QWidget* box, const QWidget* parent)
{
    box->move(parent->pos().x() + parent->width() / 2 - box->width() / 2,
              parent->pos().y() + parent->height() / 2 - box->height() / 2);
}

} // namespace

int GuiHelper::showMessageBox(QWidget* parent, QString title, QString text, QString informativeText,
                              QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    QMessageBox box;
    fillBox(&box, title, text, informativeText, buttons, icon);
    if (parent) {
        parent->raise();
        box.show();
        centreOver(&box, parent);
    } else {
        box.show();
    }
    return DialogRunner::exec(&box);
}

int GuiHelper::showNonBlockingMessageBox(QWidget* parent, QString title, QString text, QString informativeText,
                                         QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    if (!parent)
        return -1;
    QMessageBox* box = fillBox(new QMessageBox(parent), title, text, informativeText, buttons, icon);
    box->setModal(false);
    box->show();
    parent->raise();
    centreOver(box, parent);
    return -1;
}

void GuiHelper::saveSettings(QWidget* widget, QString group, QString iniFile, QSettings* settings)
{
    if (!widget)
        return;
    Store store(iniFile, settings);
    store->beginGroup(group);
    const Children children(widget);
    for (QLineEdit* edit : children.lineEdits)
        store->setValue(edit->objectName(), edit->text());
    for (QCheckBox* box : children.checkBoxes)
        store->setValue(box->objectName(), static_cast<int>(box->checkState()));
    for (QRadioButton* button : children.radioButtons)
        store->setValue(button->objectName(), button->isChecked());
    for (QSpinBox* box : children.spinBoxes)
        store->setValue(box->objectName(), box->value());
    for (QComboBox* box : children.comboBoxes) {
        const QVariant data = box->currentData(Qt::UserRole);
        if (data.isValid())
            store->setValue(box->objectName() + QStringLiteral("_data"), data);
        else
            store->setValue(box->objectName(), box->currentText());
    }
    for (QWidget* hex : children.hexEdits)
        store->setValue(hex->objectName(), hex->property("data"));
    for (QPlainTextEdit* edit : children.plainTextEdits)
        store->setValue(edit->objectName(), edit->toPlainText());
    for (QGroupBox* box : children.groupBoxes)
        store->setValue(box->objectName(), box->isChecked());
    for (QTableWidget* table : children.tables)
        saveTable(table, *store);
    store->sync();
    store->endGroup();
}

bool GuiHelper::restoreSettings(QWidget* widget, QString group, QString iniFile, QSettings* settings)
{
    Store store(iniFile, settings);
    if (!store->childGroups().contains(group, Qt::CaseSensitive))
        return false;
    if (!widget)
        return true;
    store->beginGroup(group);
    const Children children(widget);
    for (QLineEdit* edit : children.lineEdits)
        edit->setText(store->value(edit->objectName(), edit->text()).toString());
    for (QCheckBox* box : children.checkBoxes)
        box->setCheckState(static_cast<Qt::CheckState>(
            store->value(box->objectName(), static_cast<int>(box->checkState())).toUInt()));
    for (QRadioButton* button : children.radioButtons)
        button->setChecked(store->value(button->objectName(), button->isChecked()).toBool());
    for (QSpinBox* box : children.spinBoxes)
        box->setValue(store->value(box->objectName(), box->value()).toInt());
    for (QComboBox* box : children.comboBoxes) {
        const QString dataKey = box->objectName() + QStringLiteral("_data");
        if (store->contains(dataKey))
            box->setCurrentIndex(box->findData(store->value(dataKey), Qt::UserRole, Qt::MatchCaseSensitive));
        else
            box->setCurrentText(store->value(box->objectName(), box->currentText()).toString());
    }
    for (QWidget* hex : children.hexEdits)
        hex->setProperty("data", store->value(hex->objectName(), hex->property("data")).toByteArray());
    for (QPlainTextEdit* edit : children.plainTextEdits)
        edit->setPlainText(store->value(edit->objectName(), edit->toPlainText()).toString());
    for (QGroupBox* box : children.groupBoxes) {
        box->setChecked(store->value(box->objectName(), box->isChecked()).toBool());
        emit box->clicked(box->isChecked());
    }
    for (QTableWidget* table : children.tables) {
        if (!table->objectName().isEmpty())
            restoreTable(table, *store);
    }
    store->endGroup();
    return true;
}

void GuiHelper::saveSetting(QString group, QString key, QVariant value, QString iniFile, QSettings* settings)
{
    Store store(iniFile, settings);
    store->beginGroup(group);
    store->setValue(key, value);
    store->endGroup();
}

QVariant GuiHelper::restoreSetting(QString group, QString key, QString iniFile, QSettings* settings)
{
    Store store(iniFile, settings);
    store->beginGroup(group);
    const QVariant value = store->value(key);
    store->endGroup();
    return value;
}

void GuiHelper::makeLabelBold(QLabel* label, bool bold)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
}

bool GuiHelper::setComboboxValue(QComboBox* box, QVariant value, int* index)
{
    if (!box)
        return false;
    int i = 0;
    for (; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole) == value) {
            box->setCurrentIndex(i);
            break;
        }
    }
    if (index)
        *index = i;
    return i < box->count();
}

void GuiHelper::saveTable(QTableWidget* table, QSettings& settings)
{
    settings.beginGroup(table->objectName());
    for (int row = 0; row < table->rowCount(); ++row) {
        settings.beginGroup(QString::number(row));
        for (int column = 0; column < table->columnCount(); ++column) {
            settings.beginGroup(QString::number(column));
            if (QWidget* cell = table->cellWidget(row, column)) {
                if (const QLineEdit* edit = qobject_cast<const QLineEdit*>(cell)) {
                    settings.setValue(QStringLiteral("Type"), 1);
                    settings.setValue(QStringLiteral("Value"), edit->text());
                }
            } else if (const QTableWidgetItem* item = table->item(row, column)) {
                settings.setValue(QStringLiteral("Type"), 0);
                settings.setValue(QStringLiteral("Value"), item->text());
            }
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.endGroup();
}

void GuiHelper::restoreTable(QTableWidget* table, QSettings& settings)
{
    if (!settings.childGroups().contains(table->objectName()))
        return;
    settings.beginGroup(table->objectName());
    for (int row = 0; row < table->rowCount(); ++row) {
        settings.beginGroup(QString::number(row));
        for (int column = 0; column < table->columnCount(); ++column) {
            settings.beginGroup(QString::number(column));
            const int type = settings.value(QStringLiteral("Type"), 100).toInt();
            QWidget* cell = table->cellWidget(row, column);
            if (QLineEdit* edit = qobject_cast<QLineEdit*>(cell)) {
                if (type == 1)
                    edit->setText(settings.value(QStringLiteral("Value")).toString());
            } else if (!cell) {
                if (QTableWidgetItem* item = table->item(row, column); item && type == 0)
                    item->setText(settings.value(QStringLiteral("Value")).toString());
            }
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.sync();
    settings.endGroup();
}
