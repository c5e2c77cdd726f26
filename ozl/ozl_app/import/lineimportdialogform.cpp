/*
 * Builds the widgets of a line import dialog in code and connects the dialog's slots by object
 * name. setupUi makes the outer layout, lets the two group steps add their boxes to it from top to
 * bottom, and connects the slots last, when the widgets exist and have their names. Texts that
 * differ between the kinds of import come from the caller, while the shared ones are translated
 * here. The widgets belong to their Qt parents; the form only keeps pointers for the dialog to
 * use.
 */
#include "import/lineimportdialogform.h"

#include "import/importformparts.h"
#include "import/importnotesview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The form is not a QObject and has no tr() of its own. The texts are looked up in the dialog's
// context, so renaming that context would lose their translations.
QString lineImportFormText(const char* text)
{
    return QCoreApplication::translate("LineImportDialog", text);
}

// The filter field: see-through white, the selection in light blue.
void styleFilterField(QLineEdit* field)
{
    field->setFrame(true);
    field->setClearButtonEnabled(true);
    field->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255, 75);"));
    QPalette palette = field->palette();
    // An alpha of 75 out of 255 is about 29 percent opaque, the same value as in the style sheet
    // above.
    const QColor seeThrough(255, 255, 255, 75);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, seeThrough);
        palette.setColor(group, QPalette::Window, seeThrough);
        palette.setColor(group, QPalette::Button, seeThrough);
        // The one role that differs by group: a disabled field gets the darker blue.
        palette.setColor(group, QPalette::Highlight,
                         group == QPalette::Disabled ? QColor(51, 153, 255) : QColor(167, 222, 255));
    }
    // The palette changed above is a copy, so the field gets the colours only here.
    field->setPalette(palette);
}

}  // namespace

using ImportFormParts::expandingSpacer;
using ImportFormParts::named;
using ImportFormParts::pushButton;

void LineImportDialogForm::setupUi(QDialog* dialog, const LineImportFormTexts& texts)
{
    dialog->resize(551, 517);
    dialog->setWindowTitle(texts.windowTitle);
    // Has to exist before the two group steps, since each of them ends by adding its box to it.
    verticalLayout_3 = named(new QVBoxLayout(dialog), "verticalLayout_3");

    setupFileGroup(dialog, texts);
    setupSelectionGroup(dialog, texts);

    // Finds only children that already exist and carry a name, so it must stay last. It pairs
    // btnRead with on_btnRead_clicked, for example; renaming either one breaks the link. Slots
    // outside this pattern, such as progressHandler, are connected by the dialog itself.
    QMetaObject::connectSlotsByName(dialog);
}

void LineImportDialogForm::setupFileGroup(QDialog* dialog, const LineImportFormTexts& texts)
{
    groupBox = named(new QGroupBox(texts.fileBoxTitle, dialog), "groupBox");
    verticalLayout = named(new QVBoxLayout(groupBox), "verticalLayout");
    horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
    edtFilePath = named(new QLineEdit(groupBox), "edtFilePath");
    // The stretch of 1 gives the path field all the width that the fixed button leaves.
    horizontalLayout->addWidget(edtFilePath, 1);
    btnSelectFile = pushButton(groupBox, "btnSelectFile");
    btnSelectFile->setText(QStringLiteral(".."));
    btnSelectFile->setFixedSize(24, 24);
    horizontalLayout->addWidget(btnSelectFile);
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = named(new QHBoxLayout(), "horizontalLayout_2");
    // The dialog tests edtLow and edtHigh for null before reading them, so a kind without a range
    // needs no dummy fields.
    if (texts.hasRange) {
        label = named(new QLabel(lineImportFormText("PGN range:"), groupBox), "label");
        horizontalLayout_2->addWidget(label);
        edtLow = named(new QLineEdit(QStringLiteral("0x0000"), groupBox), "edtLow");
        horizontalLayout_2->addWidget(edtLow, 1);
        label_2 = named(new QLabel(QStringLiteral("-"), groupBox), "label_2");
        horizontalLayout_2->addWidget(label_2);
        // This is the largest 18-bit number, 262143, the full width of a J1939 group number. The
        // "0x" matters: the dialog reads C notation, where "03FFFF" would be a broken octal number
        // and give 0.
        edtHigh = named(new QLineEdit(QStringLiteral("0x03FFFF"), groupBox), "edtHigh");
        horizontalLayout_2->addWidget(edtHigh, 1);
    }
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout_4 = named(new QHBoxLayout(), "horizontalLayout_4");
    lblSrcLine = named(new QLabel(lineImportFormText("Source Line:"), groupBox), "lblSrcLine");
    horizontalLayout_4->addWidget(lblSrcLine);
    spSrcLine = named(new QSpinBox(groupBox), "spSrcLine");
    spSrcLine->setRange(0, 15);
    spSrcLine->setToolTip(lineImportFormText("Source line for import. Only for multi-line PXAP files."));
    lblSrcLine->setBuddy(spSrcLine);
    horizontalLayout_4->addWidget(spSrcLine);
    cbTypes = named(new QComboBox(groupBox), "cbTypes");
    cbTypes->setEditable(false);
    // The order is fixed by the dialog, which takes index 1 as receive and the rest as transmit.
    cbTypes->addItems(texts.readDirections);
    horizontalLayout_4->addWidget(cbTypes);
    horizontalLayout_4->addItem(expandingSpacer());
    // addItem() takes no stretch, so it is set afterwards by position. The spacer is the fourth
    // item here, index 3, and pushes the Read button to the right edge.
    horizontalLayout_4->setStretch(horizontalLayout_4->count() - 1, 2);
    btnRead = pushButton(groupBox, "btnRead");
    btnRead->setText(lineImportFormText("Read data file"));
    horizontalLayout_4->addWidget(btnRead);
    verticalLayout->addLayout(horizontalLayout_4);
    verticalLayout_3->addWidget(groupBox);
}

void LineImportDialogForm::setupSelectionGroup(QDialog* dialog, const LineImportFormTexts& texts)
{
    groupBox_2 = named(new QGroupBox(texts.selectionBoxTitle, dialog), "groupBox_2");
    verticalLayout_2 = named(new QVBoxLayout(groupBox_2), "verticalLayout_2");
    leFilter = named(new QLineEdit(groupBox_2), "leFilter");
    leFilter->setPlaceholderText(lineImportFormText("Type here to filter"));
    styleFilterField(leFilter);
    verticalLayout_2->addWidget(leFilter);
    lbObjects = named(new QListWidget(groupBox_2), "lbObjects");
    lbObjects->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Several rows can be picked with Ctrl and Shift; Import copies the whole selection.
    lbObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without a horizontal scroll bar long rows are cut in the middle, which keeps the number at
    // the start visible.
    lbObjects->setTextElideMode(Qt::ElideMiddle);
    verticalLayout_2->addWidget(lbObjects);

    horizontalLayout_5 = named(new QHBoxLayout(), "horizontalLayout_5");
    // The two radio buttons share groupBox_2 as parent, which makes them exclude each other.
    // Neither is checked at first, so the dialog asks for a direction if Import is clicked too
    // early.
    rbTransmit = named(new QRadioButton(texts.importTransmit, groupBox_2), "rbTransmit");
    horizontalLayout_5->addWidget(rbTransmit);
    rbReceive = named(new QRadioButton(texts.importReceive, groupBox_2), "rbReceive");
    horizontalLayout_5->addWidget(rbReceive);
    horizontalLayout_5->addStretch(1);
    verticalLayout_2->addLayout(horizontalLayout_5);
    lblObjCount = named(new QLabel(groupBox_2), "lblObjCount");
    lblObjCount->setWordWrap(true);
    verticalLayout_2->addWidget(lblObjCount);
    importNotes = new ImportNotesView(groupBox_2);
    verticalLayout_2->addWidget(importNotes);
    line = ImportFormParts::sunkenLine(groupBox_2);
    verticalLayout_2->addWidget(line);

    horizontalLayout_6 = named(new QHBoxLayout(), "horizontalLayout_6");
    label_4 = named(new QLabel(texts.implementationLabel, groupBox_2), "label_4");
    horizontalLayout_6->addWidget(label_4);
    cbImplementation = named(new QComboBox(groupBox_2), "cbImplementation");
    // The order has to match kLineImportImplementation in the dialog, which turns the index into
    // the stored code. A new or moved entry needs the same change there.
    cbImplementation->addItems({lineImportFormText("Managed Variables"), lineImportFormText("Application Variables"),
                                lineImportFormText("as in source")});
    label_4->setBuddy(cbImplementation);
    horizontalLayout_6->addWidget(cbImplementation, 1);
    verticalLayout_2->addLayout(horizontalLayout_6);

    horizontalLayout_3 = named(new QHBoxLayout(), "horizontalLayout_3");
    btnImport = pushButton(groupBox_2, "btnImport");
    btnImport->setText(lineImportFormText("Import"));
    horizontalLayout_3->addWidget(btnImport);
    horizontalLayout_3->addItem(expandingSpacer());
    btnCancel = pushButton(groupBox_2, "btnCancel");
    btnCancel->setText(lineImportFormText("Close"));
    horizontalLayout_3->addWidget(btnCancel);
    verticalLayout_2->addLayout(horizontalLayout_3);
    // Added after the file group, so it sits below it.
    verticalLayout_3->addWidget(groupBox_2);
}
