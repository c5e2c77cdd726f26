/*
 * Builds the widgets of the PGN and SPN editor page in code and lays them out, without connecting
 * signals or loading data. setupUi creates the splitter, has the filter and tree put on its left,
 * then fills a frame on its right with the group's head fields and three tabs. The build methods
 * share the widget pointers kept as members, so each parent has to exist before the method that
 * uses it runs. Visible texts are translated in the context of J1939SignalForm, and the widgets
 * get object names by which they can be found.
 */
#include "j1939/j1939signalformui.h"

#include "framework/brisaltreewidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString signalFormTr(const char* source)
{
    // Uses the form's own context, so these texts share their translations with the tr() calls of
    // J1939SignalForm.
    return QCoreApplication::translate("J1939SignalForm", source);
}

QLabel* formLabel(const char* name, const QString& text, QWidget* parent)
{
    // The parent owns the label, so the caller may drop the pointer once the label is in a layout.
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

void addItems(QComboBox* box, const QStringList& texts)
{
    // The position in the list becomes the item's index, so reordering texts changes what an index
    // means. In cbDirection, Transmit is 0 and Receive is 1.
    for (const QString& text : texts)
        box->addItem(text);
}

} // namespace

void J1939SignalFormUi::setupUi(QWidget* page)
{
    page->resize(946, 672);
    // A layout created with the page as its parent installs itself on the page.
    auto* pageLayout = new QVBoxLayout(page);
    splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("splitter"));

    // Needs the splitter, and comes before the right frame so that the tree pane takes index 0 and
    // the frame index 1.
    buildTree();

    frmPgn = new QFrame(splitter);
    frmPgn->setObjectName(QStringLiteral("frmPgn"));
    frmPgn->setFrameShape(QFrame::StyledPanel);
    frmPgn->setFrameShadow(QFrame::Raised);
    auto* right = new QVBoxLayout(frmPgn);
    lblPGNNumber = formLabel("lblPGNNumber", signalFormTr("<PGN> - "), frmPgn);
    QFont numberFont = lblPGNNumber->font();
    numberFont.setBold(true);
    lblPGNNumber->setFont(numberFont);
    right->addWidget(lblPGNNumber);

    // buildGroupHead parents its widgets to frmPgn, so the frame must exist by now. addLayout
    // takes over the returned grid.
    right->addLayout(buildGroupHead());

    tabWidget = new QTabWidget(frmPgn);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->addTab(buildDefinitionTab(), signalFormTr("Definition"));
    tabWidget->addTab(buildDescriptionTab(), signalFormTr("Description"));
    tabWidget->addTab(buildFdTrailerTab(), signalFormTr("FD Trailer"));
    tabWidget->setCurrentIndex(0);
    // The stretch of 1 gives the tabs the spare height, while the number label and the head fields
    // keep theirs.
    right->addWidget(tabWidget, 1);

    splitter->addWidget(frmPgn);
    // Index 1 is the right frame. The left pane has no stretch of its own, so extra width goes to
    // the right when the page grows.
    splitter->setStretchFactor(1, 2);
    // Starting widths for a page 946 wide. The splitter scales them to the room it really has, so
    // 320 and 620 act as shares of about one third and two thirds.
    splitter->setSizes({320, 620});
    pageLayout->addWidget(splitter);
}

// The filter and the PGN tree on the left of the splitter.
void J1939SignalFormUi::buildTree()
{
    auto* left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("layoutWidget"));
    auto* leftLayout = new QVBoxLayout(left);
    // Without margins the filter and the tree line up with the edges of the pane.
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leFilter = new QLineEdit(left);
    leFilter->setObjectName(QStringLiteral("leFilter"));
    leFilter->setPlaceholderText(signalFormTr("Type here to filter"));
    leFilter->setClearButtonEnabled(true);
    leFilter->setFrame(true);
    // An alpha of 75 out of 255 makes the white background about 29 percent opaque, so the colour
    // behind shows through.
    leFilter->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,75);"));
    leftLayout->addWidget(leFilter);
    treeWidget = new BrisalTreeWidget(left);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    // The tree code keeps text, number, kind and colours in column 0, so one column is enough.
    treeWidget->setColumnCount(1);
    treeWidget->setHeaderLabels({signalFormTr("Definitions")});
    // The tree shows no menu of its own with this policy. It emits customContextMenuRequested, and
    // a menu appears only if a slot opens one.
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(treeWidget);
    splitter->addWidget(left);
}

// Name, safety and direction of the shown group.
QGridLayout* J1939SignalFormUi::buildGroupHead()
{
    // Has no parent until setupUi adds it to the layout of the right frame.
    auto* head = new QGridLayout;
    QLabel* nameLabel = formLabel("label_4", signalFormTr("Name:"), frmPgn);
    edtPgnName = new QLineEdit(frmPgn);
    edtPgnName->setObjectName(QStringLiteral("edtPgnName"));
    nameLabel->setBuddy(edtPgnName);
    head->addWidget(nameLabel, 0, 0);
    // Spans columns 1 to 3, so the name runs across the width used by the fields below it.
    head->addWidget(edtPgnName, 0, 1, 1, 3);
    cbSDM = new QCheckBox(signalFormTr("SDM"), frmPgn);
    cbSDM->setObjectName(QStringLiteral("cbSDM"));
    cbSDM->setToolTip(signalFormTr("Send PG as Safety Data Message (SDM)."));
    head->addWidget(cbSDM, 1, 0);
    lblSafety = formLabel("lblSafety", signalFormTr("Safety Type:"), frmPgn);
    cbSafety = new QComboBox(frmPgn);
    cbSafety->setObjectName(QStringLiteral("cbSafety"));
    addItems(cbSafety, {signalFormTr("(none)"), signalFormTr("SHM1 (deprecated)"), signalFormTr("SHM2 "),
                        signalFormTr("FD FuSa Profile 1")});
    lblSafety->setBuddy(cbSafety);
    head->addWidget(lblSafety, 1, 1);
    head->addWidget(cbSafety, 1, 2);
    QLabel* directionLabel = formLabel("label_5", signalFormTr("Direction:"), frmPgn);
    cbDirection = new QComboBox(frmPgn);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    addItems(cbDirection, {signalFormTr("Transmit"), signalFormTr("Receive")});
    cbDirection->setCurrentIndex(0);
    directionLabel->setBuddy(cbDirection);
    head->addWidget(directionLabel, 2, 0);
    head->addWidget(cbDirection, 2, 1);
    // Only the name field reaches into column 3. The spare width therefore lengthens the name and
    // leaves the combo boxes at their own size.
    head->setColumnStretch(3, 1);
    return head;
}

// The group's settings table, the SPN table and the position line.
QWidget* J1939SignalFormUi::buildDefinitionTab()
{
    // Created without a parent; addTab in setupUi takes it over. The other two tabs work the same
    // way.
    tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto* definition = new QVBoxLayout(tab);
    definition->addWidget(formLabel("label", signalFormTr("PGN Settings"), tab));
    // The row numbers follow the labels below, from Cycle Time at 0 to DP at 5. Code that
    // addresses a row by number depends on this order.
    tableWidget = new QTableWidget(6, 1, tab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({signalFormTr("Values")});
    tableWidget->setVerticalHeaderLabels({signalFormTr("Cycle Time (ms)"), signalFormTr("Inhibit Time (ms)"),
                                          signalFormTr("Priority"), signalFormTr("Multiple Source Address Reception"),
                                          signalFormTr("EDP"), signalFormTr("DP")});
    tableWidget->setAlternatingRowColors(true);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(24);
    // A new table has no items, and item() returns null for an empty cell. The tool tips below
    // need items in rows 1 and 3, so this loop has to come first.
    for (int row = 0; row < 6; ++row)
        tableWidget->setItem(row, 0, new QTableWidgetItem(QStringLiteral("0")));
    tableWidget->item(1, 0)->setToolTip(
        signalFormTr("<html><head/><body><p>The inhibit time prevents a transmission triggered by the application "
                    "when the last transmission is more recent than the inhibit time, so that transmissions cannot "
                    "happen faster than this time.</p></body></html>"));
    tableWidget->item(3, 0)->setToolTip(
        signalFormTr("<html><head/><body><p>For receive PGNs only. 0: the SPN values are overwritten with each "
                    "reception from a different source address. A value greater than 1: the SPN values can be kept "
                    "for several source addresses.</p></body></html>"));
    definition->addWidget(tableWidget);

    lblSPNTableTitle = formLabel("lblSPNTableTitle", signalFormTr("SPN Implementations"), tab);
    definition->addWidget(lblSPNTableTitle);
    // Starts with its eight columns and no rows; no SPN is filled in here.
    tableSPN = new QTableWidget(0, 8, tab);
    tableSPN->setObjectName(QStringLiteral("tableSPN"));
    tableSPN->setHorizontalHeaderLabels({signalFormTr("Pos"), signalFormTr("SPN"), signalFormTr("Datatype"),
                                         signalFormTr("M V"), signalFormTr("Variable"), signalFormTr("Bits"),
                                         signalFormTr("Name"), signalFormTr("Slot/Data Format")});
    // The header item of column 3, "M V", exists only because the labels were set just before.
    // Asked for earlier, it would be null.
    tableSPN->horizontalHeaderItem(3)->setToolTip(
        signalFormTr("This column defines if an SPN will be handled by the J1939 stack and can only be accessed via "
                    "API functions from the application."));
    tableSPN->horizontalHeaderItem(3)->setWhatsThis(
        signalFormTr("This row defines if an SPN will be handled by the J1939 stack and can only be accessed via API "
                    "functions from the application."));
    tableSPN->setContextMenuPolicy(Qt::CustomContextMenu);
    tableSPN->setAlternatingRowColors(true);
    tableSPN->horizontalHeader()->setStretchLastSection(true);
    // Together with row selection, a click anywhere picks one whole SPN row and drops the previous
    // one.
    tableSPN->setSelectionMode(QAbstractItemView::SingleSelection);
    tableSPN->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Takes the spare height of the tab, so a long list of SPNs gets more room than the settings
    // above it.
    definition->addWidget(tableSPN, 1);

    framePos = new QFrame(tab);
    framePos->setObjectName(QStringLiteral("framePos"));
    framePos->setFrameShape(QFrame::StyledPanel);
    framePos->setFrameShadow(QFrame::Raised);
    auto* positions = new QHBoxLayout(framePos);
    cbEditablePositions = new QCheckBox(signalFormTr("Editable Positions"), framePos);
    cbEditablePositions->setObjectName(QStringLiteral("cbEditablePositions"));
    positions->addWidget(cbEditablePositions);
    btnGapWeg = new QPushButton(signalFormTr("Reallign positions and remove gaps"), framePos);
    btnGapWeg->setObjectName(QStringLiteral("btnGapWeg"));
    positions->addWidget(btnGapWeg);
    lblTotalLength = formLabel("lblTotalLength", QString(), framePos);
    // Empty at first. Its stretch fills the rest of the line and keeps the check box and the
    // button on the left.
    positions->addWidget(lblTotalLength, 1);
    definition->addWidget(framePos);
    return tab;
}

QWidget* J1939SignalFormUi::buildDescriptionTab()
{
    tab_2 = new QWidget;
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto* description = new QVBoxLayout(tab_2);
    txtPGNDescription = new QTextEdit(tab_2);
    txtPGNDescription->setObjectName(QStringLiteral("txtPGNDescription"));
    // Pasted text loses its formatting, so the description stays plain text.
    txtPGNDescription->setAcceptRichText(false);
    // The Tab key moves on to the next widget instead of putting a tab character into the text.
    txtPGNDescription->setTabChangesFocus(true);
    description->addWidget(txtPGNDescription);
    return tab_2;
}

QWidget* J1939SignalFormUi::buildFdTrailerTab()
{
    tab_3 = new QWidget;
    tab_3->setObjectName(QStringLiteral("tab_3"));
    auto* fd = new QGridLayout(tab_3);
    QLabel* trailerLabel = formLabel("label_2", signalFormTr("Traifer Format"), tab_3);
    cbFDTrailerFormat = new QComboBox(tab_3);
    cbFDTrailerFormat->setObjectName(QStringLiteral("cbFDTrailerFormat"));
    cbFDTrailerFormat->setMinimumWidth(270);
    // The entries are told apart by position, from 0 for no assurance data to 5 for the combined
    // one. Add new ones at the end to keep the existing indexes.
    addItems(cbFDTrailerFormat, {signalFormTr("SAE J1939 without assurance data"),
                                 signalFormTr("manu. cybersecurity with 32 bit assurance data"),
                                 signalFormTr("manu. cybersecurity with 64 bit assurance data"),
                                 signalFormTr("manu. functional safety with 32 bit assurance data"),
                                 signalFormTr("manu. functional safety with 64 bit assurance data"),
                                 signalFormTr("manu. cybersecurity and func. safety with 32 bit assurance data")});
    trailerLabel->setBuddy(cbFDTrailerFormat);
    QLabel* typeLabel = formLabel("label_3", signalFormTr("Assurance Data Type"), tab_3);
    cbFDADT = new QComboBox(tab_3);
    cbFDADT->setObjectName(QStringLiteral("cbFDADT"));
    // Has its own numbering, from 0 to 3, which does not match the indexes of the trailer format
    // box.
    addItems(cbFDADT, {signalFormTr("no assurance data"), signalFormTr("manu. cybersecurity assurance data"),
                       signalFormTr("manu. functional safety assurance data"),
                       signalFormTr("manu. cybersecurity and functional safety assurance data")});
    typeLabel->setBuddy(cbFDADT);
    QLabel* sizeLabel = formLabel("label_6", signalFormTr("Assurance Data Size"), tab_3);
    spAssuranceDS = new QSpinBox(tab_3);
    spAssuranceDS->setObjectName(QStringLiteral("spAssuranceDS"));
    // A spin box stops at 99 by default, so the range must be set before larger values are loaded.
    // Values outside it are clamped: 300 becomes 254.
    spAssuranceDS->setRange(0, 254);
    sizeLabel->setBuddy(spAssuranceDS);
    fd->addWidget(trailerLabel, 0, 0);
    fd->addWidget(cbFDTrailerFormat, 0, 1);
    fd->addWidget(typeLabel, 1, 0);
    fd->addWidget(cbFDADT, 1, 1);
    fd->addWidget(sizeLabel, 2, 0);
    fd->addWidget(spAssuranceDS, 2, 1);
    // The expanding spacer sits in row 3 below the fields and pushes them to the top of the tab.
    // The layout owns it.
    fd->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    // Column 2 is empty and soaks up the spare width, so the fields do not stretch across the tab.
    fd->setColumnStretch(2, 1);
    return tab_3;
}
