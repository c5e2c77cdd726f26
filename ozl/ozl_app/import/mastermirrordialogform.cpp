/*
 * Builds the dialog's widget tree from top to bottom: a group box with rows for start index, file
 * path and node-ID, then the output field, then the button row. Every widget gets an object name,
 * because the closing connectSlotsByName() finds the dialog's slots through these names. Hence the
 * order in setupUi(): create and name, set the tab order, fill in the texts, connect.
 */
#include "import/mastermirrordialogform.h"

#include "import/importformparts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The form is no QObject and has no tr() of its own, so the context is given explicitly. It must
// stay equal to the dialog's class name for the form and the dialog to share one set of
// translations.
QString mirrorFormTr(const char* text)
{
    return QCoreApplication::translate("MasterMirrorDialog", text);
}

}  // namespace

using ImportFormParts::expandingSpacer;
using ImportFormParts::named;
using ImportFormParts::pushButton;

void MasterMirrorDialogForm::setupUi(QDialog* dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MasterMirrorDialog"));
    dialog->resize(560, 420);
    verticalLayout = named(new QVBoxLayout(dialog), "verticalLayout");

    groupBox = named(new QGroupBox(dialog), "groupBox");
    verticalLayoutGroup = named(new QVBoxLayout(groupBox), "verticalLayoutGroup");
    // The row layouts are created without a parent and get one from addLayout(); only then do they
    // belong to the widget tree.
    horizontalLayoutStartIndex = named(new QHBoxLayout(), "horizontalLayoutStartIndex");
    lblStartIndex = named(new QLabel(groupBox), "lblStartIndex");
    horizontalLayoutStartIndex->addWidget(lblStartIndex);
    edtStartIndex = named(new QLineEdit(groupBox), "edtStartIndex");
    horizontalLayoutStartIndex->addWidget(edtStartIndex);
    horizontalLayoutStartIndex->addItem(expandingSpacer());
    verticalLayoutGroup->addLayout(horizontalLayoutStartIndex);

    horizontalLayoutFile = named(new QHBoxLayout(), "horizontalLayoutFile");
    edtFilePath = named(new QLineEdit(groupBox), "edtFilePath");
    horizontalLayoutFile->addWidget(edtFilePath);
    btnSelectFile = pushButton(groupBox, "btnSelectFile");
    btnSelectFile->setFixedSize(24, 24);
    horizontalLayoutFile->addWidget(btnSelectFile);
    verticalLayoutGroup->addLayout(horizontalLayoutFile);

    horizontalLayoutNodeId = named(new QHBoxLayout(), "horizontalLayoutNodeId");
    lblNodeId = named(new QLabel(groupBox), "lblNodeId");
    horizontalLayoutNodeId->addWidget(lblNodeId);
    spNodeId = named(new QSpinBox(groupBox), "spNodeId");
    // CANopen node-IDs run from 1 to 127, so the value also fits the quint8 used for them.
    spNodeId->setRange(1, 127);
    horizontalLayoutNodeId->addWidget(spNodeId);
    horizontalLayoutNodeId->addItem(expandingSpacer());
    verticalLayoutGroup->addLayout(horizontalLayoutNodeId);
    verticalLayout->addWidget(groupBox);

    txtOutput = named(new QPlainTextEdit(dialog), "txtOutput");
    txtOutput->setReadOnly(true);
    verticalLayout->addWidget(txtOutput);

    horizontalLayoutButtons = named(new QHBoxLayout(), "horizontalLayoutButtons");
    btnProcess = pushButton(dialog, "btnProcess");
    horizontalLayoutButtons->addWidget(btnProcess);
    btnRevert = pushButton(dialog, "btnRevert");
    // Before a run there is nothing to revert.
    btnRevert->setEnabled(false);
    horizontalLayoutButtons->addWidget(btnRevert);
    horizontalLayoutButtons->addItem(expandingSpacer());
    btnClose = pushButton(dialog, "btnClose");
    horizontalLayoutButtons->addWidget(btnClose);
    verticalLayout->addLayout(horizontalLayoutButtons);

    lblStartIndex->setBuddy(edtStartIndex);
    lblNodeId->setBuddy(spNodeId);
    // Each call continues from the widget the previous one ended with; a new widget has to be
    // linked in on both sides to keep the chain whole.
    QWidget::setTabOrder(edtStartIndex, edtFilePath);
    QWidget::setTabOrder(edtFilePath, btnSelectFile);
    QWidget::setTabOrder(btnSelectFile, spNodeId);
    QWidget::setTabOrder(spNodeId, txtOutput);
    QWidget::setTabOrder(txtOutput, btnProcess);
    QWidget::setTabOrder(btnProcess, btnRevert);
    QWidget::setTabOrder(btnRevert, btnClose);

    // The texts are set before the slots are connected, so filling the fields calls none of them.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void MasterMirrorDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(mirrorFormTr("Master Mirror - Import Slave EDS/DCF"));
    groupBox->setTitle(mirrorFormTr("Slave device file (EDS / DCF)"));
    lblStartIndex->setText(mirrorFormTr("Master start index:"));
    // Not translated, since mirrorObjects() parses it as a number. A further call of
    // retranslateUi() puts this default back.
    edtStartIndex->setText(QStringLiteral("0x2000"));
    btnSelectFile->setText(mirrorFormTr(".."));
    lblNodeId->setText(mirrorFormTr("Slave Node-ID:"));
    btnProcess->setText(mirrorFormTr("Process"));
    btnRevert->setText(mirrorFormTr("Revert"));
    btnClose->setText(mirrorFormTr("Close"));
}
