/*
 * Builds a small modal dialog around one editable combo box and checks the number when OK is
 * pressed. The proposals and the numbers in use are set before it runs, and getSubIndex is read
 * once it was accepted. The check and getSubIndex both parse the text of the box, so a typed
 * number and a chosen one are treated alike.
 */
#include "objectdictionary/selectsubindexdialog.h"

#include "guihelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SelectSubindexDialog::SelectSubindexDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectSubindexDialog"));
    setWindowTitle(tr("Select Sub index"));
    setWindowModality(Qt::ApplicationModal);
    resize(252, 75);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    auto* label = new QLabel(tr("Select new sub index:"), this);
    cbSubs = new QComboBox(this);
    cbSubs->setObjectName(QStringLiteral("cbSubs"));
    cbSubs->setEditable(true);
    // Pressing Enter in the field must not add the typed text to the proposals.
    cbSubs->setInsertPolicy(QComboBox::NoInsert);
    label->setBuddy(cbSubs);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(cbSubs, 0, 1);
    grid->addWidget(buttonBox, 1, 0, 1, 2);
    layout->addLayout(grid);
    // Connects the on_buttonBox slots by object name, so the box must already exist and keep the
    // name "buttonBox".
    QMetaObject::connectSlotsByName(this);
}

void SelectSubindexDialog::setSubIndexList(const QList<quint8>& subIndices)
{
    for (quint8 sub : subIndices)
        cbSubs->addItem(QString::number(sub));
}

quint8 SelectSubindexDialog::getSubIndex() const
{
    bool ok = false;
    const uint value = cbSubs->currentText().trimmed().toUInt(&ok, 10);
    // An accepted number passes unchanged; before acceptance, a typed 300 would come back as 44
    // (300 - 256).
    return ok ? quint8(value & 0xFF) : 0;
}

void SelectSubindexDialog::on_buttonBox_accepted()
{
    const QString title = QCoreApplication::applicationName() + QStringLiteral("  ")
        + QCoreApplication::applicationVersion();
    bool ok = false;
    // Base 10 refuses "0x10", while blanks around a number are trimmed.
    const uint value = cbSubs->currentText().trimmed().toUInt(&ok, 10);
    if (!ok || value < 1 || value > 254) {
        GuiHelper::showMessageBox(this, title, tr("Please enter a sub index from 1 to 254."), QString(),
                                  QMessageBox::Ok, QMessageBox::Warning);
        cbSubs->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The question appears only for a number in use; any answer but Yes keeps the dialog open.
    if (mUsed.contains(quint8(value))
        && GuiHelper::showMessageBox(this, title, tr("Sub index %1 is already in use.").arg(value),
                                     tr("Do you want to replace it?"), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Question)
               != QMessageBox::Yes) {
        cbSubs->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

void SelectSubindexDialog::on_buttonBox_rejected()
{
    reject();
}
