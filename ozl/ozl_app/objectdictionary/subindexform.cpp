/*
 * Shows one sub-object of the object dictionary in two tables and a text field and writes it back.
 * setSubIndex only notes which sub-object is meant; loadData reads it, builds the selectors anew
 * and locks what data type, line sharing, user mode and stack rule out. The record as read stays
 * in mSubIndexData, and saveData overlays a copy of it with the contents of the page and stores
 * the result only if it differs. In between, slots adapt the limits, the size and the variable
 * name row to what is selected.
 */
#include "objectdictionary/subindexform.h"

#include "cohelper.h"
#include "ctext.h"
#include "framework/focuschain.h"
#include "helper.h"
#include "objectdictionary/metadataform.h"
#include "toolsettings.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

using Entries = QList<QPair<QString, QVariant>>;

// "no" has to stay first: limitCheckChanged and the setCurrentIndex(0) calls take position 0 as
// "no".
const Entries kNoYes = {{QStringLiteral("no"), false}, {QStringLiteral("yes"), true}};

// Only the text is translated. The value travels as item data and is what saveData reads back, so
// the stored record does not depend on the language.
Entries translatedEntries(std::initializer_list<QPair<const char*, QVariant>> list)
{
    Entries entries;
    for (const auto& entry : list)
        entries << qMakePair(QCoreApplication::translate("SubIndexForm", entry.first), entry.second);
    return entries;
}

// The types that have a size instead of limits. Type 15 counts among them, but its implementation
// table is hidden and saveData generates its variable name.
bool isStringType(quint16 type)
{
    return type == 9 || type == 10 || type == 15 || type == 124;
}

}  // namespace

// Builds the page before any sub-object is known: the rows get plain items with placeholder texts,
// and the selectors arrive with the first loadData.
SubIndexForm::SubIndexForm(QWidget* parent) : BaseTreeForm(parent)
{
    setObjectName(QStringLiteral("SubIndexForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(492, 707);
    auto* layout = new QHBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(tabWidget);

    auto* attributes = new QWidget;
    auto* attributesLayout = new QVBoxLayout(attributes);
    const QStringList attributeRows = {tr("Name"), tr("Data Type"), tr("Access Type"), tr("Lower Limit"),
                                       tr("Upper Limit"), tr("Value"), tr("PDO Mapping"), tr("Defaultvalue"),
                                       tr("Limit Check"), tr("Refuse read on Scan"), tr("Refuse write on Download"),
                                       tr("Defaultvalue in EDS")};
    tblAttributes = new QTableWidget(attributeRows.size(), 1, attributes);
    tblAttributes->setObjectName(QStringLiteral("tblAttributes"));
    tblAttributes->setVerticalHeaderLabels(attributeRows);
    tblAttributes->setMaximumHeight(391);
    tblAttributes->verticalHeader()->setMinimumSectionSize(21);
    const QStringList implementationRows = {QStringLiteral("Implementation Type          "), tr("Variable Name"),
                                            tr("Size in Bytes"), tr("Shared in all lines"),
                                            tr("Non-volatile storage")};
    tblImplementation = new QTableWidget(implementationRows.size(), 1, attributes);
    tblImplementation->setObjectName(QStringLiteral("tblImplementation"));
    tblImplementation->setVerticalHeaderLabels(implementationRows);
    tblImplementation->setMaximumHeight(149);
    tblImplementation->horizontalHeader()->setMinimumSectionSize(120);
    tblImplementation->horizontalHeader()->setDefaultSectionSize(120);
    tblImplementation->verticalHeaderItem(NvStorageRow)->setToolTip(
        tr("<p><b>Set flag for non-volatile storage of an sub-index. </b></p><p></p><p>(The implementation of the "
           "store and restore mechanisms are application specific not not handled by the CANopen stack.)</p>"));
    for (QTableWidget* table : {tblAttributes, tblImplementation}) {
        table->setHorizontalHeaderLabels({tr("Value")});
        table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        table->horizontalHeader()->setStretchLastSection(true);
        // Tab moves on to the next editor; the arrow keys move between cells.
        table->setTabKeyNavigation(false);
        // cell() hands out these items and its callers use them unchecked, so each row needs one,
        // even a row that a selector covers later.
        for (int row = 0; row < table->rowCount(); ++row)
            table->setItem(row, 0, new QTableWidgetItem);
    }
    cell(tblAttributes, LowLimitRow)->setText(QStringLiteral("0"));
    cell(tblAttributes, HighLimitRow)->setText(QStringLiteral("0xffffff"));
    cell(tblAttributes, ValueRow)->setText(QStringLiteral("0"));
    cell(tblImplementation, SizeRow)->setText(QStringLiteral("0"));
    attributesLayout->addWidget(tblAttributes, 2);
    attributesLayout->addWidget(tblImplementation, 1);
    lblHint = new QLabel(attributes);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    attributesLayout->addWidget(lblHint);
    attributesLayout->addStretch();
    auto* buttons = new QHBoxLayout;
    btnResetChanges = new QPushButton(tr("Reset Changes"), attributes);
    btnResetChanges->setObjectName(QStringLiteral("btnResetChanges"));
    btnResetDefaults = new QPushButton(tr("Reset Defaults"), attributes);
    btnResetDefaults->setObjectName(QStringLiteral("btnResetDefaults"));
    btnResetDefaults->setEnabled(false);
    buttons->addWidget(btnResetChanges);
    buttons->addStretch();
    buttons->addWidget(btnResetDefaults);
    attributesLayout->addLayout(buttons);
    tabWidget->addTab(attributes, tr("Attributes"));

    auto* description = new QWidget;
    auto* descriptionLayout = new QVBoxLayout(description);
    txtDescription = new QTextEdit(description);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    // Tab moves on; it types no tab into the description.
    txtDescription->setTabChangesFocus(true);
    descriptionLayout->addWidget(txtDescription);
    tabWidget->addTab(description, tr("Description"));
    tabWidget->setCurrentIndex(0);

    for (QTableWidget* table : {tblAttributes, tblImplementation})
        fitTableHeight(table);
    // Connects on_btnResetChanges_clicked and on_tblAttributes_itemChanged by object name, so both
    // names must match the slots. As it comes last, the placeholder texts set above do not run the
    // itemChanged slot.
    QMetaObject::connectSlotsByName(this);
}

SubIndexForm::~SubIndexForm() = default;

QTableWidgetItem* SubIndexForm::cell(QTableWidget* table, int row) const
{
    return table->item(row, 0);
}

// Null for a row edited as plain text and, before the first loadData, for the selector rows too.
QComboBox* SubIndexForm::attributeSelector(int row) const
{
    return qobject_cast<QComboBox*>(tblAttributes->cellWidget(row, 0));
}

QComboBox* SubIndexForm::implementationSelector(int row) const
{
    return qobject_cast<QComboBox*>(tblImplementation->cellWidget(row, 0));
}

// Stores the address and the modes but loads nothing: the rows keep their previous contents until
// loadData runs. The form can be used again for another sub-object by calling this once more.
bool SubIndexForm::setSubIndex(quint8 line, quint16 index, quint8 subIndex, ObjectDataBase* database, bool editable,
                               bool multiLine)
{
    mLine = line;
    mIndex = index;
    mSubIndex = subIndex;
    mDatabase = database;
    mExpertFlag = editable;
    mMultiLine = multiLine;
    tblImplementation->setContextMenuPolicy(Qt::CustomContextMenu);
    tblAttributes->setContextMenuPolicy(Qt::CustomContextMenu);
    // This runs again for each sub-object; without the unique connection one right click would
    // open the menu several times.
    connect(tblImplementation, &QWidget::customContextMenuRequested, this,
            &SubIndexForm::displayContextMenuImplementation, Qt::UniqueConnection);
    connect(tblAttributes, &QWidget::customContextMenuRequested, this, &SubIndexForm::displayContextMenuAttributes,
            Qt::UniqueConnection);
    // The two actions are created on the first call and kept for the later ones.
    if (!mAdjustSizeAction) {
        mAdjustSizeAction = new QAction(tr("Set size for current string"), this);
        connect(mAdjustSizeAction, &QAction::triggered, this, &SubIndexForm::adjustSize);
    }
    if (!mConvertHexDecAction) {
        mConvertHexDecAction = new QAction(tr("Convert hex <-> dec"), this);
        connect(mConvertHexDecAction, &QAction::triggered, this, &SubIndexForm::convertHexDec);
    }
    if (mMetaDataForm)
        mMetaDataForm->setDatabase(database);
    // Caps the table at the height of its rows and header, taking the height of one row for each
    // of them.
    tblAttributes->setMaximumHeight(tblAttributes->rowHeight(0) * tblAttributes->rowCount() + 2
                                    + tblAttributes->horizontalHeader()->height());
    tblImplementation->setMaximumHeight(tblImplementation->rowHeight(1) * tblImplementation->rowCount() + 2
                                        + tblImplementation->horizontalHeader()->height());
    return true;
}

// Reloads from the database, so edits that were not saved yet are lost.
void SubIndexForm::setHideRarelyUsed(bool hide)
{
    mHideRarelyUsed = hide;
    loadData();
}

QString SubIndexForm::getCurrentTabText() const
{
    return tabWidget->tabText(tabWidget->currentIndex());
}

// Compares translated titles, as getCurrentTabText returns them. If no tab bears the title, for
// instance because the meta data tab was not created, the current tab stays.
void SubIndexForm::setCurrentTabText(QString text)
{
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->tabText(i) == text) {
            tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

// Decides which sub-objects lockStackRows protects. Where the result is subIndex != 0, sub-index 0
// stays free: 0x1400 sub-index 1 is managed, 0x1400 sub-index 0 is not. 0x1010 and 0x1011 are
// managed for sub-indices 1 to 3 only, the mapping objects from 0x1600 and 0x1A00 for each
// sub-index. 0x1300 is not managed, as its range starts at 0x1301.
bool SubIndexForm::isManagedByStack(quint16 index, quint8 subIndex)
{
    switch (index) {
    case 0x1003: case 0x1005: case 0x1006: case 0x100C: case 0x100D: case 0x102A:
    case 0x1014: case 0x1015: case 0x1017: case 0x1019: case 0x1032:
        return true;
    case 0x1010: case 0x1011:
        return subIndex >= 1 && subIndex <= 3;
    case 0x1016: case 0x1028: case 0x1F90: case 0x1F2C:
        return subIndex != 0;
    case 0x1029:
        return subIndex == 1;
    default:
        break;
    }
    if ((index >= 0x1200 && index <= 0x12FF) || (index >= 0x1400 && index <= 0x15FF)
        || (index >= 0x1800 && index <= 0x19FF))
        return subIndex != 0;
    return (index >= 0x1301 && index <= 0x13FF) || (index >= 0x1600 && index <= 0x17FF)
        || (index >= 0x1A00 && index <= 0x1BFF) || (index >= 0x1F80 && index <= 0x1F82);
}

// Puts a fresh combo box into the row; the table takes ownership and drops the former one together
// with its connections. Callers therefore connect after each load, and doing so after this call
// keeps the initial selection from running their slots.
QComboBox* SubIndexForm::newSelector(QTableWidget* table, int row, const Entries& entries, const QVariant& value)
{
    auto* combo = new QComboBox(this);
    for (const auto& entry : entries)
        combo->addItem(entry.first, entry.second);
    // A stored value the list lacks is kept as an extra entry.
    selectOrKeepComboItem(combo, value, value.toString());
    table->setCellWidget(row, 0, combo);
    return combo;
}

// Changes the table item only. A selector lying over the row is not affected and has to be enabled
// or disabled separately, as lockForUser does.
void SubIndexForm::setRowEditable(QTableWidget* table, int row, bool editable, bool selectable)
{
    QTableWidgetItem* item = cell(table, row);
    if (!editable)
        item->setFlags(Qt::NoItemFlags);
    else if (selectable)
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    else
        item->setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled);
}

// The order matters: enableEditors lifts the locks left by the previous sub-object, then the rows
// are filled, then the restrictions follow. A lock set before enableEditors would be undone by it.
bool SubIndexForm::loadData()
{
    // Setting the text or the flags of an item emits itemChanged, and for the name row that slot
    // saves. Without the blocker a half-filled page would be written to the database during
    // loading.
    const QSignalBlocker blocker(tblAttributes);
    ObjectDataBase::SUBINDEX_DATA_T data;
    ObjectDataBase::INDEX_DATA_T object;
    // Without a database both records stay default-constructed and the page shows those values.
    if (mDatabase) {
        mDatabase->getSubIndexData(mLine, mIndex, mSubIndex, data);
        mDatabase->getIndexData(mLine, mIndex, object);
    }
    mSubIndexData = data;
    enableEditors();

    QComboBox* limitCheck = loadAttributes(data, object);
    loadImplementation(data);
    fitToDataType(data, limitCheck);
    txtDescription->setPlainText(data.description);

    // The tab is created once, on the first load with meta data enabled; later loads only hand it
    // new data.
    if (mMetaDataEnabled && !tabWidget->findChild<MetaDataForm*>()) {
        mMetaDataForm = new MetaDataForm(this);
        tabWidget->addTab(mMetaDataForm, tr("Meta data"));
        mMetaDataForm->setDatabase(mDatabase);
    }

    if (!mExpertFlag)
        lockForUser(object);
    if (data.implementation != 2)
        setRowEditable(tblImplementation, VariableNameRow, false);

    // Created after lockForUser, yet still locked outside expert mode, because the table it is
    // placed in is disabled as a whole.
    QComboBox* storage = newSelector(tblImplementation, NvStorageRow, kNoYes, data.nvstorage);
    storage->setToolTip(tr("Set non-volatile storage flag for subindex"));
    // saveData compares with this type to notice that the user chose another one.
    mLoadedDataType = data.datatype;

    // A sub-object that the network design tool manages cannot be saved
    // here, so its page is read-only whatever the settings say.
    if (data.managedbytql)
        setEnabled(false);

    lockStackRows();
    if (mMetaDataForm)
        mMetaDataForm->setMetaData(data.metadata);

    showRarelyUsed();
    FocusChain::followTable(tblAttributes);
    FocusChain::followTable(tblImplementation);
    return true;
}

// Every editor is built anew: the page is enabled again first.
void SubIndexForm::enableEditors()
{
    setEnabled(true);
    tblAttributes->setEnabled(true);
    tblImplementation->setEnabled(true);
    txtDescription->setEnabled(true);
    // Only the items are unlocked; the selectors need nothing here, since the load replaces them
    // with new, enabled ones.
    for (int row = 0; row < tblAttributes->rowCount(); ++row)
        setRowEditable(tblAttributes, row, true);
    for (int row = 0; row < tblImplementation->rowCount(); ++row)
        setRowEditable(tblImplementation, row, true);
}

// The attribute rows with their selectors; returns the limit check selector.
QComboBox* SubIndexForm::loadAttributes(const ObjectDataBase::SUBINDEX_DATA_T& data,
                                        const ObjectDataBase::INDEX_DATA_T& object)
{
    auto* types = new QComboBox(this);
    fillDataTypeCombo(types);
    // Set before the connection, because dataTypeChanged reads this member and selecting the
    // stored type below can already call that slot.
    mDataTypeCombo = types;
    connect(types, &QComboBox::currentIndexChanged, this, &SubIndexForm::dataTypeChanged);
    cell(tblAttributes, NameRow)->setText(data.name);
    // A stored type that the list lacks gets an entry of its own, so that saving the page does not
    // change it.
    if (types->findData(int(data.datatype)) < 0)
        types->addItem(COHelper::index2DataTypeString(data.datatype), int(data.datatype));
    selectComboItemByData(types, int(data.datatype));
    tblAttributes->setCellWidget(DataTypeRow, 0, types);

    // Must follow the selection of the type: dataTypeChanged may have filled in the default limits
    // of that type, and the stored limits have to replace them.
    cell(tblAttributes, ValueRow)->setText(data.defaultvalue);
    cell(tblAttributes, LowLimitRow)->setText(data.lowlimit);
    cell(tblAttributes, HighLimitRow)->setText(data.uplimit);
    newSelector(tblAttributes, AccessRow,
                translatedEntries({{"Constant", "const"}, {"Read Only", "ro"}, {"Write Only", "wo"}, {"Read Write", "rw"},
                            {"Read Write Read", "rwr"}, {"Read Write Write", "rww"}}),
                data.accesstype);
    // The type can be changed only from 0x2000 on, and there neither within an array nor for
    // sub-index 0 of a record.
    if (mIndex < 0x2000 || object.objecttype == CANopen::Array
        || (object.objecttype == CANopen::Record && mSubIndex == 0))
        types->setEnabled(false);
    if (mSubIndex == 0 && object.objecttype == CANopen::Variable)
        txtDescription->setEnabled(false);
    // saveData casts these values 0 to 4 to PDOMappingType, so the numbers must match that
    // enumeration.
    newSelector(tblAttributes, PdoRow,
                translatedEntries({{"Forbidden", 0}, {"Allowed", 1}, {"Default", 2}, {"RPDO", 3}, {"TPDO", 4}}),
                int(data.pdomapping.toUInt()));
    newSelector(tblAttributes, HasDefaultRow, kNoYes, data.defaultineds);
    QComboBox* limitCheck = newSelector(tblAttributes, LimitCheckRow, kNoYes, data.limitineds);
    connect(limitCheck, &QComboBox::currentIndexChanged, this, &SubIndexForm::limitCheckChanged);
    setRowEditable(tblAttributes, LowLimitRow, data.limitineds);
    setRowEditable(tblAttributes, HighLimitRow, data.limitineds);
    newSelector(tblAttributes, RefuseReadRow, kNoYes, data.refuseread);
    newSelector(tblAttributes, RefuseWriteRow, kNoYes, data.refusewrite);
    // The bulk command that sets this attribute for a whole line writes 1, which is "as
    // defaultvalue" here.
    newSelector(tblAttributes, DefaultInEdsRow, translatedEntries({{"no", 0}, {"as defaultvalue", 1}, {"yes", 2}}),
                int(data.writedefaulttoeds));
    return limitCheck;
}

// The implementation rows and the shared-lines selector.
void SubIndexForm::loadImplementation(const ObjectDataBase::SUBINDEX_DATA_T& data)
{
    QComboBox* implementation = newSelector(
        tblImplementation, ImplementationTypeRow,
        translatedEntries({{"Managed Variable", 0}, {"Managed Const", 1}, {"Variable", 2}, {"Virtual Object", 3}}),
        int(data.implementation));
    cell(tblImplementation, VariableNameRow)->setText(data.varname);
    cell(tblImplementation, SizeRow)->setText(QString::number(data.size));
    connect(implementation, &QComboBox::currentIndexChanged, this, &SubIndexForm::implementationChanged);

    QComboBox* shared = newSelector(tblImplementation, SharedRow, translatedEntries({{"no", 0}, {"yes", 1}}),
                                    int(data.sharedlines));
    if (mMultiLine) {
        tblImplementation->showRow(SharedRow);
        shared->setEnabled(true);
        if (data.sharedlines && mLine > 0) {
            tblAttributes->setEnabled(false);
            setRowEditable(tblImplementation, VariableNameRow, false);
            setRowEditable(tblImplementation, SizeRow, false);
            implementation->setEnabled(false);
        }
    } else {
        tblImplementation->hideRow(SharedRow);
        shared->setEnabled(false);
    }
}

// Strings have a size and no limits; other types no size.
void SubIndexForm::fitToDataType(const ObjectDataBase::SUBINDEX_DATA_T& data, QComboBox* limitCheck)
{
    if (isStringType(data.datatype)) {
        // Remembers the length of the loaded value, by which on_tblAttributes_itemChanged tells an
        // automatic size from one entered by hand.
        mAutoStringLength = quint16(data.defaultvalue.size());
        setRowEditable(tblAttributes, LowLimitRow, false);
        setRowEditable(tblAttributes, HighLimitRow, false);
        // This turns off the selector only. As it ends up disabled, saveData keeps the stored
        // flag: a string stored with limitineds true still has it after a save.
        limitCheck->setCurrentIndex(0);
        limitCheck->setEnabled(false);
        if (data.datatype == 15)
            tblImplementation->hide();
    } else {
        // The empty cell is a sign for saveData, which then keeps the stored size instead of
        // writing 0.
        cell(tblImplementation, SizeRow)->setText(QString());
        setRowEditable(tblImplementation, SizeRow, false);
        // The limit rows need no call of their own: if the selector stood on "yes", moving it to 0
        // runs limitCheckChanged, which locks them; if it stood on "no", loadAttributes had locked
        // them already.
        if (data.datatype > 20) {
            limitCheck->setCurrentIndex(0);
            limitCheck->setEnabled(false);
        }
    }
}

// Outside expert mode only the value of a sub-object is edited.
void SubIndexForm::lockForUser(const ObjectDataBase::INDEX_DATA_T& object)
{
    tblImplementation->setEnabled(false);
    for (int row = 0; row < tblAttributes->rowCount(); ++row) {
        setRowEditable(tblAttributes, row, false);
        if (QComboBox* selector = attributeSelector(row))
            selector->setEnabled(false);
    }
    // Sub-index 0 of an array or record holds the number of its entries and stays locked.
    // Sub-index 3 of an array or sub-index 0 of a plain variable gets its value row back.
    const bool container = mSubIndex == 0
        && (object.objecttype == CANopen::Array || object.objecttype == CANopen::Record);
    if (!container)
        setRowEditable(tblAttributes, ValueRow, true);
}

void SubIndexForm::lockStackRows()
{
    const bool stack = isManagedByStack(mIndex, mSubIndex);
    for (int row = 0; row < tblImplementation->rowCount(); ++row) {
        QTableWidgetItem* header = tblImplementation->verticalHeaderItem(row);
        // The non-volatile flag is left out: that row stays as the earlier steps set it, even for
        // objects managed by the stack.
        const bool locked = stack && row < NvStorageRow;
        if (header)
            header->setForeground(locked ? QColor(Qt::lightGray) : QColor(Qt::black));
        // Items and headers outlive a load, unlike the selectors, so the tool tip and the grey of
        // a previous stack object have to be taken back.
        if (!locked) {
            cell(tblImplementation, row)->setToolTip(QString());
            continue;
        }
        setRowEditable(tblImplementation, row, false);
        cell(tblImplementation, row)->setToolTip(tr("Not editable - managed by stack"));
        if (QComboBox* selector = implementationSelector(row)) {
            selector->setEnabled(false);
            selector->setToolTip(tr("Not editable - managed by stack"));
        }
    }
}

// The rarely used rows, as the settings ask.
void SubIndexForm::showRarelyUsed()
{
    tblAttributes->setRowHidden(RefuseReadRow, mHideRarelyUsed);
    tblAttributes->setRowHidden(RefuseWriteRow, mHideRarelyUsed);
    // The shared row is visible only with several lines and with rarely used rows shown. In the
    // case left out here, a single line with those rows shown, loadImplementation has hidden it
    // already.
    if (mMultiLine || mHideRarelyUsed)
        tblImplementation->setRowHidden(SharedRow, mHideRarelyUsed || !mMultiLine);
    tblImplementation->setRowHidden(NvStorageRow, mHideRarelyUsed);
    // The hint appears only from 0x2000 on; below that the rows are hidden without a word.
    if (mHideRarelyUsed && mIndex >= 0x2000) {
        lblHint->setText(tr("Additional attributes may be enabled in the settings dialog."));
        lblHint->setToolTip(tr("These are CiA 306 ObjFlags, a non-volatile storage flag and a flag for shared objects."));
    } else {
        lblHint->clear();
        lblHint->setToolTip(QString());
    }
}

// Returns false if there is no database, the sub-object is managed by the design tool or the
// database refuses a write. An unchanged page returns true without writing.
bool SubIndexForm::saveData()
{
    if (mSubIndexData.managedbytql || !mDatabase)
        return false;
    // Starting from the loaded record keeps the fields that the page does not show.
    ObjectDataBase::SUBINDEX_DATA_T record = mSubIndexData;
    // A missing selector yields an invalid QVariant, which reads as 0, false or an empty string
    // below.
    const auto selected = [](QComboBox* combo) { return combo ? combo->currentData() : QVariant(); };
    // Below 0x1F80 the flag is stored as false, whatever the selector shows.
    record.sharedlines = mIndex >= 0x1F80 && selected(implementationSelector(SharedRow)).toBool();
    record.name = cell(tblAttributes, NameRow)->text();
    record.datatype = quint16(selected(mDataTypeCombo).toUInt());
    record.defaultvalue = cell(tblAttributes, ValueRow)->text();
    record.lowlimit = cell(tblAttributes, LowLimitRow)->text();
    record.uplimit = cell(tblAttributes, HighLimitRow)->text();
    record.defaultineds = selected(attributeSelector(HasDefaultRow)).toBool();
    // A limit check that the page turned off at load (or that the user
    // cannot reach) keeps its stored value while the data type stays.
    QComboBox* limitCheck = attributeSelector(LimitCheckRow);
    // Once the user picks another data type, the old flag no longer fits, and the selector counts
    // even when disabled.
    record.limitineds = limitCheck && !limitCheck->isEnabled() && record.datatype == mLoadedDataType
        ? mSubIndexData.limitineds
        : selected(limitCheck).toBool();
    record.refuseread = selected(attributeSelector(RefuseReadRow)).toBool();
    record.refusewrite = selected(attributeSelector(RefuseWriteRow)).toBool();
    record.accesstype = selected(attributeSelector(AccessRow)).toString();
    const uint mapping = selected(attributeSelector(PdoRow)).toUInt();
    // The selector may hold an extra entry for an unknown stored value; anything above 4 leaves
    // the loaded mapping as it was.
    if (mapping <= 4)
        record.pdomapping.setValue(PDOMapping::PDOMappingType(mapping));
    record.implementation = quint8(selected(implementationSelector(ImplementationTypeRow)).toUInt());
    record.varname = cell(tblImplementation, VariableNameRow)->text();
    record.description = txtDescription->toPlainText();
    const QString size = cell(tblImplementation, SizeRow)->text();
    // Types without a size show an empty cell, and their stored size must not be overwritten with
    // 0.
    record.size = size.isEmpty() ? mSubIndexData.size : quint32(CText::toUnsigned(size));
    record.writedefaulttoeds = quint8(selected(attributeSelector(DefaultInEdsRow)).toUInt());

    ObjectDataBase::INDEX_DATA_T object;
    const bool objectExists = mDatabase->getIndexData(mLine, mIndex, object);
    // Type 15 has its implementation table hidden, so these fields are derived here: "Variable"
    // with a name made of decimal index and sub-index, for example v_81921 for 0x2000 (8192)
    // sub-index 1. In a record whose sub-index 0 is a virtual object (3), it becomes one too.
    if (record.datatype == 15) {
        record.implementation = 2;
        record.varname = QStringLiteral("v_%1%2").arg(mIndex).arg(mSubIndex);
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        if (objectExists && object.objecttype == CANopen::Record && mDatabase->getSubIndexData(mLine, mIndex, 0, sub0)
            && sub0.implementation == 3)
            record.implementation = 3;
    }
    record.nvstorage = selected(implementationSelector(NvStorageRow)).toBool();
    // Without the meta data tab the loaded meta data is carried over.
    record.metadata = mMetaDataForm ? mMetaDataForm->getMetaData() : mSubIndexData.metadata;
    // Leaves before changedbyuser is set, so merely looking at a sub-object does not mark it as
    // edited.
    if (record == mSubIndexData)
        return true;

    record.changedbyuser = true;
    // A mapping entry contains the bit length of the mapped object, so a new type affects the PDOs
    // that map it.
    if (record.datatype != mLoadedDataType && mDatabase->isPDOMapped(mLine, mIndex, mSubIndex))
        updateMappingLength(mIndex, mSubIndex, COHelper::getDataLengthBits(record.datatype));
    if (!mDatabase->addSubIndex(mLine, mIndex, mSubIndex, record))
        return false;
    // For a plain variable the object entry repeats the name and type of sub-index 0; both are
    // brought in line here.
    if (mSubIndex == 0 && objectExists && object.objecttype == CANopen::Variable) {
        object.name = record.name;
        object.datatype = record.datatype;
        if (!mDatabase->addIndex(mLine, mIndex, object))
            return false;
    }
    if (mMultiLine && record.sharedlines)
        updateSharedLines(mLine, mIndex, mSubIndex);
    return true;
}

void SubIndexForm::on_btnResetChanges_clicked()
{
    // Returns to what the database holds. A changed name was stored at once by
    // on_tblAttributes_itemChanged and is therefore not taken back.
    loadData();
}

// Adapts limits, limit check and size to the chosen type. It can run while loadAttributes is still
// filling the page; on the first load there is no limit check selector yet, hence the null checks.
void SubIndexForm::dataTypeChanged(int index)
{
    if (!mDataTypeCombo)
        return;
    const int type = mDataTypeCombo->itemData(index).toInt();
    // The table may still be hidden from a previous type 15.
    tblImplementation->show();
    QComboBox* limitCheck = attributeSelector(LimitCheckRow);
    if (isStringType(quint16(type))) {
        setRowEditable(tblAttributes, LowLimitRow, false);
        setRowEditable(tblAttributes, HighLimitRow, false);
        if (limitCheck) {
            limitCheck->setCurrentIndex(0);
            limitCheck->setEnabled(false);
        }
        setRowEditable(tblImplementation, SizeRow, true);
        if (type == 15)
            tblImplementation->hide();
    } else if (type == 16 || type == 22 || type == 24 || type == 25 || type == 27) {
        // These types have no limits at all, so the old texts are removed as well as locked.
        cell(tblAttributes, LowLimitRow)->setText(QString());
        cell(tblAttributes, HighLimitRow)->setText(QString());
        setRowEditable(tblAttributes, LowLimitRow, false);
        setRowEditable(tblAttributes, HighLimitRow, false);
        if (limitCheck) {
            limitCheck->setCurrentIndex(0);
            limitCheck->setEnabled(false);
        }
    } else {
        cell(tblImplementation, SizeRow)->setText(QString());
        setRowEditable(tblImplementation, SizeRow, false);
        if (limitCheck)
            limitCheck->setEnabled(true);
        QString low;
        QString high;
        // The limits of the former type may not fit the new one, so the defaults of the new type
        // replace them. Enabling the selector emits no signal, so limitCheckChanged is called
        // directly to set the limit rows to its present state.
        COHelper::getDefaultLimits(quint16(type), low, high);
        cell(tblAttributes, LowLimitRow)->setText(low);
        cell(tblAttributes, HighLimitRow)->setText(high);
        if (limitCheck)
            limitCheckChanged(limitCheck->currentIndex());
    }
}

void SubIndexForm::limitCheckChanged(int index)
{
    setRowEditable(tblAttributes, LowLimitRow, index != 0);
    setRowEditable(tblAttributes, HighLimitRow, index != 0);
}

void SubIndexForm::implementationChanged(int index)
{
    // The positions in the selector equal the stored values: 2 is "Variable", 3 is "Virtual
    // Object". For the managed kinds at 0 and 1 the name is locked.
    setRowEditable(tblImplementation, VariableNameRow, index == 2 || index == 3, true);
}

void SubIndexForm::on_tblAttributes_itemChanged(QTableWidgetItem* item)
{
    if (!item || item->column() != 0)
        return;
    if (item->row() == NameRow) {
        // Stores the whole page at once, other pending edits included.
        saveData();
        return;
    }
    if (item->row() != ValueRow || !mDataTypeCombo)
        return;
    const QString type = mDataTypeCombo->currentText();
    const QString text = item->text();
    quint16 length = 0;
    if (type == QLatin1String("VISIBLE_STRING") || type == QLatin1String("OCTET_STRING")) {
        // A value starting with "|x" is written as hex digits, two per byte: "|x0102" has 6
        // characters, 6 / 2 - 1 = 2 bytes.
        length = quint16(text.size());
        if (text.startsWith(QLatin1String("|x")))
            length = quint16(length / 2 - 1);
    } else if (type == QLatin1String("UTF8_STRING")) {
        // Counts encoded bytes, not characters, as one character can take several bytes in UTF-8.
        length = quint16(Helper::UTF8String2ByteArray(text).size());
    } else {
        return;
    }
    // The size follows the value only while it is 0 or still the automatic one. With "abc" and
    // size 3, typing "abcde" sets 5; a size of 20 entered by hand stays 20.
    const quint16 current = quint16(CText::toUnsigned(cell(tblImplementation, SizeRow)->text()));
    if (current == 0 || current == mAutoStringLength) {
        cell(tblImplementation, SizeRow)->setText(QString::number(length));
        mAutoStringLength = length;
    }
}

void SubIndexForm::adjustSize()
{
    // Sets the number of characters, replacing a size entered by hand too.
    cell(tblImplementation, SizeRow)->setText(QString::number(cell(tblAttributes, ValueRow)->text().size()));
}

// The prefix decides the direction: "0xff" becomes "255", and "255" becomes "0xff". A bare "0x" is
// left alone; other text that cannot be read turns into "0" or "0x0".
void SubIndexForm::convertHexDec()
{
    QTableWidgetItem* item = cell(tblAttributes, ValueRow);
    const QString text = item->text();
    // Both directions read 64 bits without sign, so UNSIGNED64 values from
    // 2^63 on convert exactly.
    if (text.startsWith(QLatin1String("0x"))) {
        const QString rest = text.mid(2);
        if (rest.isEmpty())
            return;
        bool ok = false;
        const quint64 value = rest.toULongLong(&ok, 16);
        item->setText(ok ? QString::number(value) : QStringLiteral("0"));
        return;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    item->setText(QStringLiteral("0x") + QString::number(ok ? value : 0, 16));
}

void SubIndexForm::displayContextMenuAttributes(QPoint point)
{
    // The menu belongs to the value row; the current row counts, not the position of the click.
    if (tblAttributes->currentRow() != ValueRow || !mConvertHexDecAction)
        return;
    QMenu menu(this);
    menu.setToolTipsVisible(true);
    menu.addAction(mConvertHexDecAction);
    // The action is shared by all openings of the menu, so its state and tool tip are set each
    // time before it is shown.
    if (!hasIndexMask(mIndex)) {
        mConvertHexDecAction->setEnabled(true);
        mConvertHexDecAction->setToolTip(tr("Conversion from hex to dec or vice versa"));
    } else {
        mConvertHexDecAction->setEnabled(false);
        mConvertHexDecAction->setToolTip(tr("Conversion cannot be used for indices with index masks."));
    }
    // For other data types no menu appears at all.
    const int type = mDataTypeCombo ? mDataTypeCombo->currentData().toInt() : 0;
    // The position of the request is relative to the viewport, not to the table with its headers.
    if (type == 5 || type == 6 || type == 7 || type == 27)
        menu.exec(tblAttributes->viewport()->mapToGlobal(point));
}

// Offers the size adjustment only on the size row and for type 9, where adjustSize may count
// characters; the other string types get no menu.
void SubIndexForm::displayContextMenuImplementation(QPoint point)
{
    const int type = mDataTypeCombo ? mDataTypeCombo->currentData().toInt() : 0;
    if (tblImplementation->currentRow() != SizeRow || type != 9 || !mAdjustSizeAction)
        return;
    QMenu menu(this);
    menu.addAction(mAdjustSizeAction);
    menu.exec(tblImplementation->viewport()->mapToGlobal(point));
}
