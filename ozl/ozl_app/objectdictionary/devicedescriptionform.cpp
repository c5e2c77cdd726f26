/*
 * Shows the description items of one CANopen line in widgets and writes back only those the user
 * changed. The builder methods create the widgets and register each under its key in mItems;
 * loading, saving and edit detection then loop over that one list. load() fills the widgets and
 * records in mLoaded what they show, and saveData() and holdsEdits() compare against that record.
 * Line switches, resets and database changes all go through updateData(), which decides whether to
 * load again. A line switch saves the old line first.
 */
#include "objectdictionary/devicedescriptionform.h"

#include "settingscatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The order in which saveData() writes the items.
const char* const kDeviceDescriptionSaveOrder[] = {
    "BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250", "BaudRate_500",
    "BaudRate_800", "BaudRate_1000", "Dummy0001", "Dummy0002", "Dummy0003", "Dummy0004",
    "Dummy0005", "Dummy0006", "Dummy0007", "LSS_Supported", "SelfStarting", "VendorName",
    "ProductName", "CreatedBy", "ModifiedBy", "FileVersion", "FileRevision", "OrderCode",
    "Granularity", "Comment", "AdditionalSections",
};

// show() uses the length of this list to tell the fixed entries from an added one, and
// deviceDescriptionGranularityEntry() must return only texts found here.
const char* const kDeviceDescriptionGranularities[] = {"0", "1", "8"};

QString deviceDescriptionGranularityTip(int emptyParagraphs)
{
    QString text = QStringLiteral("<html><head/><body><p>0 .. static mapping</p>"
                                  "<p><span style=\" font-style:italic;\">1 .. dynamic mapping(bit wise)</span></p>"
                                  "<p>8 .. dynamic mapping (byte wise)</p>");
    for (int i = 0; i < emptyParagraphs; ++i)
        text += QStringLiteral("<p><br/></p>");
    return text + QStringLiteral("</body></html>");
}

// The selector entry a stored granularity selects: the value as a number
// with C prefixes (no number: 0), taken as 8 bits; an empty text for a
// value the selector does not list.
QString deviceDescriptionGranularityEntry(const QString& stored)
{
    bool ok = false;
    // Only the low 8 bits count: "0x108" selects "8", while "64" is not listed and gives the empty
    // text. Text that is no number selects "0".
    const uint value = stored.trimmed().toUInt(&ok, 0) & 0xFF;
    if (!ok || value == 0)
        return QStringLiteral("0");
    if (value == 1 || value == 8)
        return QString::number(value);
    return QString();
}

} // namespace

DeviceDescriptionForm::DeviceDescriptionForm(QWidget* parent) : BaseMainForm(parent)
{
    setObjectName(QStringLiteral("DeviceDescriptionForm"));
    setWindowTitle(tr("Form"));
    resize(767, 565);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* left = new QVBoxLayout;
    left->addWidget(buildBitRates());
    left->addWidget(buildMisc(), 2);
    auto* right = new QVBoxLayout;
    right->addWidget(buildAdditional(), 2);
    right->addWidget(buildDummyMapping());
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    auto* bottom = new QHBoxLayout;
    auto* reset = new QPushButton(tr("Reset Changes"), this);
    reset->setObjectName(QStringLiteral("btnResetChanges"));
    bottom->addWidget(reset);
    bottom->addStretch(1);
    grid->addLayout(bottom, 1, 0, 1, 2);

    // The builders collect the items in layout order.
    QHash<QString, Item> items;
    for (const Item& item : qAsConst(mItems))
        items.insert(QLatin1String(item.key), item);
    mItems.clear();
    // The key list and the builders must name the same items. A key no builder registered would
    // bring in an item without a widget, and a registered key absent from the list would be
    // neither loaded nor saved.
    for (const char* key : kDeviceDescriptionSaveOrder)
        mItems << items.value(QLatin1String(key));

    // Connects the reset button to on_btnResetChanges_clicked() by its object name, so it has to
    // run after the button exists, and renaming either one breaks the link.
    QMetaObject::connectSlotsByName(this);
}

DeviceDescriptionForm::~DeviceDescriptionForm() = default;

// Creates the box and registers it in one step. The item stores the key pointer itself, not a
// copy, so the key must outlive the form, as a string literal does.
QCheckBox* DeviceDescriptionForm::flag(const char* key, const char* objectName, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(objectName));
    mItems << Item{key, Kind::Flag, box};
    return box;
}

QLineEdit* DeviceDescriptionForm::text(const char* key, const char* objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    mItems << Item{key, Kind::Text, edit};
    return edit;
}

QWidget* DeviceDescriptionForm::buildBitRates()
{
    auto* group = new QGroupBox(tr("Bit rates"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(group);
    const struct
    {
        const char* key;
        const char* name;
        const char* text;
        int row;
        int column;
    } rates[] = {
        {"BaudRate_10", "cb_10", QT_TR_NOOP("10 kbit/s"), 0, 0},
        {"BaudRate_20", "cb_20", QT_TR_NOOP("20 kbit/s"), 1, 0},
        {"BaudRate_50", "cb_50", QT_TR_NOOP("50 kbit/s"), 2, 0},
        {"BaudRate_125", "cb_125", QT_TR_NOOP("125 kbit/s"), 0, 1},
        {"BaudRate_250", "cb_250", QT_TR_NOOP("250 kbit/s"), 1, 1},
        {"BaudRate_500", "cb_500", QT_TR_NOOP("500 kbit/s"), 2, 1},
        {"BaudRate_800", "cb_800", QT_TR_NOOP("800 kbit/s"), 0, 2},
        {"BaudRate_1000", "cb_1000", QT_TR_NOOP("1000 kbit/s"), 1, 2},
    };
    for (const auto& rate : rates) {
        QCheckBox* box = flag(rate.key, rate.name, tr(rate.text), group);
        grid->addWidget(box, rate.row, rate.column);
        // 250 kbit/s stays out of the expert list, so handleExpertMode() never disables it.
        if (qstrcmp(rate.key, "BaudRate_250") != 0)
            mExpertBoxes << box;
    }
    // A preset for the time before the first load; load() then replaces it with the stored flag.
    group->findChild<QCheckBox*>(QStringLiteral("cb_125"))->setChecked(true);
    return group;
}

QWidget* DeviceDescriptionForm::buildMisc()
{
    auto* group = new QGroupBox(tr("Misc"), this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    auto* grid = new QGridLayout(group);
    int row = 0;
    grid->addWidget(flag("LSS_Supported", "cb_lss", tr("LSS"), group), row++, 0, 1, 2);
    QCheckBox* selfStart = flag("SelfStarting", "cb_selfstart", tr("Self Starting"), group);
    mExpertBoxes << selfStart;
    grid->addWidget(selfStart, row++, 0, 1, 2);

    auto* languageLabel = new QLabel(tr("XDD language:"), group);
    languageLabel->setObjectName(QStringLiteral("label_8"));
    // The language selector is not registered in mItems, so loading and saving pass it by.
    auto* language = new QComboBox(group);
    language->setObjectName(QStringLiteral("comboBox"));
    language->addItem(QStringLiteral("en"));
    languageLabel->setEnabled(false);
    language->setEnabled(false);
    grid->addWidget(languageLabel, row, 0);
    grid->addWidget(language, row++, 1);

    const struct
    {
        const char* key;
        const char* name;
        const char* label;
    } texts[] = {
        {"VendorName", "edtVendor", QT_TR_NOOP("Vendor Name:")},
        {"ProductName", "edtProduct", QT_TR_NOOP("Product Name:")},
        {"OrderCode", "edtOrderCode", QT_TR_NOOP("OrderCode")},
        {"FileVersion", "edtFileVersion", QT_TR_NOOP("FileVersion")},
        {"FileRevision", "edtFileRevision", QT_TR_NOOP("FileRevision")},
        {"CreatedBy", "edtCreatedBy", QT_TR_NOOP("CreatedBy")},
        {"ModifiedBy", "edtModifiedBy", QT_TR_NOOP("ModifiedBy")},
    };
    for (const auto& entry : texts) {
        QLineEdit* edit = text(entry.key, entry.name, group);
        auto* label = new QLabel(tr(entry.label), group);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }

    auto* granularityLabel = new QLabel(tr("Granularity"), group);
    granularityLabel->setObjectName(QStringLiteral("label_Granularity"));
    granularityLabel->setToolTip(deviceDescriptionGranularityTip(2));
    // Kept as a member because show() adds and removes entries of this selector.
    mGranularity = new QComboBox(group);
    mGranularity->setObjectName(QStringLiteral("cbGranularity"));
    for (const char* entry : kDeviceDescriptionGranularities)
        mGranularity->addItem(QLatin1String(entry));
    mGranularity->setToolTip(deviceDescriptionGranularityTip(1));
    granularityLabel->setBuddy(mGranularity);
    mItems << Item{"Granularity", Kind::Granularity, mGranularity};
    grid->addWidget(granularityLabel, row, 0);
    grid->addWidget(mGranularity, row++, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    return group;
}

QWidget* DeviceDescriptionForm::buildAdditional()
{
    auto* group = new QGroupBox(tr("Additional"), this);
    group->setObjectName(QStringLiteral("groupBox_3"));
    auto* layout = new QVBoxLayout(group);
    auto* tabs = new QTabWidget(group);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    auto* comment = new QPlainTextEdit(tabs);
    comment->setObjectName(QStringLiteral("plainTextEdit"));
    comment->setPlainText(QStringLiteral("powered by brisal' Stack"));
    comment->setTabChangesFocus(true);
    auto* additional = new QPlainTextEdit(tabs);
    additional->setObjectName(QStringLiteral("teAdditional"));
    additional->setTabChangesFocus(true);
    additional->setToolTip(tr("This text entry can be used to specific additional sections that are located at the "
                              "bottom of the EDS file. E.g. ModuleInfo or similar"));
    tabs->addTab(comment, tr("Comment"));
    tabs->addTab(additional, tr("Additional Sections"));
    mItems << Item{"Comment", Kind::PlainText, comment} << Item{"AdditionalSections", Kind::PlainText, additional};
    layout->addWidget(tabs);
    return group;
}

QWidget* DeviceDescriptionForm::buildDummyMapping()
{
    auto* group = new QGroupBox(tr("Dummy Mapping"), this);
    group->setObjectName(QStringLiteral("groupBox_4"));
    auto* grid = new QGridLayout(group);
    // The digits in the keys are the CANopen data type indexes, from 0001 for BOOLEAN to 0007 for
    // UNSIGNED32. The type names are not translated.
    const struct
    {
        const char* key;
        const char* name;
        const char* text;
        int row;
        int column;
    } dummies[] = {
        {"Dummy0005", "cbu8", "UNSIGNED8", 0, 0},   {"Dummy0002", "cbi8", "INTEGER8", 0, 1},
        {"Dummy0001", "cbbool", "BOOLEAN", 0, 2},   {"Dummy0006", "cbu16", "UNSIGNED16", 1, 0},
        {"Dummy0003", "cbi16", "INTEGER16", 1, 1},  {"Dummy0007", "cbu32", "UNSIGNED32", 2, 0},
        {"Dummy0004", "cbi32", "INTEGER32", 2, 1},
    };
    for (const auto& dummy : dummies)
        grid->addWidget(flag(dummy.key, dummy.name, QLatin1String(dummy.text), group), dummy.row, dummy.column);
    return group;
}

// ---- values ----------------------------------------------------------------------

QString DeviceDescriptionForm::shown(const Item& item) const
{
    // The casts are unchecked, so the kind an item was registered with must match the real class
    // of its widget.
    switch (item.kind) {
    case Kind::Flag:
        return static_cast<QCheckBox*>(item.widget)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Text:
        return static_cast<QLineEdit*>(item.widget)->text();
    case Kind::PlainText:
        return static_cast<QPlainTextEdit*>(item.widget)->toPlainText();
    case Kind::Granularity:
        return static_cast<QComboBox*>(item.widget)->currentText();
    }
    return QString();
}

void DeviceDescriptionForm::show(const Item& item, const QString& stored)
{
    switch (item.kind) {
    case Kind::Flag: {
        // A flag the generators read (SelfStarting) shows as they read it;
        // the others are checked by "1", as the device description holds them.
        const SettingsCatalogue::Row* row =
            SettingsCatalogue::find(SettingsCatalogue::Table::Description, QLatin1String(item.key));
        // Other stored texts show as unchecked, and shown() then gives "0". Since load() records
        // that "0", the stored text is kept until the user changes the box.
        static_cast<QCheckBox*>(item.widget)
            ->setChecked(row ? SettingsCatalogue::isOn(*row, stored) : stored == QLatin1String("1"));
        break;
    }
    case Kind::Text:
        static_cast<QLineEdit*>(item.widget)->setText(stored);
        break;
    case Kind::PlainText:
        static_cast<QPlainTextEdit*>(item.widget)->setPlainText(stored);
        break;
    case Kind::Granularity: {
        // Only the listed entries stay; an unlisted value gets one of its own.
        while (mGranularity->count() > int(std::size(kDeviceDescriptionGranularities)))
            mGranularity->removeItem(mGranularity->count() - 1);
        const QString entry = deviceDescriptionGranularityEntry(stored);
        if (entry.isEmpty()) {
            // The stored text itself becomes the entry, so shown() returns it unchanged and the
            // item does not count as edited.
            mGranularity->addItem(stored);
            mGranularity->setCurrentIndex(mGranularity->count() - 1);
        } else {
            mGranularity->setCurrentIndex(mGranularity->findText(entry));
        }
        break;
    }
    }
}

// Replaces whatever the widgets hold, including unsaved edits. mLoaded takes shown() and not the
// stored text: a stored "0x8" shows as "8", "8" is recorded, and a save without edits leaves "0x8"
// in place. The caller must have checked mDatabase.
void DeviceDescriptionForm::load()
{
    mDatabase->setDescriptionLine(mDescriptionLine);
    mLoaded.clear();
    for (const Item& item : qAsConst(mItems)) {
        show(item, mDatabase->getDescriptionSetting(QLatin1String(item.key)));
        mLoaded.insert(QLatin1String(item.key), shown(item));
    }
}

bool DeviceDescriptionForm::holdsEdits() const
{
    // Before the first load mLoaded is empty, so the presets from the constructor do not count as
    // edits.
    if (!mDatabase || mLoaded.isEmpty())
        return false;
    for (const Item& item : mItems) {
        if (shown(item) != mLoaded.value(QLatin1String(item.key)))
            return true;
    }
    return false;
}

// ---- slots -------------------------------------------------------------------------

void DeviceDescriptionForm::saveData()
{
    if (!mDatabase || mLoaded.isEmpty())
        return;
    // A change notice that arrives during the loop would otherwise make updateData() reload the
    // page and overwrite edits not yet written.
    mSaving = true;
    mDatabase->setDescriptionLine(mDescriptionLine);
    for (const Item& item : qAsConst(mItems)) {
        const QString key = QLatin1String(item.key);
        const QString value = shown(item);
        // An untouched widget leaves the stored text as it is, also one it
        // cannot show.
        if (value == mLoaded.value(key))
            continue;
        // The record moves on only after a successful write, so a refused item still counts as
        // edited and the next save tries it again.
        if (mDatabase->setDescriptionSetting(key, value))
            mLoaded.insert(key, value);
    }
    mSaving = false;
}

void DeviceDescriptionForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (modification.type == ObjectDataBase::NodeRemoved) {
        if (modification.line == mDescriptionLine)
            mDescriptionLine = 0;
    } else if (modification.type != ObjectDataBase::DatabaseReloaded && modification.line != mDescriptionLine) {
        // A reload replaces every line's items; any other change counts
        // for its own line only.
        return;
    }
    if (!mDatabase || mSaving)
        return;
    // Other kinds of change to this line do not concern the description items, so the widgets and
    // any unsaved edits are left alone.
    if (modification.type != ObjectDataBase::NodeRemoved
        && modification.type != ObjectDataBase::DescriptionSettingsChanged
        && modification.type != ObjectDataBase::DatabaseReloaded)
        return;
    load();
}

void DeviceDescriptionForm::handleExpertMode(bool exportModeActive)
{
    // Only the boxes in the list follow the expert mode. Disabling a box does not change its
    // state, so its item is still loaded and compared as before.
    for (QCheckBox* box : qAsConst(mExpertBoxes))
        box->setEnabled(exportModeActive);
}

void DeviceDescriptionForm::lineHandle(quint8 currentLine)
{
    if (!mDatabase)
        return;
    if (mDatabase->existsNode(mDescriptionLine))
        saveData();
    mDescriptionLine = currentLine;
    // A made-up change notice for the new line takes the normal path through updateData() and ends
    // in load().
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::DescriptionSettingsChanged;
    change.line = currentLine;
    updateData(change);
}

// Reports a change of the current line to the page itself, so load() puts the stored values back.
// Edits not yet saved are dropped, and holdsEdits() is false afterwards.
void DeviceDescriptionForm::on_btnResetChanges_clicked()
{
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::DescriptionSettingsChanged;
    change.line = mDescriptionLine;
    updateData(change);
}
