/*
 * Builds the device type value of object 0x1000 from widgets, with one page for each supported
 * profile and a free text page for the rest. DeviceTypePage holds the common load and save:
 * loading hands the stored value to the page's showValue() and then keeps composedText() as the
 * baseline, and saving writes composedText() only when it differs from that baseline. Most pages
 * assemble the high word from their widgets and let profileText() add the profile number as the
 * low word. The 447 page extends both steps, because its device list lives in a second object.
 */
#include "masks/devicetypepages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sub-indices 1 and 2 of this object each hold a 32 bit mask of the virtual devices of the 447
// page.
constexpr quint16 kVirtualDevices = 0x6000;

QCheckBox* bitBox(QWidget* parent, const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The range of one byte lets the callers shift the value by 24 without losing bits.
QSpinBox* msbSpin(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QStringLiteral("spMSB"));
    spin->setRange(0, 255);
    return spin;
}

QLabel* namedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The one is unsigned so that a shift up to bit 31 is well defined; the 437 page uses that bit.
quint32 deviceTypeBitOf(const QCheckBox* box, int bit)
{
    return box->isChecked() ? (quint32(1) << bit) : 0;
}

}  // namespace

// ---- DeviceTypePage ---------------------------------------------------------

DeviceTypePage::DeviceTypePage(int profile, QWidget* parent) : BaseObjectMask(parent), mProfile(profile)
{
    mObjectIndex = 0x1000;
    setWindowTitle(QStringLiteral("Form"));
}

// Puts the profile into the low word and drops whatever `additional` has there. For profile 401
// and additional bits 0x00030000 the value is 0x00030191.
QString DeviceTypePage::profileText(quint32 additional) const
{
    return hexText((additional & 0xFFFF0000u) | quint32(mProfile & 0xFFFF), 4);
}

// Shows the stored value and takes the baseline for saveData(). The page may belong to a newly
// picked profile, so showValue() has to cope with a value whose low word names another one.
bool DeviceTypePage::loadData()
{
    if (!mDatabase)
        return true;
    const QString stored = mDatabase->getSubIndexValue(mLine, mObjectIndex, 0);
    const quint32 value = parseNumber(stored);
    showValue(value, stored);
    // A page of another profile than the stored one writes on its first save.
    mHasBaseline = mProfile < 0 || int(value & 0xFFFF) == mProfile;
    // The baseline is what the widgets compose, not the stored text, and so must be taken after
    // showValue(). A stored value in another notation, or with bits the page has no widget for,
    // then does not look like a user change.
    mBaseline = composedText();
    return true;
}

// Writes only after a change, so opening and saving a page of the stored profile leaves the stored
// text as it was. The result is true even when the database does not take the value.
bool DeviceTypePage::saveData()
{
    if (!mDatabase)
        return true;
    const QString text = composedText();
    if (mHasBaseline && text == mBaseline)
        return true;
    // The baseline moves on only after a successful write; after a failed one the next save tries
    // again.
    if (mDatabase->setSubIndexValue(mLine, mObjectIndex, 0, text)) {
        mHasBaseline = true;
        mBaseline = text;
    }
    return true;
}

// ---- OtherDeviceTypeForm ------------------------------------------------------

OtherDeviceTypeForm::OtherDeviceTypeForm(QWidget* parent) : DeviceTypePage(-1, parent)
{
    setObjectName(QStringLiteral("OtherDeviceTypeForm"));
    auto* vertical = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = namedLabel(tr("Value:"), "label", this);
    lineEdit = named(new QLineEdit(this), "lineEdit");
    lineEdit->setToolTip(tr("Device Type including additional information bits"));
    label->setBuddy(lineEdit);
    row->addWidget(label);
    row->addWidget(lineEdit);
    vertical->addLayout(row);
    vertical->addStretch();
}

// The text goes back just as typed, without profileText(), since this page has no profile number
// of its own to add.
QString OtherDeviceTypeForm::composedText() const
{
    return lineEdit->text();
}

// Shows the stored text itself rather than the parsed number, so its notation survives an edit of
// another part.
void OtherDeviceTypeForm::showValue(quint32, const QString& stored)
{
    lineEdit->setText(stored);
}

// ---- DeviceType401Form ----------------------------------------------------------

DeviceType401Form::DeviceType401Form(QWidget* parent) : DeviceTypePage(401, parent)
{
    setObjectName(QStringLiteral("DeviceType401Form"));
    auto* vertical = new QVBoxLayout(this);
    auto* io = named(new QGroupBox(tr("I/O functionality"), this), "groupBox");
    auto* grid = new QGridLayout(io);
    cbBit16 = bitBox(io, tr("Digital Inputs (bit 16)"), "cbBit16");
    cbBit17 = bitBox(io, tr("Digital Outputs (bit 17)"), "cbBit17");
    cbBit18 = bitBox(io, tr("Analogue Inputs (bit 18)"), "cbBit18");
    cbBit19 = bitBox(io, tr("Analogue Outputs (bit19)"), "cbBit19");
    grid->addWidget(cbBit16, 0, 0);
    grid->addWidget(cbBit17, 0, 1);
    grid->addWidget(cbBit18, 1, 0);
    grid->addWidget(cbBit19, 1, 1);
    vertical->addWidget(io);

    auto* mapping = named(new QGroupBox(tr("Mapping Information"), this), "groupBox_2");
    auto* mappingLayout = new QVBoxLayout(mapping);
    cbBit23 = bitBox(mapping, tr(" Device-specific PDO mapping is supported (bit 20)"), "cbBit23");
    mappingLayout->addWidget(cbBit23);
    vertical->addWidget(mapping);

    auto* specific = named(new QGroupBox(tr("Specific functionality"), this), "groupBox_3");
    auto* specificLayout = new QHBoxLayout(specific);
    auto* label = namedLabel(tr("Value (MSB):"), "label", specific);
    spMSB = msbSpin(specific);
    label->setBuddy(spMSB);
    specificLayout->addWidget(label);
    specificLayout->addWidget(spMSB);
    specificLayout->addStretch();
    vertical->addWidget(specific);
    vertical->addStretch();
}

QString DeviceType401Form::composedText() const
{
    // The spin box fills bits 24 to 31 and the check boxes stay below them, so the parts can be
    // joined with OR. Digital and analogue inputs with an MSB of 2 give 0x02050191.
    const quint32 bits = deviceTypeBitOf(cbBit16, 16) | deviceTypeBitOf(cbBit17, 17) | deviceTypeBitOf(cbBit18, 18) | deviceTypeBitOf(cbBit19, 19)
        | deviceTypeBitOf(cbBit23, 23) | (quint32(spMSB->value()) << 24);
    return profileText(bits);
}

void DeviceType401Form::showValue(quint32 value, const QString&)
{
    cbBit16->setChecked(value & (1u << 16));
    cbBit17->setChecked(value & (1u << 17));
    cbBit18->setChecked(value & (1u << 18));
    cbBit19->setChecked(value & (1u << 19));
    cbBit23->setChecked(value & (1u << 23));
    spMSB->setValue(int(value >> 24));
}

// ---- DeviceType402Form ----------------------------------------------------------

DeviceType402Form::DeviceType402Form(QWidget* parent) : DeviceTypePage(402, parent)
{
    setObjectName(QStringLiteral("DeviceType402Form"));
    auto* vertical = new QVBoxLayout(this);
    auto* selection = named(new QGroupBox(tr("Device selection"), this), "groupBox_4");
    auto* selectionLayout = new QHBoxLayout(selection);
    auto* deviceLabel = namedLabel(tr("Device:"), "label_2", selection);
    comboBox = named(new QComboBox(selection), "comboBox");
    // The item data is the device code and not the row number: "Stepper Motor" is row 3 but has
    // code 4. Reading and selecting therefore go by the data.
    comboBox->addItem(QStringLiteral("-"), 0);
    comboBox->addItem(tr("Frequency Converter"), 1);
    comboBox->addItem(tr("Servo Drives"), 2);
    comboBox->addItem(tr("Stepper Motor"), 4);
    deviceLabel->setBuddy(comboBox);
    selectionLayout->addWidget(deviceLabel);
    selectionLayout->addWidget(comboBox, 1);
    vertical->addWidget(selection);

    auto* mapping = named(new QGroupBox(tr("Mapping Information"), this), "groupBox_2");
    auto* mappingLayout = new QVBoxLayout(mapping);
    cbBit22 = bitBox(mapping, tr(" Device-type-specific PDO mapping is supported (bit 22)"), "cbBit22");
    mappingLayout->addWidget(cbBit22);
    vertical->addWidget(mapping);

    auto* specific = named(new QGroupBox(tr("Specific functionality"), this), "groupBox_3");
    auto* specificLayout = new QHBoxLayout(specific);
    auto* label = namedLabel(tr("manufacturer-specific data(MSB):"), "label", specific);
    label->setTextFormat(Qt::RichText);
    spMSB = msbSpin(specific);
    label->setBuddy(spMSB);
    specificLayout->addWidget(label);
    specificLayout->addWidget(spMSB);
    specificLayout->addStretch();
    vertical->addWidget(specific);
    vertical->addStretch();
}

QString DeviceType402Form::composedText() const
{
    // The device code starts at bit 16 and shares its byte with the mapping flag in bit 22. The
    // codes in the combo reach 4 at most, so the two do not collide.
    const quint32 device = quint32(comboBox->currentData().toInt()) & 0xFF;
    return profileText((device << 16) | deviceTypeBitOf(cbBit22, 22) | (quint32(spMSB->value()) << 24));
}

void DeviceType402Form::showValue(quint32 value, const QString&)
{
    // Four bits are enough for the code and keep the flag in bit 22 out of it: 0x00420192 has 0x42
    // in that byte, which splits into code 2, "Servo Drives", and the flag. A code without an
    // entry, such as 3, is shown as "-".
    if (!selectComboItemByValue(comboBox, int((value >> 16) & 0xF)))
        comboBox->setCurrentIndex(0);
    cbBit22->setChecked(value & (1u << 22));
    spMSB->setValue(int(value >> 24));
}

// ---- DeviceType406Form ----------------------------------------------------------

DeviceType406Form::DeviceType406Form(QWidget* parent) : DeviceTypePage(406, parent)
{
    setObjectName(QStringLiteral("DeviceType406Form"));
    auto* vertical = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = namedLabel(tr("Encoder Type:"), "label", this);
    comboBox = named(new QComboBox(this), "comboBox");
    comboBox->setMaxVisibleItems(17);
    const char* const types[] = {
        QT_TR_NOOP("reserved"),
        QT_TR_NOOP("Single-turn absolute rotary encoder"),
        QT_TR_NOOP("Multi-turn absolute rotary encoder"),
        QT_TR_NOOP("Single-turn absolute rotary encoder with electronic turn-count"),
        QT_TR_NOOP("Incremental rotary encoder"),
        QT_TR_NOOP("Incremental rotary encoder with electronic counting"),
        QT_TR_NOOP("Incremental linear encoder"),
        QT_TR_NOOP("Incremental linear encoder with electronic counting"),
        QT_TR_NOOP("Absolute linear encoder"),
        QT_TR_NOOP("Absolute linear encoder with cyclic coding"),
        QT_TR_NOOP("Multi-sensor encoder interface"),
    };
    int code = 0;
    // The encoder code is the position in the list, so a new type belongs at the end; an insertion
    // would shift the codes of the types after it.
    for (const char* type : types)
        comboBox->addItem(tr(type), code++);
    label->setBuddy(comboBox);
    row->addWidget(label);
    row->addWidget(comboBox, 1);
    vertical->addLayout(row);
    vertical->addStretch();
}

QString DeviceType406Form::composedText() const
{
    // The code takes the whole byte above the profile number: "Multi-sensor encoder interface" is
    // code 10 and gives 0x000A0196.
    return profileText((quint32(comboBox->currentData().toInt()) & 0xFF) << 16);
}

void DeviceType406Form::showValue(quint32 value, const QString&)
{
    // Codes above 10 have no entry and are shown as "reserved", the entry for code 0. As the
    // baseline is composed from that entry, the stored code stays until the user changes the
    // selection.
    if (!selectComboItemByValue(comboBox, int((value >> 16) & 0xFF)))
        comboBox->setCurrentIndex(0);
}

// ---- DeviceType410Form ----------------------------------------------------------

DeviceType410Form::DeviceType410Form(QWidget* parent) : DeviceTypePage(410, parent)
{
    setObjectName(QStringLiteral("DeviceType410Form"));
    auto* vertical = new QVBoxLayout(this);
    const auto addRow = [this, vertical](const QString& text, const char* labelName, QComboBox* combo) {
        auto* row = new QHBoxLayout;
        auto* label = namedLabel(text, labelName, this);
        label->setMinimumWidth(110);
        label->setBuddy(combo);
        row->addWidget(label);
        row->addWidget(combo);
        row->addStretch();
        vertical->addLayout(row);
    };
    cbClass = named(new QComboBox(this), "cbClass");
    // Row numbers serve as field values in all three combos, with one exception: the last class
    // row stands for 0xFF and is translated in on_cbClass_currentIndexChanged().
    cbClass->addItems({tr("0x00 reserved"), tr("0x01 Class 1"), tr("0x02 Class 2"), tr("0x03 Class 3"),
                       tr("0x04 Class 4"), tr("0x05 reserved"), tr("0x06 reserved"), tr("0xFF reserved")});
    cbPDO = named(new QComboBox(this), "cbPDO");
    cbPDO->addItems({tr("0 Default PDO mapping"), tr("1 Special 1 PDO mapping"), tr("2 Special 2 PDO mapping"),
                     tr("3 reserved"), tr("4 reserved"), tr("5 reserved"), tr("6 reserved"),
                     tr("7 Manufacturer specific PDO mapping")});
    cbSRDO = named(new QComboBox(this), "cbSRDO");
    cbSRDO->addItems({tr("0 CANopen Safety is not supported (SRDO mapping not supported)"), tr("1 reserved"),
                      tr("2 reserved"), tr("3 reserved"), tr("4 reserved"), tr("5 reserved"),
                      tr("6 CANopen Safety is supported (Default SRDO mapping)"),
                      tr("7 CANopen Safety is supported (Manufacturer-specific SRDO mapping)")});
    addRow(tr("Incliometer Class:"), "label", cbClass);
    addRow(tr("PDO Mapping:"), "label_2", cbPDO);
    addRow(tr("SRDO Mapping:"), "label_3", cbSRDO);
    vertical->addStretch();
    auto* valueRow = new QHBoxLayout;
    edtObjValue = named(new QLineEdit(this), "edtObjValue");
    edtObjValue->setEnabled(false);
    valueRow->addWidget(namedLabel(tr("Object Value:"), "label_4", this));
    valueRow->addWidget(edtObjValue);
    vertical->addLayout(valueRow);

    // The signals are connected only after the combos are filled, because adding the first item
    // already changes the current index and would run the handlers.
    connect(cbClass, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceType410Form::on_cbClass_currentIndexChanged);
    connect(cbPDO, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceType410Form::on_cbPDO_currentIndexChanged);
    connect(cbSRDO, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceType410Form::on_cbSRDO_currentIndexChanged);
    refresh();
}

// The disabled line edit doubles as the source of the saved text, so each change of mValue must be
// followed by refresh().
QString DeviceType410Form::composedText() const
{
    return edtObjValue->text();
}

void DeviceType410Form::showValue(quint32 value, const QString&)
{
    // A value of another profile is not reinterpreted; the page then starts from a plain 410 with
    // all fields zero.
    mValue = (value & 0xFFFF) == 410 ? value : 410;
    refresh();
}

// Brings the three combos and the value text in line with mValue. Class is read from bits 16 to
// 18, PDO mapping from bits 24 to 26 and SRDO mapping from bits 27 to 29; a class byte of 0xFF
// thus gives 7, the row made for it.
void DeviceType410Form::refresh()
{
    // setCurrentIndex() triggers the change handlers, and mShowing makes setField() ignore them.
    // Otherwise merely showing a class byte of 0x0B, which selects row 3, would rewrite it to
    // 0x03.
    mShowing = true;
    cbClass->setCurrentIndex(int((mValue >> 16) & 7));
    cbPDO->setCurrentIndex(int((mValue >> 24) & 7));
    cbSRDO->setCurrentIndex(int((mValue >> 27) & 7));
    edtObjValue->setText(hexText(mValue, 8));
    mShowing = false;
}

// Replaces one field of mValue and keeps the other bits, including those no combo shows. `mask` is
// the unshifted width of the field and also limits `field`.
void DeviceType410Form::setField(int shift, quint32 mask, quint32 field)
{
    if (mShowing)
        return;
    // With mValue at 0x0001019A, PDO mapping 7 clears and sets the bits of 0x07000000 and gives
    // 0x0701019A; SRDO mapping 6 then adds 0x30000000 and gives 0x3701019A.
    mValue = (mValue & ~(mask << shift)) | ((field & mask) << shift);
    refresh();
}

// Replaces the whole class byte, although refresh() looks at its low three bits only. An index of
// -1 means no selection and leaves the value alone.
void DeviceType410Form::on_cbClass_currentIndexChanged(int index)
{
    if (index >= 0)
        setField(16, 0xFF, index == 7 ? 0xFF : quint32(index));
}

void DeviceType410Form::on_cbPDO_currentIndexChanged(int index)
{
    if (index >= 0)
        setField(24, 7, quint32(index));
}

void DeviceType410Form::on_cbSRDO_currentIndexChanged(int index)
{
    if (index >= 0)
        setField(27, 7, quint32(index));
}

// ---- DeviceType437Form ----------------------------------------------------------

DeviceType437Form::DeviceType437Form(QWidget* parent) : DeviceTypePage(437, parent)
{
    setObjectName(QStringLiteral("DeviceType437Form"));
    auto* vertical = new QVBoxLayout(this);
    groupBox = named(new QGroupBox(tr("Virtual Devices"), this), "groupBox");
    auto* column = new QVBoxLayout(groupBox);
    // The order sets the bits: the first text gets bit 16 and the sixteenth bit 31, which fills
    // the high word. Moving a text changes the meaning of stored values.
    const char* const texts[] = {
        QT_TR_NOOP("Photovoltaic controller"),       QT_TR_NOOP(" Photovoltaic inverter"),
        QT_TR_NOOP("Data logger"),                   QT_TR_NOOP("Data monitor"),
        QT_TR_NOOP("Wind speed sensor"),             QT_TR_NOOP("Wind direction sensor"),
        QT_TR_NOOP("Temperatur sensor"),             QT_TR_NOOP("Solar panel tracking"),
        QT_TR_NOOP("Generic digital input module"),  QT_TR_NOOP("Generic digital output module"),
        QT_TR_NOOP("Generic analogue input module"), QT_TR_NOOP("Generic analogue output module"),
        QT_TR_NOOP("Energy sensor"),                 QT_TR_NOOP("Power sensor"),
        QT_TR_NOOP("Radiation sensor"),              QT_TR_NOOP("Additional virtual devices"),
    };
    int bit = 16;
    for (const char* text : texts) {
        auto* box = new QCheckBox(tr(text), groupBox);
        box->setObjectName(QStringLiteral("cbBit%1").arg(bit++));
        column->addWidget(box);
    }
    vertical->addWidget(groupBox);
    vertical->addStretch();
}

// Recovers the bit of each check box from its object name, "cbBit17" giving 17. The names set in
// the constructor are therefore part of the data path and must keep this form with two digits.
QList<QPair<QCheckBox*, int>> DeviceType437Form::bitBoxes() const
{
    QList<QPair<QCheckBox*, int>> boxes;
    // The children of the group box also include its layout, which the cast filters out.
    for (QObject* child : groupBox->children()) {
        auto* box = qobject_cast<QCheckBox*>(child);
        if (!box || !box->objectName().startsWith(QLatin1String("cbBit")))
            continue;
        bool ok = false;
        const int bit = box->objectName().mid(5, 2).toInt(&ok);
        if (ok)
            boxes.append({box, bit % 32});
    }
    return boxes;
}

QString DeviceType437Form::composedText() const
{
    quint32 value = 0;
    // The inverter in bit 17 and the energy sensor in bit 28 together give 0x100201B5.
    for (const auto& [box, bit] : bitBoxes())
        value |= deviceTypeBitOf(box, bit);
    return profileText(value);
}

void DeviceType437Form::showValue(quint32 value, const QString&)
{
    for (const auto& [box, bit] : bitBoxes())
        box->setChecked(value & (quint32(1) << bit));
}

// ---- DeviceType447Form ----------------------------------------------------------

namespace {

// The position is the device number used for the check box name and for the bit in the stored
// masks, so the order must not change. Entries from 32 on fall into the second mask. The
// translation context has to match the class, as the constructor looks the texts up with tr().
const char* const kCarDevices[] = {
    QT_TRANSLATE_NOOP("DeviceType447Form", "IVN gateway class 0"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "IVN gateway class 1"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "IVN gateway class 2"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "IVN gateway class 3"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Fire extinguishing system"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Emergency fresh-air"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Power supply"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Discrete inputs"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Terminal"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "GPS"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Navigation system"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Taximeter"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Printer"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Real time clock"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Driver identification"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Tariff display"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Taxi alarm system"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Radio"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Audio switch"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Roof bar light"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Roof bar sound "),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Blue light flash module"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Roof bar controller"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Radio controller"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Handicap controller"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Radio hand-free conversation"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Tester/tool"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Information signaler"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Video"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Data recorder"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Switch keypard"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Input output switch"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Engine control"),
    QT_TRANSLATE_NOOP("DeviceType447Form", "Active speed control"),
};
constexpr int kCarDeviceCount = int(sizeof(kCarDevices) / sizeof(kCarDevices[0]));

}  // namespace

DeviceType447Form::DeviceType447Form(QWidget* parent) : DeviceTypePage(447, parent)
{
    setObjectName(QStringLiteral("DeviceType447Form"));
    auto* vertical = new QVBoxLayout(this);
    auto* versionRow = new QHBoxLayout;
    auto* versionLabel = namedLabel(tr("Profile Version:"), "label", this);
    cbVersion = named(new QComboBox(this), "cbVersion");
    cbVersion->addItems({QStringLiteral("1.0"), QStringLiteral("2.0"), tr("reserved")});
    versionLabel->setBuddy(cbVersion);
    versionRow->addWidget(versionLabel);
    versionRow->addWidget(cbVersion);
    versionRow->addStretch();
    vertical->addLayout(versionRow);
    auto* line = named(new QFrame(this), "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    vertical->addWidget(line);
    vertical->addWidget(namedLabel(tr("Virtual devices"), "label_2", this));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    // The numbered object names are how checkBox() finds the boxes again; the grid takes two of
    // them per row.
    for (int n = 0; n < kCarDeviceCount; ++n) {
        auto* box = new QCheckBox(tr(kCarDevices[n]), this);
        box->setObjectName(QStringLiteral("checkBox%1").arg(n));
        grid->addWidget(box, n / 2, n % 2);
    }
    vertical->addLayout(grid);
    vertical->addStretch();
}

// Null when there is no device with that number, which the callers rely on when they walk through
// all 64 possible bits.
QCheckBox* DeviceType447Form::checkBox(int n) const
{
    return findChild<QCheckBox*>(QStringLiteral("checkBox%1").arg(n));
}

// Holds the profile version only, as the devices go into their own object. The low word 0x01bf is
// 447 and the high word is 0 for version 1.0, 1 for 2.0 and 2 for "reserved".
QString DeviceType447Form::composedText() const
{
    switch (cbVersion->currentIndex()) {
    case 0:
        return QStringLiteral("0x000001bf");
    case 1:
        return QStringLiteral("0x000101bf");
    default:
        return QStringLiteral("0x000201bf");
    }
}

// Collects the 32 devices from `first` on into one mask, with device `first` at bit 0. For first =
// 32 only devices 32 and 33 have a box, so "Engine control" becomes bit 0 and "Active speed
// control" bit 1.
quint32 DeviceType447Form::deviceMask(int first) const
{
    quint32 mask = 0;
    for (int n = first; n < first + 32; ++n) {
        if (const QCheckBox* box = checkBox(n))
            mask |= deviceTypeBitOf(box, n - first);
    }
    return mask;
}

void DeviceType447Form::showValue(quint32 value, const QString&)
{
    // The shift is done on a signed number, so a value with bit 31 set gives a negative version.
    // That ends in "reserved", as does every version other than 0 and 1.
    const qint32 version = qint32(value) >> 16;
    cbVersion->setCurrentIndex(version == 0 ? 0 : version == 1 ? 1 : 2);
}

bool DeviceType447Form::loadData()
{
    // The base class loads and saves through mObjectIndex, so it is set to the device type before
    // the base load runs.
    mObjectIndex = 0x1000;
    DeviceTypePage::loadData();
    if (!mDatabase)
        return true;
    for (int part = 0; part < 2; ++part) {
        // Part 0 is sub-index 1 with devices 0 to 31, part 1 is sub-index 2 with devices from 32
        // on.
        const quint32 mask = parseNumber(mDatabase->getSubIndexValue(mLine, kVirtualDevices, quint8(part + 1)));
        for (int bit = 0; bit < 32; ++bit) {
            if (QCheckBox* box = checkBox(part * 32 + bit))
                box->setChecked(mask & (quint32(1) << bit));
        }
        // Taken back from the boxes instead of from `mask`, so stored bits without a box do not
        // count as a change when saving.
        mLoadedDevices[part] = deviceMask(part * 32);
    }
    return true;
}

// Saves the version through the base class and then each device mask by its own comparison, so a
// change of devices is written even when the version stays the same.
bool DeviceType447Form::saveData()
{
    DeviceTypePage::saveData();
    if (!mDatabase)
        return true;
    for (int part = 0; part < 2; ++part) {
        const quint32 mask = deviceMask(part * 32);
        if (mask == mLoadedDevices[part])
            continue;
        // The mask is written as a decimal number: "GPS" alone is device 9 and gives "512" in
        // sub-index 1. The remembered mask changes only on success, which leaves a failed write to
        // be repeated by the next save.
        if (mDatabase->setSubIndexValue(mLine, kVirtualDevices, quint8(part + 1), QString::number(mask)))
            mLoadedDevices[part] = mask;
    }
    return true;
}

// ---- DeviceType454Form ----------------------------------------------------------

DeviceType454Form::DeviceType454Form(QWidget* parent) : DeviceTypePage(454, parent)
{
    setObjectName(QStringLiteral("DeviceType454Form"));
    auto* vertical = new QVBoxLayout(this);
    auto* group = named(new QGroupBox(tr("Profile-specific settings"), this), "groupBox");
    auto* column = new QVBoxLayout(group);
    cbBit16 = bitBox(group, tr("EnergyBus controller supported"), "cbBit16");
    cbBit24 = bitBox(group, tr("Active device"), "cbBit24");
    cbBit25 = bitBox(group, tr("Device changeable by end-user"), "cbBit25");
    cbBit26 = bitBox(group, tr("Manufacturer-specific functionality supported"), "cbBit26");
    cbBit27 = bitBox(group, tr("Masterless mode supported"), "cbBit27");
    for (QCheckBox* box : {cbBit16, cbBit24, cbBit25, cbBit26, cbBit27})
        column->addWidget(box);
    vertical->addWidget(group);
    vertical->addStretch();
}

// Bit 16 and bits 24 to 27 are the ones this page can set. A controller that is an active device
// gives 0x010101C6.
QString DeviceType454Form::composedText() const
{
    return profileText(deviceTypeBitOf(cbBit16, 16) | deviceTypeBitOf(cbBit24, 24) | deviceTypeBitOf(cbBit25, 25) | deviceTypeBitOf(cbBit26, 26)
                       | deviceTypeBitOf(cbBit27, 27));
}

void DeviceType454Form::showValue(quint32 value, const QString&)
{
    cbBit16->setChecked(value & (1u << 16));
    cbBit24->setChecked(value & (1u << 24));
    cbBit25->setChecked(value & (1u << 25));
    cbBit26->setChecked(value & (1u << 26));
    cbBit27->setChecked(value & (1u << 27));
}
