/*
 * Builds the widget tree of the comparison dialog in code: a top row for choosing the file, five
 * tabs and a row of buttons. Three tabs pair a tree with a property table and come from one
 * helper, the two settings tabs from another. Widgets are created without texts and get them in
 * retranslateUi(), which relies on the tabs and header items already existing. The object names
 * are set at creation because the automatic connection of slots at the end goes by them.
 */
#include "compare/projectdiffdialogform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Looks the text up in the dialog's translation context, the same one the property labels use.
// Without a matching translation Qt returns the source text.
QString formTr(const char* text)
{
    return QCoreApplication::translate("ProjectDiffDialog", text);
}

// Upper limit for the rows of a property table. The longest, for subindices, needs 20, so five
// remain; a table growing past 25 needs a larger number here, as the rows are not added while
// filling.
constexpr int kPropertyRows = 25;

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
template <typename T>
T* diffNamed(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A minimum of 0 sets no lower bound of its own, and leaving out the maximum leaves the width open
// upwards.
QPushButton* button(QWidget* parent, const char* name, int minimumWidth, int maximumWidth = QWIDGETSIZE_MAX)
{
    auto* push = diffNamed(new QPushButton(parent), name);
    push->setMinimumWidth(minimumWidth);
    push->setMaximumWidth(maximumWidth);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and a focused one
    // would then take over the Return key from the default button.
    push->setAutoDefault(false);
    return push;
}

// Takes up free width but no extra height. It has no parent; the layout it is added to becomes its
// owner.
QSpacerItem* diffSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A tree with one column beside a property table of three.
QSplitter* treeAndTable(QWidget* page, const char* splitterName, QTreeWidget*& tree, const char* treeName,
                        QTableWidget*& table, const char* tableName)
{
    // The splitter's children appear in the order they are created with it as parent, so the tree
    // comes left and the table right.
    auto* splitter = diffNamed(new QSplitter(Qt::Horizontal, page), splitterName);
    tree = diffNamed(new QTreeWidget(splitter), treeName);
    tree->setColumnCount(1);
    // Label, current value and other value, in the column order that fillTable() writes.
    table = diffNamed(new QTableWidget(kPropertyRows, 3, splitter), tableName);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setMinimumSectionSize(200);
    table->horizontalHeader()->setDefaultSectionSize(200);
    // The last column takes the remaining width; the others begin at 200 pixels and cannot be made
    // narrower than that.
    table->horizontalHeader()->setStretchLastSection(true);
    // QTableWidget has no header items until they are set. retranslateUi() dereferences the item
    // of every row, so leaving one out here would crash there.
    for (int row = 0; row < kPropertyRows; ++row)
        table->setVerticalHeaderItem(row, new QTableWidgetItem());
    for (int column = 0; column < 3; ++column)
        table->setHorizontalHeaderItem(column, new QTableWidgetItem());
    return splitter;
}

// Starts without rows, as the number of settings is not known here. Selecting whole single rows
// suits takeOverSetting(), which works on the table's current row.
QTableWidget* settingsTable(QWidget* page, const char* name)
{
    auto* table = diffNamed(new QTableWidget(0, 4, page), name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setStretchLastSection(true);
    // Four columns, of which three get a title later. The empty item in the fourth keeps Qt from
    // showing the column number 4 as its heading.
    for (int column = 0; column < 4; ++column)
        table->setHorizontalHeaderItem(column, new QTableWidgetItem());
    return table;
}

// Requires a header item in each column it titles. The second bound keeps the index inside the
// three titles even if a caller passes 4.
void setTableHeaders(QTableWidget* table, int columns)
{
    // The titles are only marked for translation here and translated on use, so calling this again
    // after a language change gives the new texts.
    const char* titles[] = {QT_TRANSLATE_NOOP("ProjectDiffDialog", "Property"),
                            QT_TRANSLATE_NOOP("ProjectDiffDialog", "Current Value"),
                            QT_TRANSLATE_NOOP("ProjectDiffDialog", "Other Value")};
    for (int column = 0; column < columns && column < 3; ++column)
        table->horizontalHeaderItem(column)->setText(formTr(titles[column]));
}

}  // namespace

// Meant to run once per form, since each call builds a new set of widgets and overwrites the
// pointers. Parents and layouts take ownership, so nothing is deleted here.
void ProjectDiffDialogForm::setupUi(QDialog* dialog)
{
    // A name the caller has already given to the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProjectDiffDialog"));
    dialog->resize(1124, 618);
    verticalLayout = diffNamed(new QVBoxLayout(dialog), "verticalLayout");

    // Created without a parent; adding it to verticalLayout below puts it under the dialog's
    // layout.
    horizontalLayout = diffNamed(new QHBoxLayout(), "horizontalLayout");
    label = diffNamed(new QLabel(dialog), "label");
    label->setMaximumWidth(50);
    lineEdit = diffNamed(new QLineEdit(dialog), "lineEdit");
    lineEdit->setMinimumWidth(300);
    label->setBuddy(lineEdit);
    btnFileSelection = button(dialog, "btnFileSelection", 0, 50);
    cbInternal = diffNamed(new QCheckBox(dialog), "cbInternal");
    cbLines = diffNamed(new QComboBox(dialog), "cbLines");
    cbLines->setEditable(false);
    btnSettings = button(dialog, "btnSettings", 0);
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(lineEdit);
    horizontalLayout->addWidget(btnFileSelection);
    horizontalLayout->addWidget(cbInternal);
    horizontalLayout->addWidget(cbLines);
    // Pushes the settings button to the right edge.
    horizontalLayout->addItem(diffSpacer());
    horizontalLayout->addWidget(btnSettings);
    verticalLayout->addLayout(horizontalLayout);

    tabWidget = diffNamed(new QTabWidget(dialog), "tabWidget");
    // The page has no parent until addTab() takes it over. Its title is left empty there and set
    // by retranslateUi(), which finds the tab through this pointer.
    tab = diffNamed(new QWidget(), "tab");
    horizontalLayout_3 = diffNamed(new QHBoxLayout(tab), "horizontalLayout_3");
    // The tree and table members are passed by reference and assigned inside the helper, so they
    // are valid only after this call.
    splitter = treeAndTable(tab, "splitter", treeWidget, "treeWidget", tableWidget, "tableWidget");
    horizontalLayout_3->addWidget(splitter);
    tabWidget->addTab(tab, QString());

    j1939PGNtab = diffNamed(new QWidget(), "j1939PGNtab");
    verticalLayout_3 = diffNamed(new QVBoxLayout(j1939PGNtab), "verticalLayout_3");
    splitter_2 = treeAndTable(j1939PGNtab, "splitter_2", treePGN, "treePGN", tblPGN, "tblPGN");
    verticalLayout_3->addWidget(splitter_2);
    tabWidget->addTab(j1939PGNtab, QString());

    rawCANtab = diffNamed(new QWidget(), "rawCANtab");
    verticalLayout_4 = diffNamed(new QVBoxLayout(rawCANtab), "verticalLayout_4");
    splitter_3 = treeAndTable(rawCANtab, "splitter_3", treeCANID, "treeCANID", tblCANID, "tblCANID");
    verticalLayout_4->addWidget(splitter_3);
    tabWidget->addTab(rawCANtab, QString());

    tab_2 = diffNamed(new QWidget(), "tab_2");
    verticalLayout_2 = diffNamed(new QVBoxLayout(tab_2), "verticalLayout_2");
    tblGeneralSettings = settingsTable(tab_2, "tblGeneralSettings");
    lblTempStatus = diffNamed(new QLabel(tab_2), "lblTempStatus");
    verticalLayout_2->addWidget(tblGeneralSettings);
    verticalLayout_2->addWidget(lblTempStatus);
    tabWidget->addTab(tab_2, QString());

    j1939settingstab = diffNamed(new QWidget(), "j1939settingstab");
    verticalLayout_5 = diffNamed(new QVBoxLayout(j1939settingstab), "verticalLayout_5");
    tblJ1939Settings = settingsTable(j1939settingstab, "tblJ1939Settings");
    verticalLayout_5->addWidget(tblJ1939Settings);
    tabWidget->addTab(j1939settingstab, QString());
    verticalLayout->addWidget(tabWidget);

    horizontalLayout_2 = diffNamed(new QHBoxLayout(), "horizontalLayout_2");
    btnCompare = button(dialog, "btnCompare", 70);
    btnCompare->setShortcut(QKeySequence::Refresh);
    // Return in the path field compares with the file typed there.
    btnCompare->setDefault(true);
    btnAccept = button(dialog, "btnAccept", 190);
    btnReject = button(dialog, "btnReject", 190);
    btnExpert = button(dialog, "btnExpert", 190);
    pushButton = button(dialog, "pushButton", 70);
    horizontalLayout_2->addWidget(btnCompare);
    // Together with the second spacer this holds the three buttons for accept, reject and expert
    // mode in the middle, with refresh on the left and close on the right.
    horizontalLayout_2->addItem(diffSpacer());
    horizontalLayout_2->addWidget(btnAccept);
    horizontalLayout_2->addWidget(btnReject);
    horizontalLayout_2->addWidget(btnExpert);
    horizontalLayout_2->addItem(diffSpacer());
    horizontalLayout_2->addWidget(pushButton);
    verticalLayout->addLayout(horizontalLayout_2);

    // Has to follow the construction, because it uses nearly all the widgets, the tab positions
    // and the header items.
    retranslateUi(dialog);
    tabWidget->setCurrentIndex(0);
    // Searches the dialog's children by object name, so it must come after all widgets are named
    // and attached. Being last, it also keeps the tab selection above from reaching slots
    // connected here.
    QMetaObject::connectSlotsByName(dialog);
}

// Only replaces texts and creates no widgets, so it can be called again when the language changes.
void ProjectDiffDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(formTr("Project Diff"));
    label->setText(formTr("Project:"));
    lineEdit->setPlaceholderText(formTr("Load project file to compare with ... "));
    btnFileSelection->setText(formTr(".."));
    cbInternal->setText(formTr("internal properties"));
    btnSettings->setText(formTr("Settings"));
    // Tabs are looked up by page instead of by fixed number, so reordering them does not mix up
    // the titles.
    tabWidget->setTabText(tabWidget->indexOf(tab), formTr("CANopen Objects"));
    tabWidget->setTabText(tabWidget->indexOf(j1939PGNtab), formTr("J1939 PGNs"));
    tabWidget->setTabText(tabWidget->indexOf(rawCANtab), formTr("raw CAN-IDs"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), formTr("General Settings"));
    tabWidget->setTabText(tabWidget->indexOf(j1939settingstab), formTr("J1939 Settings"));
    treeWidget->setHeaderLabels({formTr("Indices")});
    treePGN->setHeaderLabels({formTr("PGNs & SPNs")});
    treeCANID->setHeaderLabels({formTr("CAN-IDs & Signals")});
    // These row titles belong to a vertical header that treeAndTable() hides, so they are not seen
    // in the dialog.
    for (QTableWidget* table : {tableWidget, tblPGN, tblCANID}) {
        setTableHeaders(table, 3);
        for (int row = 0; row < table->rowCount(); ++row)
            table->verticalHeaderItem(row)->setText(formTr("Neue Zeile"));
    }
    // Passes 3 although the tables have four columns; the fourth stays without a title.
    for (QTableWidget* table : {tblGeneralSettings, tblJ1939Settings})
        setTableHeaders(table, 3);
    btnCompare->setText(formTr("Refresh"));
    btnAccept->setText(formTr("Accept all Changes"));
    btnReject->setText(formTr("Reject all Changes (Undo Apply)"));
    btnExpert->setText(formTr("Selective Handling (Expert Mode)"));
    pushButton->setText(formTr("Close"));
}
