/*
 * Builds the file import dialog in two stacked groups: the upper one chooses and reads a file, the
 * lower one selects the objects found and imports them. setupUi creates the widgets and then
 * orders the tabs, sets the texts and connects the slots, steps that need the widgets to exist.
 * The object names given on the way are part of the wiring, because Qt matches them with the
 * dialog's slot names. Texts are set in retranslateUi alone, so the setup steps leave labels and
 * buttons blank.
 */
#include "import/fileimportdialogform.h"

#include "import/importformparts.h"
#include "import/importnotesview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The form is no QObject and has no tr() of its own, so the context is named here; it must stay
// the dialog's class name for the texts to share the dialog's translations.
QString fileImportTr(const char* text)
{
    return QCoreApplication::translate("FileImportDialog", text);
}

}  // namespace

using ImportFormParts::expandingSpacer;
using ImportFormParts::named;
using ImportFormParts::pushButton;

// Call it once, before the dialog touches a widget pointer, as they are all null until then.
void FileImportDialogForm::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("FileImportDialog"));
    dialog->resize(585, 649);
    // Both group steps add their box to this layout, so it has to exist first, and the order of
    // their calls puts the file group on top.
    verticalLayout_3 = named(new QVBoxLayout(dialog), "verticalLayout_3");

    setupFileGroup(dialog);
    setupObjectGroup(dialog);
    orderTabs();

    retranslateUi(dialog);
    // Looks up the children by object name: the button named "btnRead" is connected to
    // on_btnRead_clicked. Widgets made after this call, or renamed only in one place, stay
    // unconnected.
    QMetaObject::connectSlotsByName(dialog);
}

void FileImportDialogForm::setupFileGroup(QDialog* dialog)
{
    groupBox = named(new QGroupBox(dialog), "groupBox");
    verticalLayout = named(new QVBoxLayout(groupBox), "verticalLayout");
    // The row layouts are made without a parent; addLayout hands each one to the group's layout,
    // which then owns it.
    horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
    edtFilePath = named(new QLineEdit(groupBox), "edtFilePath");
    // Stretch 2 here against 1 for the combo box gives the path about two thirds of the width left
    // beside the fixed button.
    horizontalLayout->addWidget(edtFilePath, 2);
    cbPXAP = named(new QComboBox(groupBox), "cbPXAP");
    cbPXAP->setMaxVisibleItems(16);
    horizontalLayout->addWidget(cbPXAP, 1);
    btnSelectFile = pushButton(groupBox, "btnSelectFile");
    btnSelectFile->setFixedSize(24, 24);
    horizontalLayout->addWidget(btnSelectFile);
    verticalLayout->addLayout(horizontalLayout);

    chIncludeMultiple = named(new QCheckBox(groupBox), "chIncludeMultiple");
    verticalLayout->addWidget(chIncludeMultiple);

    horizontalLayout_2 = named(new QHBoxLayout(), "horizontalLayout_2");
    label = named(new QLabel(groupBox), "label");
    horizontalLayout_2->addWidget(label);
    edtLow = named(new QLineEdit(groupBox), "edtLow");
    horizontalLayout_2->addWidget(edtLow, 1);
    label_2 = named(new QLabel(groupBox), "label_2");
    horizontalLayout_2->addWidget(label_2);
    edtHigh = named(new QLineEdit(groupBox), "edtHigh");
    horizontalLayout_2->addWidget(edtHigh, 1);
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout_4 = named(new QHBoxLayout(), "horizontalLayout_4");
    lblSrcLine = named(new QLabel(groupBox), "lblSrcLine");
    horizontalLayout_4->addWidget(lblSrcLine);
    spSrcLine = named(new QSpinBox(groupBox), "spSrcLine");
    spSrcLine->setRange(0, 15);
    horizontalLayout_4->addWidget(spSrcLine);
    horizontalLayout_4->addItem(expandingSpacer());
    btnRead = pushButton(groupBox, "btnRead");
    horizontalLayout_4->addWidget(btnRead);
    verticalLayout->addLayout(horizontalLayout_4);

    progressBar = named(new QProgressBar(groupBox), "progressBar");
    progressBar->setValue(0);
    progressBar->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(progressBar);
    verticalLayout_3->addWidget(groupBox);
}

void FileImportDialogForm::setupObjectGroup(QDialog* dialog)
{
    groupBox_2 = named(new QGroupBox(dialog), "groupBox_2");
    verticalLayout_2 = named(new QVBoxLayout(groupBox_2), "verticalLayout_2");
    lbObjects = named(new QListWidget(groupBox_2), "lbObjects");
    lbObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without a horizontal scroll bar a long entry is shortened in the middle, which keeps its
    // beginning and end readable.
    lbObjects->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbObjects->setTextElideMode(Qt::ElideMiddle);
    verticalLayout_2->addWidget(lbObjects);

    horizontalLayout_5 = named(new QHBoxLayout(), "horizontalLayout_5");
    label_3 = named(new QLabel(groupBox_2), "label_3");
    horizontalLayout_5->addWidget(label_3);
    edtOffset = named(new QLineEdit(groupBox_2), "edtOffset");
    edtOffset->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    horizontalLayout_5->addWidget(edtOffset);
    verticalLayout_2->addLayout(horizontalLayout_5);

    horizontalLayout_7 = named(new QHBoxLayout(), "horizontalLayout_7");
    label_5 = named(new QLabel(groupBox_2), "label_5");
    horizontalLayout_7->addWidget(label_5);
    spMaxSub = named(new QSpinBox(groupBox_2), "spMaxSub");
    // The import deletes sub-indices above this value, so the preset 254 touches nothing but
    // sub-index 255. The upper bound also leaves room for the import's value + 1 in eight bits.
    spMaxSub->setRange(0, 254);
    spMaxSub->setValue(254);
    horizontalLayout_7->addWidget(spMaxSub);
    verticalLayout_2->addLayout(horizontalLayout_7);

    horizontalLayout_6 = named(new QHBoxLayout(), "horizontalLayout_6");
    label_4 = named(new QLabel(groupBox_2), "label_4");
    horizontalLayout_6->addWidget(label_4);
    cbImplementation = named(new QComboBox(groupBox_2), "cbImplementation");
    // Three blank rows make room for retranslateUi, whose setItemText calls have no effect on a
    // row that doesn't exist. Their number and order follow the Implementation enum of the import
    // step.
    cbImplementation->addItems({QString(), QString(), QString()});
    horizontalLayout_6->addWidget(cbImplementation);
    verticalLayout_2->addLayout(horizontalLayout_6);

    lblObjCount = named(new QLabel(groupBox_2), "lblObjCount");
    // The import report appears here and can list many refused indices, so it has to wrap.
    lblObjCount->setWordWrap(true);
    verticalLayout_2->addWidget(lblObjCount);
    // Sets its own object name and starts hidden, so it takes no space until there are notes to
    // show.
    importNotes = new ImportNotesView(groupBox_2);
    verticalLayout_2->addWidget(importNotes);

    line = ImportFormParts::sunkenLine(groupBox_2);
    verticalLayout_2->addWidget(line);

    horizontalLayout_3 = named(new QHBoxLayout(), "horizontalLayout_3");
    btnImport = pushButton(groupBox_2, "btnImport");
    horizontalLayout_3->addWidget(btnImport);
    horizontalLayout_3->addItem(expandingSpacer());
    btnCancel = pushButton(groupBox_2, "btnCancel");
    horizontalLayout_3->addWidget(btnCancel);
    verticalLayout_2->addLayout(horizontalLayout_3);
    verticalLayout_3->addWidget(groupBox_2);
}

// The tab order follows the form from top to bottom.
void FileImportDialogForm::orderTabs()
{
    // Each call puts its second widget right after its first, so the calls form a chain and must
    // run in this order. A new field between edtLow and edtHigh replaces their one call by two.
    QWidget::setTabOrder(edtFilePath, cbPXAP);
    QWidget::setTabOrder(cbPXAP, btnSelectFile);
    QWidget::setTabOrder(btnSelectFile, chIncludeMultiple);
    QWidget::setTabOrder(chIncludeMultiple, edtLow);
    QWidget::setTabOrder(edtLow, edtHigh);
    QWidget::setTabOrder(edtHigh, spSrcLine);
    QWidget::setTabOrder(spSrcLine, btnRead);
    QWidget::setTabOrder(btnRead, lbObjects);
    QWidget::setTabOrder(lbObjects, edtOffset);
    QWidget::setTabOrder(edtOffset, spMaxSub);
    QWidget::setTabOrder(spMaxSub, cbImplementation);
    QWidget::setTabOrder(cbImplementation, btnImport);
    QWidget::setTabOrder(btnImport, btnCancel);
}

// Can run again after a change of language, as it only sets texts on widgets that exist.
void FileImportDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(fileImportTr("File Import"));
    groupBox->setTitle(fileImportTr("Select File (eds, dcf, codb, pxap, csv, xdd)"));
    btnSelectFile->setText(fileImportTr(".."));
    chIncludeMultiple->setText(fileImportTr("Include object copies"));
    label->setText(fileImportTr("Index range:"));
    label_2->setText(fileImportTr("-"));
    lblSrcLine->setText(fileImportTr("Source Line:"));
    spSrcLine->setToolTip(fileImportTr("Source line for import. Only for multi-line PXAP files."));
    btnRead->setText(fileImportTr("Read data file"));
    groupBox_2->setTitle(fileImportTr("Object Selection"));
    label_3->setText(fileImportTr("Import index offset:"));
    // This is a value and not a label: running retranslateUi again puts the offset back to 0 and
    // discards what the user typed.
    edtOffset->setText(fileImportTr("0x0000"));
    label_5->setText(fileImportTr("Highest sub index:"));
    label_4->setText(fileImportTr("Object Implementation:"));
    // The row numbers are those the import step compares with, so a text must stay with its
    // number.
    cbImplementation->setItemText(0, fileImportTr("Managed Variables"));
    cbImplementation->setItemText(1, fileImportTr("Application Variables"));
    cbImplementation->setItemText(2, fileImportTr("keep as in source (csv, pxap)"));
    btnImport->setText(fileImportTr("Import"));
    btnCancel->setText(fileImportTr("Close"));
}
