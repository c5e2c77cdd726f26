/*
 * Builds the widget tree of the raw CAN page in code and leaves pointers to the widgets in the
 * form's public members. setupUi makes the outer tab widget and asks one builder for each of its
 * three pages; the CAN-IDs builder in turn calls the builders for the header rows and for the two
 * inner tabs. A tab builder returns a page without a parent, and addTab then gives it to the tab
 * widget, which owns it from there on. No signal is connected and no project data is read here:
 * tables start empty or with fixed default texts. Object names repeat the member names, so a
 * widget can also be found by name.
 */
#include "rawcan/cansignalformui.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Looks texts up in the CANSignalForm context, because the form class is not a QObject and has no
// tr of its own. The context string is part of the lookup key: with another one the existing
// translations no longer match and the source text is shown.
QString tr(const char* source)
{
    return QCoreApplication::translate("CANSignalForm", source);
}

// The parent owns the label, so callers may drop the pointer, as is done for the plain captions.
// The name is read as Latin-1.
QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

// The header list alone decides the number of columns: six labels give six columns. Rows start at
// zero, and the parent owns the table.
QTableWidget* overviewTable(const char* name, const QStringList& headers, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(headers);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The last column takes the width left over by the others, which suits the description text
    // there.
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace

// Expects a page that has no layout yet, since the new layout installs itself on it. The members
// are valid only after this call, and a second call would overwrite them with new widgets.
void CANSignalFormUi::setupUi(QWidget* page)
{
    page->resize(1068, 734);
    page->setWindowTitle(tr("Form"));
    auto* verticalLayout_7 = new QVBoxLayout(page);
    tabMain = new QTabWidget(page);
    tabMain->setObjectName(QStringLiteral("tabMain"));

    // The order of these calls fixes the tab indexes: 0 is Settings, 1 is CAN-IDs and 2 is the
    // overview. The page opens on index 1, so a tab inserted before CAN-IDs means changing that
    // number too.
    tabMain->addTab(buildSettingsTab(), tr("Settings"));
    tabMain->addTab(buildCanIdsTab(), tr("CAN-IDs"));
    tabMain->addTab(buildOverviewTab(), tr("CAN-ID Overview"));
    tabMain->setCurrentIndex(1);
    verticalLayout_7->addWidget(tabMain);
}

// The indication counts.
QWidget* CANSignalFormUi::buildSettingsTab()
{
    tab_3 = new QWidget;
    tab_3->setObjectName(QStringLiteral("tab_3"));
    auto* verticalLayout_6 = new QVBoxLayout(tab_3);
    auto* groupBox = new QGroupBox(tab_3);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* verticalLayout_3 = new QVBoxLayout(groupBox);
    // The size of 4 by 1 has to agree with the four row labels, the counts array and the loop
    // limit below.
    tblCanIDSettings = new QTableWidget(4, 1, groupBox);
    tblCanIDSettings->setObjectName(QStringLiteral("tblCanIDSettings"));
    tblCanIDSettings->setHorizontalHeaderLabels({tr("Number of dynamic Indication functions")});
    tblCanIDSettings->setVerticalHeaderLabels({tr("No of CAN-ID Transmit Indications"),
                                               tr("No of CAN-ID Receive Indications"), tr("No of Change Indications"),
                                               tr("No of CAN state Indications")});
    // One default for each row in label order: one transmit and one receive indication, no change
    // and no CAN state indication. They are texts because the cells hold editable strings.
    const char* const counts[] = {"1", "1", "0", "0"};
    for (int row = 0; row < 4; ++row)
        tblCanIDSettings->setItem(row, 0, new QTableWidgetItem(QLatin1String(counts[row])));
    tblCanIDSettings->setAlternatingRowColors(true);
    tblCanIDSettings->horizontalHeader()->setStretchLastSection(true);
    // Keeps the last row at its normal height instead of letting it fill the table.
    tblCanIDSettings->verticalHeader()->setStretchLastSection(false);
    verticalLayout_3->addWidget(tblCanIDSettings);
    verticalLayout_6->addWidget(groupBox);
    return tab_3;
}

// The CAN-ID tree and the shown CAN-ID.
QWidget* CANSignalFormUi::buildCanIdsTab()
{
    tab_4 = new QWidget;
    tab_4->setObjectName(QStringLiteral("tab_4"));
    auto* verticalLayout_5 = new QVBoxLayout(tab_4);
    splitter = new QSplitter(Qt::Horizontal, tab_4);
    splitter->setObjectName(QStringLiteral("splitter"));
    treeWidget = new QTreeWidget(splitter);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(1);
    treeWidget->setHeaderLabels({tr("Definitions")});
    // A right click only emits customContextMenuRequested; the menu itself has to come from a slot
    // connected to that signal.
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree is already in the splitter through its parent, so this call only moves it to the
    // end. Together with the same call for the frame it settles the order: tree at index 0, frame
    // at index 1.
    splitter->addWidget(treeWidget);

    frmPgn = new QFrame(splitter);
    frmPgn->setObjectName(QStringLiteral("frmPgn"));
    frmPgn->setFrameShape(QFrame::StyledPanel);
    frmPgn->setFrameShadow(QFrame::Raised);
    auto* verticalLayout = new QVBoxLayout(frmPgn);
    // Needs frmPgn to be set, because the header widgets are created as its children.
    buildCanIdHead(verticalLayout);

    tabWidget = new QTabWidget(frmPgn);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->addTab(buildDefinitionTab(), tr("Definition"));
    tabWidget->addTab(buildDescriptionTab(), tr("Description"));
    tabWidget->setCurrentIndex(0);
    // The stretch of 1 gives spare height to the tabs, while the two header rows keep theirs.
    verticalLayout->addWidget(tabWidget, 1);

    splitter->addWidget(frmPgn);
    // Index 1 is the frame, so it takes the extra width when the page grows and the tree does not.
    splitter->setStretchFactor(1, 2);
    // Starting widths for tree and frame. They add up to 1040, a little less than the page width
    // of 1068 set in setupUi; the splitter scales them to the room it really has.
    splitter->setSizes({300, 740});
    verticalLayout_5->addWidget(splitter);
    return tab_4;
}

// Number, name and direction of the shown CAN-ID.
void CANSignalFormUi::buildCanIdHead(QVBoxLayout* verticalLayout)
{
    auto* horizontalLayout = new QHBoxLayout;
    lblCANIDNumber = label("lblCANIDNumber", tr("<CAN-ID> -"), frmPgn);
    // This is a copy of the label's font, so the bold flag has no effect until the copy is set
    // back.
    QFont numberFont = lblCANIDNumber->font();
    numberFont.setBold(true);
    lblCANIDNumber->setFont(numberFont);
    horizontalLayout->addWidget(lblCANIDNumber);
    cbExt = new QCheckBox(tr("ext."), frmPgn);
    cbExt->setObjectName(QStringLiteral("cbExt"));
    // Disabled, so the user can read the state but not change it; code can still set it. The
    // direction box below works the same way.
    cbExt->setEnabled(false);
    horizontalLayout->addWidget(cbExt);
    QLabel* label_4 = label("label_4", tr("- Name:"), frmPgn);
    horizontalLayout->addWidget(label_4);
    edtCANIDName = new QLineEdit(frmPgn);
    edtCANIDName->setObjectName(QStringLiteral("edtCANIDName"));
    label_4->setBuddy(edtCANIDName);
    horizontalLayout->addWidget(edtCANIDName, 1);
    verticalLayout->addLayout(horizontalLayout);
    auto* horizontalLayout_4 = new QHBoxLayout;
    QLabel* label_5 = label("label_5", tr("Direction:"), frmPgn);
    horizontalLayout_4->addWidget(label_5);
    cbDirection = new QComboBox(frmPgn);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    // The item order gives the indexes: 0 is Transmit, 1 is Receive.
    cbDirection->addItems({tr("Transmit"), tr("Receive")});
    cbDirection->setCurrentIndex(0);
    cbDirection->setEnabled(false);
    label_5->setBuddy(cbDirection);
    horizontalLayout_4->addWidget(cbDirection);
    horizontalLayout_4->addStretch(1);
    verticalLayout->addLayout(horizontalLayout_4);
}

// Stacks a height-limited settings table, a separator line and the data element table. Only the
// last has a stretch factor, so it gets the spare height.
QWidget* CANSignalFormUi::buildDefinitionTab()
{
    tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto* verticalLayout_2 = new QVBoxLayout(tab);
    verticalLayout_2->addWidget(label("label", tr(" Settings"), tab));
    tableWidget = new QTableWidget(2, 1, tab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({tr("Values")});
    tableWidget->setVerticalHeaderLabels({tr("Cycle Time (ms)"), tr("Inhibit Time (ms)")});
    // Creates both cells up front, so item(0, 0) and item(1, 0) are not null from the start. Row 0
    // is the cycle time, row 1 the inhibit time.
    tableWidget->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    tableWidget->setItem(1, 0, new QTableWidgetItem(QStringLiteral("0")));
    tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Two rows of 24 pixels need 48, which leaves 47 for the header and the frame. A third row
    // would need a larger limit.
    tableWidget->setMaximumHeight(95);
    tableWidget->verticalHeader()->setDefaultSectionSize(24);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    verticalLayout_2->addWidget(tableWidget);
    auto* line = new QFrame(tab);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout_2->addWidget(line);
    lblSPNTableTitle = label("lblSPNTableTitle", tr("Signal Implementations"), tab);
    verticalLayout_2->addWidget(lblSPNTableTitle);
    tableDataElement = new QTableWidget(0, 6, tab);
    tableDataElement->setObjectName(QStringLiteral("tableDataElement"));
    tableDataElement->setHorizontalHeaderLabels({tr("Position"), tr("Name"), tr("Datatype"), tr("M V"),
                                                 tr("Variable Name"), tr("Defaultvalue")});
    // The header item exists only because the labels were set just before; without them this would
    // be null. Column 3 is "M V", so the index must follow if columns are moved.
    QTableWidgetItem* managed = tableDataElement->horizontalHeaderItem(3);
    managed->setToolTip(tr("This column defines if an SPN will be handled by the CAN stack and can only be accessed "
                           "via API functions from the application."));
    managed->setWhatsThis(tr("This row defines if an SPN will be handled by the CAN stack and can only be accessed "
                             "via API functions from the application."));
    tableDataElement->setContextMenuPolicy(Qt::CustomContextMenu);
    tableDataElement->setAlternatingRowColors(true);
    tableDataElement->horizontalHeader()->setStretchLastSection(true);
    // The column header starts hidden, so the labels and the tool tip above show only once it is
    // made visible.
    tableDataElement->horizontalHeader()->setVisible(false);
    tableDataElement->verticalHeader()->setVisible(false);
    tableDataElement->setSelectionMode(QAbstractItemView::SingleSelection);
    tableDataElement->setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalLayout_2->addWidget(tableDataElement, 1);
    lblTotalLength = label("lblTotalLength", QString(), tab);
    verticalLayout_2->addWidget(lblTotalLength);
    return tab;
}

QWidget* CANSignalFormUi::buildDescriptionTab()
{
    tab_2 = new QWidget;
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto* horizontalLayout_3 = new QHBoxLayout(tab_2);
    txtCANIDDescription = new QTextEdit(tab_2);
    txtCANIDDescription->setObjectName(QStringLiteral("txtCANIDDescription"));
    // Pasted text loses its formatting, so the description stays plain text.
    txtCANIDDescription->setAcceptRichText(false);
    // The Tab key moves on to the next widget instead of inserting a tab character.
    txtCANIDDescription->setTabChangesFocus(true);
    horizontalLayout_3->addWidget(txtCANIDDescription);
    return tab_2;
}

// Both tables use the same column order and differ only in the label of column 3, so a column
// index means the same in either one.
QWidget* CANSignalFormUi::buildOverviewTab()
{
    tab_overview = new QWidget;
    tab_overview->setObjectName(QStringLiteral("tab_overview"));
    auto* verticalLayout_overview = new QVBoxLayout(tab_overview);
    gbTx = new QGroupBox(tr("Transmit Messages"), tab_overview);
    gbTx->setObjectName(QStringLiteral("gbTx"));
    auto* verticalLayout_tx = new QVBoxLayout(gbTx);
    tableOverviewTx = overviewTable("tableOverviewTx",
                                    {tr("CAN-ID"), tr("Format"), tr("Name"), tr("Cycle Time (ms)"),
                                     tr("Inhibit Time (ms)"), tr("Description")},
                                    gbTx);
    verticalLayout_tx->addWidget(tableOverviewTx);
    verticalLayout_overview->addWidget(gbTx);
    gbRx = new QGroupBox(tr("Receive Messages"), tab_overview);
    gbRx->setObjectName(QStringLiteral("gbRx"));
    auto* verticalLayout_rx = new QVBoxLayout(gbRx);
    tableOverviewRx = overviewTable("tableOverviewRx",
                                    {tr("CAN-ID"), tr("Format"), tr("Name"), tr("Exp. Cycle Time (ms)"),
                                     tr("Inhibit Time (ms)"), tr("Description")},
                                    gbRx);
    verticalLayout_rx->addWidget(tableOverviewRx);
    verticalLayout_overview->addWidget(gbRx);
    return tab_overview;
}
