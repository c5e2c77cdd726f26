/*
 * Shows one object of the dictionary on several tabs and writes the user's changes back to the
 * project database. setObject() stores the line, the index and the databases, loadData() fills the
 * tabs and keeps the record read as mIndexData, and saveData() compares the widgets with that
 * record to decide whether the object has to be written. The table of sub-objects has two forms,
 * switched by mTableEditing: readable text, or raw values that saveData() can parse back.
 * setObject() has to come first, since loading and saving return false without a database.
 */
#include "objectdictionary/indexform.h"

#include "cohelper.h"
#include "framework/focuschain.h"
#include "helper.h"
#include "masks/baseobjectmask.h"
#include "masks/objectclassfactory.h"
#include "objectdictionary/metadataform.h"
#include "projectoptions.h"
#include "toolsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Text colours of the sub-object table, picked by the number of value changes counted in a column,
// modulo 6: no change is black, one is dark green, and after six it is black again.
const Qt::GlobalColor kPalette[] = {Qt::black, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::darkRed,
                                    Qt::darkMagenta};
// Widths of columns 0 to 8. The tenth column stretches over the rest and has none, so the loop in
// fillOverview() stops at 9.
const int kColumnWidths[] = {30, 170, 90, 80, 70, 110, 130, 80, 80};

QTableWidget* attributeTable(QWidget* parent, const QString& name, const QString& header, const QStringList& rows)
{
    auto* table = new QTableWidget(rows.size(), 1, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({header});
    table->setVerticalHeaderLabels(rows);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    // Tab moves on to the next editor; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    // Each cell gets an item at once, because loadData() and saveData() use item(row, 0) without a
    // null check.
    for (int row = 0; row < rows.size(); ++row)
        table->setItem(row, 0, new QTableWidgetItem);
    return table;
}

}  // namespace

IndexForm::IndexForm(QWidget* parent) : BaseTreeForm(parent)
{
    setObjectName(QStringLiteral("IndexForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1011, 867);
    auto* layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(tabWidget);

    // The order of these calls fixes the tab positions: attributes 0, description 1, overview 2.
    // The constructor and loadData() select tabs by these numbers, and the mask and metadata tabs
    // are appended behind them.
    buildAttributesTab();
    buildDescriptionTab();
    buildOverviewTab();

    for (QTableWidget* table : {tblAttributes_2, tableWidget})
        fitTableHeight(table);
    btnReset->setEnabled(false);
    tblOverview->setContextMenuPolicy(Qt::CustomContextMenu);
    mCopyAction = new QAction(QStringLiteral("Copy values from 1st row to other rows"), this);
    connect(mCopyAction, &QAction::triggered, this, &IndexForm::copyValuesInOverview);
    // Connects the on_<object name>_<signal> slots, so it has to run after the tabs are built and
    // their widgets named. Changing an object name silently cuts its slot off. The copy action has
    // no name and is connected by hand above.
    QMetaObject::connectSlotsByName(this);
    tabWidget->setCurrentIndex(2);
}

void IndexForm::buildAttributesTab()
{
    auto* attributes = new QWidget;
    attributes->setObjectName(QStringLiteral("tab_5"));
    auto* attributesLayout = new QVBoxLayout(attributes);
    tblAttributes_2 = attributeTable(attributes, QStringLiteral("tblAttributes_2"), tr("Value"),
                                     {tr("Name"), tr("Object Type"), tr("Data Type")});
    tblAttributes_2->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tblAttributes_2->horizontalHeader()->setMinimumSectionSize(45);
    tblAttributes_2->verticalHeader()->setMinimumSectionSize(21);
    attributesLayout->addWidget(tblAttributes_2);
    tableWidget = attributeTable(attributes, QStringLiteral("tableWidget"), tr("Values"),
                                 {tr("ObjectClass"), tr("FWSupport"), tr("Category")});
    attributesLayout->addWidget(tableWidget);
    // The number behind each entry is the category itself: loadData() looks it up with findData()
    // and saveData() casts it back, so neither depends on the translated text or on the order of
    // the entries.
    mCategoryCombo = new QComboBox(this);
    mCategoryCombo->addItem(tr("Mandatory"), 0);
    mCategoryCombo->addItem(tr("Optional"), 1);
    mCategoryCombo->addItem(tr("Conditional"), 2);
    tableWidget->setCellWidget(2, 0, mCategoryCombo);
    attributesLayout->addStretch();
    auto* addRow = new QHBoxLayout;
    btnAddSubIndex = new QPushButton(tr("Add SubIndex"), attributes);
    btnAddSubIndex->setObjectName(QStringLiteral("btnAddSubIndex"));
    btnAddSubIndex->setMaximumWidth(108);
    addRow->addWidget(btnAddSubIndex);
    addRow->addStretch();
    attributesLayout->addLayout(addRow);
    auto* resetRow = new QHBoxLayout;
    btnResetChanges_2 = new QPushButton(tr("Reset Changes"), attributes);
    btnResetChanges_2->setObjectName(QStringLiteral("btnResetChanges_2"));
    btnResetDefaults_2 = new QPushButton(tr("Reset Defaults"), attributes);
    btnResetDefaults_2->setObjectName(QStringLiteral("btnResetDefaults_2"));
    btnResetDefaults_2->setEnabled(false);
    resetRow->addWidget(btnResetChanges_2);
    resetRow->addStretch();
    resetRow->addWidget(btnResetDefaults_2);
    attributesLayout->addLayout(resetRow);
    tabWidget->addTab(attributes, tr("Attributes"));
}

void IndexForm::buildDescriptionTab()
{
    auto* description = new QWidget;
    description->setObjectName(QStringLiteral("tab"));
    auto* descriptionLayout = new QVBoxLayout(description);
    textEdit = new QTextEdit(description);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Tab moves on; it types no tab into the description.
    textEdit->setTabChangesFocus(true);
    textEdit->setFrameShape(QFrame::StyledPanel);
    textEdit->setFrameShadow(QFrame::Sunken);
    descriptionLayout->addWidget(textEdit);
    tabWidget->addTab(description, tr("Description"));
}

void IndexForm::buildOverviewTab()
{
    auto* overview = new QWidget;
    overview->setObjectName(QStringLiteral("tabAct"));
    auto* overviewLayout = new QVBoxLayout(overview);
    cbFocusOverview = new QCheckBox(tr("Focus Overview Tab"), overview);
    cbFocusOverview->setObjectName(QStringLiteral("cbFocusOverview"));
    overviewLayout->addWidget(cbFocusOverview);
    // The 75 rows last only until fillOverview() rebuilds the table. The ten columns stay, and
    // saveData() reads them by position, so a column moved here has to move there and in
    // fillOverview() too.
    tblOverview = new QTableWidget(75, 10, overview);
    tblOverview->setObjectName(QStringLiteral("tblOverview"));
    tblOverview->setHorizontalHeaderLabels({tr("Sub"), tr("Name"), tr("DataType"), tr("Default"), tr("Access"),
                                            tr("PDO"), tr("Impl."), tr("Has Default"), tr("Default in EDS"),
                                            tr("Variable")});
    // A selection grows as one block instead of scattered cells, which suits
    // copyValuesInOverview(), as it works on the first range only.
    tblOverview->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tblOverview->setAlternatingRowColors(true);
    tblOverview->horizontalHeader()->setStretchLastSection(true);
    tblOverview->setTabKeyNavigation(false);
    overviewLayout->addWidget(tblOverview);
    auto* line = new QFrame(overview);
    line->setFrameShape(QFrame::HLine);
    overviewLayout->addWidget(line);
    auto* changesRow = new QHBoxLayout;
    lblChanges = new QLabel(overview);
    lblChanges->setObjectName(QStringLiteral("lblChanges"));
    changesRow->addWidget(lblChanges);
    changesRow->addStretch();
    btnExpertEditing = new QPushButton(tr("Enable Expert In-Table Editing"), overview);
    btnExpertEditing->setObjectName(QStringLiteral("btnExpertEditing"));
    btnExpertEditing->setToolTip(tr("Enable the expert editing mode. "));
    btnReset = new QPushButton(tr("Reset Changes"), overview);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setToolTip(tr("Reset current changes"));
    changesRow->addWidget(btnExpertEditing);
    changesRow->addWidget(btnReset);
    overviewLayout->addLayout(changesRow);
    tabWidget->addTab(overview, tr("Overview"));
}

IndexForm::~IndexForm() = default;

QComboBox* IndexForm::dataTypeCombo() const { return mDataTypeCombo; }
QComboBox* IndexForm::categoryCombo() const { return mCategoryCombo; }

// Only remembers what to show; loadData() has to follow to fill the widgets. A null database is
// refused before any member changes, so the former object stays set. The reference database may be
// null, in which case new sub-indices are copied from their predecessor.
bool IndexForm::setObject(quint8 line, quint16 index, ObjectDataBase* database, bool expert,
                          ObjectDataBase* referenceDatabase)
{
    if (!database)
        return false;
    mDatabase = database;
    mExpertFlag = expert;
    mIndex = index;
    mLine = line;
    if (mMetaDataForm)
        mMetaDataForm->setDatabase(database);
    mReferenceDatabase = referenceDatabase;
    return true;
}

QString IndexForm::currentTabText() const
{
    return tabWidget->tabText(tabWidget->currentIndex());
}

// Finds the tab by its displayed text, the same text currentTabText() returns; a text that no tab
// carries changes nothing. While mMaskFocused is set the call does nothing, so the tab chosen by
// loadData() stays in front.
void IndexForm::selectTab(QString text)
{
    if (mMaskFocused)
        return;
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->tabText(i) == text) {
            tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

bool IndexForm::loadData()
{
    if (!mDatabase)
        return false;
    // Setting the name cell below would emit itemChanged, and on_tblAttributes_2_itemChanged()
    // would then call saveData() while the widgets are only half filled.
    const QSignalBlocker blocker(tblAttributes_2);
    // The low 16 bits of the device type in 0x1000 are the device profile: 0x00020192 gives
    // 0x0192, which is profile 402. An empty or unreadable value counts as 0.
    const quint32 deviceType = mDatabase->getSubIndexValue(mLine, 0x1000, 0).trimmed().toUInt(nullptr, 0);
    const quint16 profile = quint16(deviceType & 0xFFFF);
    // The mask is created once and reused by later loads. Object 0x1000 gets none in a CAN FD
    // project, and an object for which the factory returns null is shown without a mask tab.
    if (!mMask) {
        const bool canFd = ProjectOptions::readCanFd(mDatabase);
        if (!(canFd && mIndex == 0x1000))
            mMask = ObjectClassFactory::createMask(mIndex, profile, this);
    }
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(QStringLiteral("General"));
    const bool focusOverview = settings.value(QStringLiteral("focusoverview"), 0).toInt() == 1;
    if (mMask) {
        mMask->setLine(mLine);
        mMask->setDatabase(mDatabase);
        mMask->loadData();
        // A reload finds the mask already among the tabs and must not add it a second time.
        if (tabWidget->indexOf(mMask) < 0)
            tabWidget->addTab(mMask, tr("Mask"));
        // The last matching choice wins: the attributes, then the mask if focusmask is 1, then the
        // overview if focusoverview is 1. With both settings on the overview is in front, yet
        // mMaskFocused still turns selectTab() off.
        tabWidget->setCurrentIndex(0);
        mMaskFocused = settings.value(QStringLiteral("focusmask"), 0).toInt() == 1;
        if (mMaskFocused)
            tabWidget->setCurrentWidget(mMask);
        if (focusOverview) {
            tabWidget->setCurrentIndex(2);
            cbFocusOverview->setChecked(true);
        }
    } else if (focusOverview) {
        tabWidget->setCurrentIndex(2);
        cbFocusOverview->setChecked(true);
    } else {
        tabWidget->setCurrentIndex(0);
    }
    settings.endGroup();

    ObjectDataBase::INDEX_DATA_T object;
    mDatabase->getIndexData(mLine, mIndex, object);
    // The record as loaded is what saveData() compares with, and it supplies the fields that have
    // no widget. fillOverview() also reads the object type from it, so it has to be set before
    // that call.
    mIndexData = object;

    // Each load builds a new combo box. setCellWidget() below hands it to the table, which deletes
    // the one it replaces, so a pointer to the old box must not be kept across a load.
    auto* combo = new QComboBox;
    fillDataTypeCombo(combo);
    selectOrKeepComboItem(combo, int(object.datatype), COHelper::index2DataTypeString(object.datatype));
    mDataTypeCombo = combo;
    tblAttributes_2->item(0, 0)->setText(object.name);
    tblAttributes_2->item(1, 0)->setText(COHelper::objectCode2String(object.objecttype));
    // The object type can be read but not edited. saveData() still converts this text back to a
    // code, so it has to stay in a form that string2objectCode() understands.
    tblAttributes_2->item(1, 0)->setFlags(Qt::NoItemFlags);
    textEdit->setPlainText(object.description);
    mLoadedDataType = object.datatype;
    // Below 0x2000, in the communication area, the data type is shown but cannot be changed by
    // hand.
    if (mIndex < 0x2000)
        combo->setEnabled(false);
    tblAttributes_2->setCellWidget(2, 0, combo);

    // A variable holds its value in sub-index 0 and takes no further ones; an object edited
    // through a mask is not extended by this button either.
    btnAddSubIndex->setEnabled(object.objecttype != CANopen::Variable && !mMask);
    // Outside expert mode this disables the form with all its child widgets, the tabs included.
    setEnabled(mExpertFlag);

    tableWidget->item(0, 0)->setText(object.device_class);
    tableWidget->item(1, 0)->setText(tr("%1").arg(int(object.fwsupported)));
    // findData() gives -1 for a category that is not in the list. The box then shows no selection,
    // and saveData() leaves the stored category as it is.
    const int category = mCategoryCombo->findData(int(quint8(object.category)));
    mCategoryCombo->setCurrentIndex(category);

    // The tab is added on the first load with metadata enabled; the search keeps a reload from
    // adding another.
    if (mMetaDataEnabled && !tabWidget->findChild<MetaDataForm*>()) {
        mMetaDataForm = new MetaDataForm(this);
        mMetaDataForm->setDatabase(mDatabase);
        tabWidget->addTab(mMetaDataForm, tr("Meta data"));
    }
    fillOverview();
    // A table just filled counts as unmodified, so saveData() leaves its rows alone until a cell
    // changes.
    mTableModified = false;
    lblChanges->clear();
    if (mMetaDataForm)
        mMetaDataForm->setMetaData(object.metadata);
    FocusChain::followTable(tblAttributes_2);
    return true;
}

void IndexForm::refreshOverview()
{
    // The modified flag matters only during in-table editing; the readable form holds nothing
    // typed and can be rebuilt at any time.
    if (mDatabase && !(mTableEditing && mTableModified))
        fillOverview();
}

// Builds one row per sub-index and colours six of the columns so that runs of equal values stand
// out: the colour moves on wherever a value differs from the row above. Row 0 is left out of the
// comparison. With data types 5, 7, 7, 4 in rows 0 to 3, the first three are black and the last is
// dark green.
void IndexForm::fillOverview()
{
    tblOverview->setRowCount(0);
    for (int column = 0; column < 9; ++column)
        tblOverview->setColumnWidth(column, kColumnWidths[column]);
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, mIndex, 0);
    // Pairs with clearLineSubCache() after the loop; an exit added in between has to clear the
    // cache as well.
    mDatabase->cacheAllSubs(mLine, mIndex);
    const Qt::ItemFlags plain = Qt::ItemIsEnabled;
    const Qt::ItemFlags editable = Qt::ItemIsEnabled | Qt::ItemIsEditable;
    const Qt::ItemFlags selectable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    int counters[6] = {0, 0, 0, 0, 0, 0};
    QStringList previous;
    // Setting the items would otherwise reach on_tblOverview_cellChanged() and mark the table
    // modified. refreshOverview() does not reset that flag, so later refreshes would be held back.
    const QSignalBlocker blocker(tblOverview);
    for (int row = 0; row < subs.size(); ++row) {
        const quint8 sub = subs.at(row);
        tblOverview->insertRow(row);
        ObjectDataBase::SUBINDEX_DATA_T data;
        mDatabase->getSubIndexData(mLine, mIndex, sub, data);
        const QStringList counted = {QString::number(data.datatype), data.accesstype,
                                     QString::number(data.pdomapping.toUInt()), QString::number(data.implementation),
                                     QString::number(int(data.defaultineds)), QString::number(data.writedefaulttoeds)};
        // Row 1 is the first one remembered, so row 2 is the first that has something to be
        // compared with.
        if (row >= 2) {
            for (int i = 0; i < 6; ++i) {
                if (counted.at(i) != previous.at(i))
                    ++counters[i];
            }
        }
        if (row >= 1)
            previous = counted;

        // In-table editing shows the values as stored, for two reasons: saveData() parses the
        // numbers with toUInt(), and a name with its variables already substituted would be
        // written back in place of the original text.
        const QString texts[10] = {
            QString::number(sub),
            mTableEditing ? data.name : Helper::substituteVariables(data.name, mIndex, sub, 0),
            mTableEditing ? QString::number(data.datatype) : COHelper::index2DataTypeString(data.datatype),
            data.defaultvalue,
            data.accesstype,
            mTableEditing ? QString::number(data.pdomapping.toUInt()) : COHelper::pdoMapping2String(data.pdomapping),
            mTableEditing ? QString::number(data.implementation) : COHelper::implementation2String(data.implementation),
            QString::number(int(data.defaultineds)),
            QString::number(data.writedefaulttoeds),
            mTableEditing ? data.varname : Helper::substituteVariables(data.varname, mIndex, sub, mLine),
        };
        // Table columns of the entries in counted, in the same order: counted[1], the access type,
        // belongs to column 4. Both lists have to change together.
        const int countedColumns[6] = {2, 4, 5, 6, 7, 8};
        for (int column = 0; column < 10; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            Qt::ItemFlags flags = plain;
            // The sub-index in column 0 cannot be edited, because saveData() uses it to find the
            // record a row belongs to. Without in-table editing no cell can be edited.
            if (mTableEditing)
                flags = column == 0 ? plain : (column == 1 || column == 9) ? editable : selectable;
            item->setFlags(flags);
            for (int i = 0; i < 6; ++i) {
                if (countedColumns[i] == column)
                    item->setForeground(QColor(kPalette[counters[i] % 6]));
            }
            if (mTableEditing && column == 2)
                item->setToolTip(QStringLiteral("2 .. INTEGER8\n5 .. UNSIGNED8\n7 .. UNSIGNED32\n(object index of datatype)\n"));
            if (mTableEditing && column == 5)
                item->setToolTip(QStringLiteral("0 .. no\n1 .. optional\n2 .. optional, TPDO\n3 .. optional, RPDO\n"));
            if (mTableEditing && column == 6)
                item->setToolTip(QStringLiteral("0 .. Managed Variable\n1 .. Managed Const\n2 .. Application Variable\n3 .. Virtual Object\n"));
            if (row == 0 && mIndexData.objecttype != CANopen::Variable)
                item->setBackground(QColor(240, 255, 255));
            tblOverview->setItem(row, column, item);
        }
    }
    mDatabase->clearLineSubCache(mLine);
}

// Saves in stages: the rows edited in the table, the mask, the object's own record, and last the
// sub-indices that have to follow a new name or data type. It returns true when the record is
// unchanged and false when there is no database or a checked write fails.
bool IndexForm::saveData()
{
    if (!mDatabase)
        return false;
    // Only the raw form may be parsed. In the readable form the data type cell holds a text such
    // as "UNSIGNED8", which toUInt() turns into 0.
    if (mTableEditing && mTableModified) {
        for (int row = tblOverview->rowCount() - 1; row >= 0; --row) {
            const auto text = [this, row](int column) {
                const QTableWidgetItem* item = tblOverview->item(row, column);
                return item ? item->text() : QString();
            };
            const quint8 sub = quint8(text(0).toUInt());
            // The stored record is read first, so fields without a column, such as the limits,
            // survive the save. A row whose sub-index cannot be read is skipped rather than
            // created again.
            ObjectDataBase::SUBINDEX_DATA_T data;
            if (!mDatabase->getSubIndexData(mLine, mIndex, sub, data))
                continue;
            data.name = text(1);
            data.datatype = quint16(text(2).toUInt());
            data.defaultvalue = text(3);
            data.accesstype = text(4);
            bool mappingOk = false;
            const uint mapping = text(5).toUInt(&mappingOk);
            // A number that names no mapping type keeps the stored one.
            if (mappingOk && mapping <= 4 && mapping != data.pdomapping.toUInt())
                data.pdomapping.setValue(PDOMapping::PDOMappingType(mapping));
            data.implementation = quint8(text(6).toUInt());
            // Any number other than 0 counts as true; an empty cell counts as false.
            data.defaultineds = text(7).toUInt() != 0;
            data.writedefaulttoeds = quint8(text(8).toUInt());
            data.varname = text(9);
            mDatabase->addSubIndex(mLine, mIndex, sub, data);
        }
    }

    // Starts from the loaded record, so that fields without a widget are written back unchanged.
    ObjectDataBase::INDEX_DATA_T record = mIndexData;
    record.name = tblAttributes_2->item(0, 0)->text();
    record.description = textEdit->toPlainText();
    record.objecttype = COHelper::string2objectCode(tblAttributes_2->item(1, 0)->text());
    if (mDataTypeCombo)
        record.datatype = quint16(mDataTypeCombo->currentData().toUInt());
    record.device_class = tableWidget->item(0, 0)->text();
    record.fwsupported = tableWidget->item(1, 0)->text().toInt() != 0;
    // Without a selection, as for a category missing from the list, the loaded category is kept.
    if (mCategoryCombo && mCategoryCombo->currentIndex() >= 0)
        record.category = CANopen::ObjectCategory(mCategoryCombo->currentData().toInt());
    record.metadata = mMetaDataForm ? mMetaDataForm->getMetaData() : mIndexData.metadata;
    // The mask stores its own data and has to do so before the comparison below, which returns
    // early when the object's record is unchanged.
    if (mMask)
        mMask->saveData();

    if (record.category == mIndexData.category && record.datatype == mIndexData.datatype
        && record.objecttype == mIndexData.objecttype && record.name == mIndexData.name
        && record.description == mIndexData.description && record.device_class == mIndexData.device_class
        && record.fwsupported == mIndexData.fwsupported && record.metadata == mIndexData.metadata)
        return true;

    const bool typeChanged = record.datatype != mLoadedDataType;
    if (typeChanged) {
        // A PDO mapping entry carries the length in bits of the object it maps, so changing from
        // UNSIGNED8 to UNSIGNED32 has to turn 8 into 32 there. An array is checked from sub-index
        // 1 and a variable at 0; for any other object type the list stays empty.
        QList<quint8> mapped;
        if (record.objecttype == CANopen::Array)
            mapped = mDatabase->getSubIndices(mLine, mIndex, 1);
        else if (record.objecttype == CANopen::Variable)
            mapped = {0};
        for (quint8 sub : mapped) {
            if (mDatabase->isPDOMapped(mLine, mIndex, sub))
                updateMappingLength(mIndex, sub, COHelper::getDataLengthBits(record.datatype));
        }
    }
    if (!mDatabase->addIndex(mLine, mIndex, record))
        return false;
    // A variable keeps its value in sub-index 0, so name and data type are repeated there. The
    // limits are replaced only with a new type, which leaves limits set by the user alone when
    // just the name changes.
    if (record.objecttype == CANopen::Variable) {
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        if (mDatabase->getSubIndexData(mLine, mIndex, 0, sub0)) {
            sub0.name = record.name;
            sub0.datatype = record.datatype;
            if (typeChanged)
                COHelper::getDefaultLimits(record.datatype, sub0.lowlimit, sub0.uplimit);
            sub0.changedbyuser = true;
            if (!mDatabase->addSubIndex(mLine, mIndex, 0, sub0))
                return false;
        }
    } else if (record.objecttype == CANopen::Array && typeChanged) {
        // The elements of an array share the type of the object and get the default limits of the
        // new type. Sub-index 0 holds the highest sub-index, not an element, and keeps its own
        // type.
        for (quint8 sub : mDatabase->getSubIndices(mLine, mIndex, 1)) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            if (!mDatabase->getSubIndexData(mLine, mIndex, sub, data))
                continue;
            data.datatype = record.datatype;
            COHelper::getDefaultLimits(record.datatype, data.lowlimit, data.uplimit);
            data.changedbyuser = true;
            mDatabase->addSubIndex(mLine, mIndex, sub, data);
        }
    }
    return true;
}

// Appends a sub-index behind the last one, taken from the reference database if it is defined
// there, otherwise modelled on the predecessor, and then brings sub-index 0 up to date.
void IndexForm::on_btnAddSubIndex_clicked()
{
    if (!mDatabase)
        return;
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, mIndex, 0);
    // 254 is the last sub-index added here; 255 is never created.
    if (!subs.isEmpty() && subs.last() >= 254)
        return;
    // Gaps are not filled: 0, 1, 5 gives 6. This relies on the list being in ascending order.
    const quint8 next = subs.isEmpty() ? 0 : quint8(subs.last() + 1);
    ObjectDataBase::SUBINDEX_DATA_T profile;
    if (mIndex < 0x2000 && mReferenceDatabase && mReferenceDatabase->existsSubIndex(255, mIndex, next)
        && mReferenceDatabase->getSubIndexData(255, mIndex, next, profile)) {
        mDatabase->addSubIndex(mLine, mIndex, next, profile);
    } else {
        ObjectDataBase::INDEX_DATA_T object;
        mDatabase->getIndexData(mLine, mIndex, object);
        ObjectDataBase::SUBINDEX_DATA_T copy;
        mDatabase->getSubIndexData(mLine, mIndex, quint8(next - 1), copy);
        // Needed above all for the first element: its predecessor is sub-index 0, whose type is
        // that of the count and not of the elements.
        if (object.objecttype == CANopen::Array)
            copy.datatype = object.datatype;
        // Matches the last run of digits, since the lookahead rejects a run with another digit
        // after it. "Axis 2 limit 9" becomes "Axis 2 limit 10". Leading zeros are lost, so "Entry
        // 007" becomes "Entry 8", and a name without digits is copied as it is.
        static const QRegularExpression lastNumber(QStringLiteral("(\\d+)(?!.*\\d)"));
        const QRegularExpressionMatch match = lastNumber.match(copy.name);
        if (match.hasMatch())
            copy.name.replace(match.capturedStart(1), match.capturedLength(1),
                              QString::number(match.captured(1).toULongLong() + 1));
        mDatabase->addSubIndex(mLine, mIndex, next, copy);
    }
    // In the PDO mapping objects sub-index 0 is the number of mapped objects in use, not the
    // highest sub-index, so adding an entry leaves it alone.
    const bool mapping = (mIndex >= 0x1600 && mIndex <= 0x17FF) || (mIndex >= 0x1A00 && mIndex <= 0x1BFF);
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    if (!mapping && mDatabase->getSubIndexData(mLine, mIndex, 0, sub0)) {
        // Read again after the addition, so that sub-index 0 names the highest sub-index really
        // stored: with 0 to 3 present it becomes "3".
        const QList<quint8> now = mDatabase->getSubIndices(mLine, mIndex, 0);
        if (!now.isEmpty()) {
            sub0.defaultvalue = QString::number(now.last());
            mDatabase->addSubIndex(mLine, mIndex, 0, sub0);
        }
    }
}

void IndexForm::on_btnResetChanges_2_clicked()
{
    // Edits not saved yet are overwritten. A changed name was already stored by
    // on_tblAttributes_2_itemChanged() and stays.
    loadData();
}

void IndexForm::on_btnExpertEditing_clicked()
{
    // Has to be set before loadData(), because fillOverview() chooses raw or readable cells by it.
    mTableEditing = true;
    loadData();
    mTableModified = false;
    lblChanges->clear();
    btnReset->setEnabled(true);
}

void IndexForm::on_btnReset_clicked()
{
    // Cleared before loading so that the readable form comes back. Nothing is saved on the way, so
    // edits still waiting in the table are dropped.
    mTableEditing = false;
    loadData();
    mTableModified = false;
    lblChanges->clear();
    btnReset->setEnabled(false);
}

void IndexForm::on_cbFocusOverview_clicked(bool checked)
{
    ToolSettings::settings().setValue(QStringLiteral("General/focusoverview"), checked ? 1 : 0);
}

// Reached by typed edits and by copyValuesInOverview(). The flag makes saveData() write the rows
// and keeps refreshOverview() from replacing them.
void IndexForm::on_tblOverview_cellChanged(int, int)
{
    mTableModified = true;
    lblChanges->setText(QStringLiteral("modified"));
}

void IndexForm::on_tblOverview_customContextMenuRequested(QPoint pos)
{
    const QList<QTableWidgetSelectionRange> ranges = tblOverview->selectedRanges();
    // The first selected row is the source, so copying needs at least one more row below it.
    if (ranges.isEmpty() || ranges.first().rowCount() < 2)
        return;
    QMenu menu(this);
    menu.addAction(mCopyAction);
    // The position comes in viewport coordinates; mapping it from the table itself would shift the
    // menu by the size of the headers.
    menu.exec(tblOverview->viewport()->mapToGlobal(pos));
}

// Copies downwards within each selected column: with rows 2 to 5 selected and "rw" in row 2, rows
// 3 to 5 become "rw". Each setText() marks the table modified, and the project changes only with
// the next saveData().
void IndexForm::copyValuesInOverview()
{
    const QList<QTableWidgetSelectionRange> ranges = tblOverview->selectedRanges();
    if (ranges.isEmpty())
        return;
    const QTableWidgetSelectionRange range = ranges.first();
    if (range.rowCount() < 2 || range.columnCount() < 1)
        return;
    for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
        const QTableWidgetItem* top = tblOverview->item(range.topRow(), column);
        const QString text = top ? top->text() : QString();
        for (int row = range.topRow() + 1; row <= range.bottomRow(); ++row) {
            if (QTableWidgetItem* item = tblOverview->item(row, column))
                item->setText(text);
        }
    }
}

// An edited name is saved at once, together with everything else changed on the page by then. The
// other rows of this table wait for the next saveData().
void IndexForm::on_tblAttributes_2_itemChanged(QTableWidgetItem* item)
{
    if (item && item->tableWidget() == tblAttributes_2 && item->row() == 0)
        saveData();
}
