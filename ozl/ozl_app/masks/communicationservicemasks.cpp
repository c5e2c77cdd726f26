/*
 * Forms that add CANopen communication objects to a line: heartbeat, SYNC, node guarding, TIME,
 * emergency, NMT inhibit time and SDO clients. Saving follows one pattern: ask before an existing
 * object is replaced, copy the object from a ServiceTemplate into the line, then write the form's
 * values over the copied ones. The copy must come before the values, or it would replace them.
 * saveData returns false when there is no database, the template does not open or the user
 * declines. The TIME and NMT forms can also edit an object that the line already has.
 */
#include "masks/communicationservicemasks.h"

#include "masks/servicetemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is set here, before a caller sets a value: QSpinBox cuts values to its range, and the
// default range ends at 99. The parent owns the box.
QSpinBox* serviceSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int step = 1,
                  const QString& suffix = QString())
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setSuffix(suffix);
    return spin;
}

QLabel* serviceLabel(const QString& text, const char* name, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    if (buddy)
        result->setBuddy(buddy);
    return result;
}

// A group box with a grid, above a stretch, as the whole form.
QGridLayout* groupForm(QWidget* form, QVBoxLayout* vertical, QGroupBox*& box, const QString& title)
{
    // box is an output: the caller needs it as the parent of the widgets it puts into the returned
    // grid.
    box = new QGroupBox(title, form);
    box->setObjectName(QStringLiteral("groupBox"));
    auto* inner = new QVBoxLayout(box);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    inner->addLayout(grid);
    // setUpForm named this layout "verticalLayout", a name the box's inner layout has just taken,
    // so the outer one is renamed.
    vertical->setObjectName(QStringLiteral("verticalLayout_2"));
    vertical->addWidget(box);
    // The stretch takes the spare height and keeps the box at the top of the form.
    vertical->addStretch();
    return grid;
}

// Suffixes are display only; value() of the spin box returns the bare number.
const QString kMs = QStringLiteral(" ms");
const QString kUs = QStringLiteral(" \u00b5s");

}  // namespace

// ---- ServiceMask ------------------------------------------------------------

bool ServiceMask::askAndCopy(const ServiceTemplate& tpl, quint16 index)
{
    // Asked before the copy, so a refusal leaves the stored object as it was. The template must be
    // open already.
    if (!confirmOverwrite(mLine, index))
        return false;
    tpl.copyTo(mDatabase, mLine, index, index);
    return true;
}

void ServiceMask::setValue(quint16 index, const QString& value, quint8 sub)
{
    // Uses mDatabase unchecked; each saveData here returns early when it is null.
    mDatabase->setSubIndexValue(mLine, index, sub, value);
}

// Needs the object with its sub-index 1 in the line already, because that entry is the pattern for
// the others. With a count of 0 only the count is written.
void ServiceMask::fillEntries(quint16 index, int count, const std::function<QString(int)>& value)
{
    setValue(index, QString::number(count));
    for (int k = 1; k <= count; ++k) {
        // Entries from 2 on start as copies of entry 1, which by then holds value(1); the write
        // that follows replaces it with the entry's own value. Entry 1 must not be copied onto
        // itself.
        if (k > 1)
            mDatabase->copySubIndex(mLine, index, 1, quint8(k));
        setValue(index, value(k), quint8(k));
    }
}

// ---- HeartbeatServiceMaskForm -------------------------------------------------

HeartbeatServiceMaskForm::HeartbeatServiceMaskForm(QWidget* parent) : ServiceMask(parent)
{
    // The two radio buttons share the group box as parent, which makes them exclusive. Neither is
    // checked here, and saveData adds nothing as long as that stays so.
    setObjectName(QStringLiteral("HeartbeatServiceMaskForm"));
    QGridLayout* grid = groupForm(this, setUpForm(400, 628), groupBox, tr("Heartbeat Settings"));
    rbProd = named(new QRadioButton(tr("Heartbeat Producer"), groupBox), "rbProd");
    rbCon = named(new QRadioButton(tr("Heartbeat Consumer"), groupBox), "rbCon");
    spProd = serviceSpinBox(groupBox, "spProd", 0, 65000, 100, kMs);
    spCon = serviceSpinBox(groupBox, "spCon", 0, 127);
    spCon->setValue(1);
    spConTime = serviceSpinBox(groupBox, "spConTime", 0, 65535, 100, kMs);
    label = ::serviceLabel(tr("Heartbeat Producer Interval:"), "label", groupBox, spProd);
    label_2 = ::serviceLabel(tr("Number of Heartbeat Consumers:"), "label_2", groupBox, spCon);
    label_3 = ::serviceLabel(tr("Heartbeat Consumer Time (default):"), "label_3", groupBox, spConTime);
    grid->addWidget(rbProd, 0, 0);
    grid->addWidget(rbCon, 1, 0);
    grid->addWidget(label, 2, 0);
    grid->addWidget(spProd, 2, 1);
    grid->addWidget(label_2, 3, 0);
    grid->addWidget(spCon, 3, 1);
    grid->addWidget(label_3, 4, 0);
    grid->addWidget(spConTime, 4, 1);
    // clicked comes from the user alone; a setChecked from code would not run these slots or
    // switch the fields.
    connect(rbProd, &QRadioButton::clicked, this, &HeartbeatServiceMaskForm::on_rbProd_clicked);
    connect(rbCon, &QRadioButton::clicked, this, &HeartbeatServiceMaskForm::on_rbCon_clicked);
}

void HeartbeatServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (!checked)
        return;
    // The casts give the braced list one element type; QLabel* and QSpinBox* alone would not let
    // the compiler deduce it.
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(spProd)})
        widget->setEnabled(true);
    for (QWidget* widget : {static_cast<QWidget*>(label_2), static_cast<QWidget*>(spCon),
                            static_cast<QWidget*>(label_3), static_cast<QWidget*>(spConTime)})
        widget->setEnabled(false);
}

// Mirror of on_rbProd_clicked: the fields of the role not chosen are disabled but keep their
// values.
void HeartbeatServiceMaskForm::on_rbCon_clicked(bool checked)
{
    if (!checked)
        return;
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(spProd)})
        widget->setEnabled(false);
    for (QWidget* widget : {static_cast<QWidget*>(label_2), static_cast<QWidget*>(spCon),
                            static_cast<QWidget*>(label_3), static_cast<QWidget*>(spConTime)})
        widget->setEnabled(true);
}

// Adds either the producer object 0x1017 or the consumer list 0x1016. The two come from different
// templates: 0x1017 from the new-project one, 0x1016 from the services one, so each branch opens
// its own.
bool HeartbeatServiceMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    // Read once before any question opens, so the values written are those the form held when the
    // save began.
    const int producerTime = spProd->value();
    const int consumers = spCon->value();
    const int consumerTime = spConTime->value();
    if (rbProd->isChecked()) {
        if (!confirmOverwrite(mLine, 0x1017))
            return false;
        ServiceTemplate tpl;
        if (!tpl.open(ServiceTemplate::newProjectPath(), this))
            return false;
        tpl.copyTo(mDatabase, mLine, 0x1017, 0x1017);
        // The object takes the time in ms, which is the unit of the spin box, so no conversion is
        // needed.
        setValue(0x1017, QString::number(producerTime));
    }
    // Leaves here after a producer save too, since the buttons exclude each other, and also when
    // no role was chosen.
    if (!rbCon->isChecked())
        return true;
    if (!confirmOverwrite(mLine, 0x1016))
        return false;
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    // The copy supplies the sub-index 1 that fillEntries multiplies. For k = 2 and 1500 ms the
    // entry is 2 * 65536 + 1500 = 132572, written as "0x205dc". The spin box ends at 65535, so the
    // time cannot run into the node-ID.
    tpl.copyTo(mDatabase, mLine, 0x1016, 0x1016);
    // Entry k: the consumed node-ID k in bits 16 to 23, the time in ms below.
    fillEntries(0x1016, consumers, [consumerTime](int k) { return hexText(quint64(k) * 65536 + quint64(consumerTime), 4); });
    return true;
}

// ---- SyncServiceMaskForm ------------------------------------------------------

SyncServiceMaskForm::SyncServiceMaskForm(QWidget* parent) : ServiceMask(parent)
{
    setObjectName(QStringLiteral("SyncServiceMaskForm"));
    QGridLayout* grid = groupForm(this, setUpForm(400, 548), groupBox, tr("SYNC Settings"));
    rbProd = named(new QRadioButton(tr("Sync Producer"), groupBox), "rbProd");
    rbCon = named(new QRadioButton(tr("Sync Consumer"), groupBox), "rbCon");
    cbSyncInterval = named(new QCheckBox(tr("Communication Cycle Period:"), groupBox), "cbSyncInterval");
    spCycle = serviceSpinBox(groupBox, "spCycle", 0, 999999999, 1000, kUs);
    // 100000 µs is a cycle of 100 ms. It can be set only now that the range has been widened.
    spCycle->setValue(100000);
    cbSyncWindow = named(new QCheckBox(tr("Synchronous Window Length:"), groupBox), "cbSyncWindow");
    spWindowLength = serviceSpinBox(groupBox, "spWindowLength", 0, 999999999, 1, kUs);
    cbSyncCounter = named(new QCheckBox(tr("Sync Counter Value:"), groupBox), "cbSyncCounter");
    spSyncCounter = serviceSpinBox(groupBox, "spSyncCounter", 0, 240);
    grid->addWidget(rbProd, 0, 0);
    grid->addWidget(rbCon, 1, 0);
    grid->addWidget(cbSyncInterval, 2, 0);
    grid->addWidget(spCycle, 2, 1);
    grid->addWidget(cbSyncWindow, 3, 0);
    grid->addWidget(spWindowLength, 3, 1);
    grid->addWidget(cbSyncCounter, 4, 0);
    grid->addWidget(spSyncCounter, 4, 1);
    connect(rbProd, &QRadioButton::clicked, this, &SyncServiceMaskForm::on_rbProd_clicked);
    connect(rbCon, &QRadioButton::clicked, this, &SyncServiceMaskForm::on_rbCon_clicked);
    connect(cbSyncWindow, &QCheckBox::clicked, this, &SyncServiceMaskForm::on_cbSyncWindow_clicked);
    connect(cbSyncCounter, &QCheckBox::clicked, this, &SyncServiceMaskForm::on_cbSyncCounter_clicked);
    // Both signals are needed for different cases: clicked covers the user alone, while toggled
    // also fires when on_rbProd_clicked checks the box from code. A click that changes the state
    // runs both slots, with the same result.
    connect(cbSyncInterval, &QCheckBox::clicked, this, &SyncServiceMaskForm::on_cbSyncInterval_clicked);
    connect(cbSyncInterval, &QCheckBox::toggled, this, &SyncServiceMaskForm::on_cbSyncInterval_toggled);
}

// Reads nothing from the database, as this form only adds objects. The counter and window fields
// start disabled and are enabled by clicks on their check boxes.
bool SyncServiceMaskForm::loadData()
{
    spSyncCounter->setEnabled(false);
    spWindowLength->setEnabled(false);
    return true;
}

void SyncServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (!checked)
        return;
    // A SYNC producer needs a cycle period, so the box is checked and locked; saveData writes
    // 0x1006 for a producer in any case.
    cbSyncInterval->setChecked(true);
    cbSyncInterval->setEnabled(false);
    spCycle->setEnabled(true);
}

// For a consumer the period is optional: the box is unlocked but keeps its state, so it stays
// checked after a change from producer until the user clears it.
void SyncServiceMaskForm::on_rbCon_clicked(bool checked)
{
    if (checked)
        cbSyncInterval->setEnabled(true);
}

void SyncServiceMaskForm::on_cbSyncWindow_clicked(bool checked)
{
    spWindowLength->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncCounter_clicked(bool checked)
{
    spSyncCounter->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_clicked(bool checked)
{
    spCycle->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_toggled(bool checked)
{
    spCycle->setEnabled(checked);
}

// Writes 0x1005 for either role and then 0x1006, 0x1007 and 0x1019 as the form asks for them. Each
// object has its own overwrite question; a refusal ends the save there, and objects written before
// it stay.
bool SyncServiceMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    const bool producer = rbProd->isChecked();
    // No role chosen: nothing to add, which counts as success.
    if (!producer && !rbCon->isChecked())
        return true;
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    if (!askAndCopy(tpl, 0x1005))
        return false;
    if (producer) {
        // Read back after the copy, so the CAN-ID comes from the template. Bit 30 marks the device
        // as the one that generates SYNC: 0x80 becomes 0x40000080. A consumer keeps the template's
        // value unchanged.
        const quint32 cobId = parseNumber(mDatabase->getSubIndexValue(mLine, 0x1005, 0));
        setValue(0x1005, hexText(cobId | 0x40000000u, 4));
    }
    if (producer || cbSyncInterval->isChecked()) {
        if (!askAndCopy(tpl, 0x1006))
            return false;
        // The period is stored in µs, as shown in the form; the window length below is as well.
        setValue(0x1006, QString::number(spCycle->value()));
    }
    if (cbSyncWindow->isChecked()) {
        if (!askAndCopy(tpl, 0x1007))
            return false;
        setValue(0x1007, QString::number(spWindowLength->value()));
    }
    if (cbSyncCounter->isChecked()) {
        if (!askAndCopy(tpl, 0x1019))
            return false;
        setValue(0x1019, QString::number(spSyncCounter->value()));
    }
    return true;
}

// ---- NodeGuardingServiceMaskForm ----------------------------------------------

NodeGuardingServiceMaskForm::NodeGuardingServiceMaskForm(QWidget* parent) : ServiceMask(parent)
{
    setObjectName(QStringLiteral("NodeGuardingServiceMaskForm"));
    QVBoxLayout* vertical = setUpForm(400, 300);
    auto* grid = named(new QGridLayout, "gridLayout");
    // The limits match the objects: 0x100C is a 16-bit time in ms, 0x100D an 8-bit factor. Their
    // product is the node's life time, for example 100 ms * 3 = 300 ms.
    spGuardTime = serviceSpinBox(this, "spGuardTime", 0, 65535, 100, kMs);
    spLifeTime = serviceSpinBox(this, "spLifeTime", 0, 255);
    grid->addWidget(serviceLabel(tr("Guard Time:"), "label", this, spGuardTime), 0, 0);
    grid->addWidget(spGuardTime, 0, 1);
    grid->addWidget(serviceLabel(tr("Life Time Factor:"), "label_2", this, spLifeTime), 1, 0);
    grid->addWidget(spLifeTime, 1, 1);
    vertical->addLayout(grid);
    vertical->addStretch();
}

bool NodeGuardingServiceMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    // Both questions come before the first copy, because the two objects belong together:
    // declining either leaves both untouched. After a first refusal the second question is not
    // asked.
    if (!confirmOverwrite(mLine, 0x100C) || !confirmOverwrite(mLine, 0x100D))
        return false;
    tpl.copyTo(mDatabase, mLine, 0x100C, 0x100C);
    tpl.copyTo(mDatabase, mLine, 0x100D, 0x100D);
    setValue(0x100C, QString::number(spGuardTime->value()));
    setValue(0x100D, QString::number(spLifeTime->value()));
    return true;
}

// ---- TimeCobIdMaskForm ----------------------------------------------------------

TimeCobIdMaskForm::TimeCobIdMaskForm(QWidget* parent) : ServiceMask(parent)
{
    setObjectName(QStringLiteral("TimeCobIdMaskForm"));
    // The form serves this one object, so the index is fixed here and index() is right without a
    // call of setIndex.
    mObjectIndex = 0x1012;
    QVBoxLayout* vertical = setUpForm(496, 413);
    label = addTitle(vertical, tr("COB-ID Time Stamp Object"), 12, true, true);
    auto* grid = named(new QGridLayout, "gridLayout");
    cbConsumer = named(new QCheckBox(tr("Device is TIME consumer"), this), "cbConsumer");
    cbProducer = named(new QCheckBox(tr("Device is TIME producer"), this), "cbProducer");
    cbProducer_2 = named(new QCheckBox(tr("29-bit-ID (CAN extended frame)"), this), "cbProducer_2");
    cbProducer_2->setEnabled(false);
    // 0x100 is the CAN-ID CANopen predefines for TIME. In service mode loadData leaves the field
    // alone, so this is the value offered.
    edtCID = named(new QLineEdit(QStringLiteral("0x100"), this), "edtCID");
    grid->addWidget(cbConsumer, 0, 0, 1, 2);
    grid->addWidget(cbProducer, 1, 0, 1, 2);
    grid->addWidget(cbProducer_2, 2, 0, 1, 2);
    grid->addWidget(::serviceLabel(tr("11-bit CAN-ID:"), "label_2", this, edtCID), 3, 0);
    grid->addWidget(edtCID, 3, 1);
    // The empty third column takes the spare width, which keeps the fields next to their labels.
    grid->setColumnStretch(2, 1);
    vertical->addLayout(grid);
    vertical->addStretch();
}

bool TimeCobIdMaskForm::loadData()
{
    if (mServiceMode) {
        // With 0 as the loaded value, the change check in saveData lets any COB-ID other than 0
        // through to be written over the template's.
        mLoaded = 0;
        label->hide();
        return true;
    }
    if (!mDatabase)
        return false;
    // The whole number is kept for the comparison in saveData, while the form shows its parts:
    // 0xC0000100 checks both boxes and shows "0x100". Bit 31 means consumer, bit 30 producer, and
    // the low 11 bits are the CAN-ID.
    mLoaded = parseNumber(mDatabase->getSubIndexValue(mLine, 0x1012, 0));
    cbConsumer->setChecked(mLoaded & 0x80000000u);
    cbProducer->setChecked(mLoaded & 0x40000000u);
    edtCID->setText(hexText(mLoaded & 0x7FF, 3));
    return true;
}

// Rebuilds the COB-ID from the form: "0x100" with the consumer box checked gives 0x80000100.
// Outside service mode the existing object is edited without a question; in service mode it is
// asked about and copied from the template first.
bool TimeCobIdMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    quint64 cobId = parseNumber64(edtCID->text());
    if (cbConsumer->isChecked())
        cobId |= 0x80000000u;
    if (cbProducer->isChecked())
        cobId |= 0x40000000u;
    const quint32 written = quint32(cobId);
    if (mServiceMode) {
        if (!confirmOverwrite(mLine, 0x1012))
            return false;
        ServiceTemplate tpl;
        if (!tpl.open(ServiceTemplate::servicesPath(), this))
            return false;
        tpl.copyTo(mDatabase, mLine, 0x1012, 0x1012);
    }
    // An unchanged number is not written, so the stored text keeps its spelling, for example
    // decimal instead of hexadecimal.
    if (written == mLoaded)
        return true;
    // mLoaded follows a successful edit, so a second save has nothing to do. In service mode it
    // stays 0, and a further save writes again.
    if (mDatabase->setSubIndexValue(mLine, 0x1012, 0, hexText(written, 4)) && !mServiceMode)
        mLoaded = written;
    return true;
}

// ---- EmergenyServiceMaskForm ------------------------------------------------------

EmergenyServiceMaskForm::EmergenyServiceMaskForm(QWidget* parent) : ServiceMask(parent)
{
    setObjectName(QStringLiteral("EmergenyServiceMaskForm"));
    QVBoxLayout* vertical = setUpForm(441, 402);
    QGridLayout* grid = groupForm(this, vertical, groupBox, tr("Emergency Settings"));
    // groupForm has just renamed the outer layout; this restores the name from setUpForm, which
    // the box's inner layout carries too.
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    rbProducer = named(new QRadioButton(tr("Emergency Producer"), groupBox), "rbProducer");
    rbConsumer = named(new QRadioButton(tr("Emergency Consumer"), groupBox), "rbConsumer");
    cbInhibit = named(new QCheckBox(tr("Producer Inhibit Time:"), groupBox), "cbInhibit");
    // The object counts in units of 100 µs with 16 bits, so 6553 ms, stored as 65530, is the
    // largest whole number of ms that fits.
    spInhibit = serviceSpinBox(groupBox, "spInhibit", 0, 6553, 1, kMs);
    spConCount = serviceSpinBox(groupBox, "spConCount", 0, 127);
    spConCount->setValue(1);
    grid->addWidget(rbProducer, 0, 0);
    grid->addWidget(rbConsumer, 1, 0);
    grid->addWidget(cbInhibit, 2, 0);
    grid->addWidget(spInhibit, 2, 1);
    grid->addWidget(serviceLabel(tr("Number of EMCY Consumers:"), "label", groupBox, spConCount), 3, 0);
    grid->addWidget(spConCount, 3, 1);
    connect(rbConsumer, &QRadioButton::clicked, this, &EmergenyServiceMaskForm::on_rbConsumer_clicked);
    connect(rbProducer, &QRadioButton::clicked, this, &EmergenyServiceMaskForm::on_rbProducer_clicked);
}

// The inhibit time belongs to the producer alone, so the consumer role disables both its check box
// and its field; saveData ignores them for a consumer.
void EmergenyServiceMaskForm::on_rbConsumer_clicked()
{
    spConCount->setEnabled(true);
    spInhibit->setEnabled(false);
    cbInhibit->setEnabled(false);
}

void EmergenyServiceMaskForm::on_rbProducer_clicked()
{
    spConCount->setEnabled(false);
    spInhibit->setEnabled(true);
    cbInhibit->setEnabled(true);
}

// A consumer gets the list 0x1028; a producer gets 0x1014 and, if its box is checked, 0x1015. With
// no role chosen the template is still opened, but nothing is added.
bool EmergenyServiceMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    if (rbConsumer->isChecked()) {
        if (!askAndCopy(tpl, 0x1028))
            return false;
        // Entry k is the predefined EMCY identifier of node k, 0x80 + k: "0x0081" for node 1 up to
        // "0x00ff" for node 127, the upper limit of the spin box.
        fillEntries(0x1028, spConCount->value(), [](int k) { return hexText(quint64(0x80 + k), 4); });
        return true;
    }
    if (rbProducer->isChecked()) {
        if (!askAndCopy(tpl, 0x1014))
            return false;
        if (cbInhibit->isChecked()) {
            if (!askAndCopy(tpl, 0x1015))
                return false;
            // From ms to units of 100 µs: 25 ms is stored as 250. Within the range of the spin box
            // the mask changes nothing.
            setValue(0x1015, QString::number((spInhibit->value() * 10) & 0xFFFF));
        }
    }
    return true;
}

// ---- NMTMasterMaskForm ------------------------------------------------------------

NMTMasterMaskForm::NMTMasterMaskForm(QWidget* parent) : ServiceMask(parent)
{
    setObjectName(QStringLiteral("NMTMasterMaskForm"));
    QVBoxLayout* vertical = setUpForm(400, 300);
    auto* row = named(new QHBoxLayout, "horizontalLayout");
    // The upper limit gives 65000 units of 100 µs, which fits the 16-bit object.
    spNmtInhibit = serviceSpinBox(this, "spNmtInhibit", 0, 6500000, 100, kUs);
    row->addWidget(serviceLabel(tr("NMT inhibit time (\u00b5s):"), "label", this, spNmtInhibit));
    row->addWidget(spNmtInhibit);
    vertical->addLayout(row);
    vertical->addStretch();
}

bool NMTMasterMaskForm::loadData()
{
    // Multiplied in 64 bits, since a large stored number times 100 would overflow 32 bits, and
    // limited before the cast to int. A stored 50 shows as 5000 µs. Without the object the field
    // keeps its value.
    if (mDatabase && mDatabase->existsIndex(mLine, 0x102A))
        spNmtInhibit->setValue(int(qMin<quint64>(quint64(parseNumber(mDatabase->getSubIndexValue(mLine, 0x102A, 0))) * 100,
                                                  quint64(spNmtInhibit->maximum()))));
    return true;
}

bool NMTMasterMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    // An existing object is edited in place without a question; the template is needed only when
    // the line lacks it. The division below drops the remainder: 250 µs is stored as 2.
    if (!mDatabase->existsIndex(mLine, 0x102A)) {
        ServiceTemplate tpl;
        if (!tpl.open(ServiceTemplate::servicesPath(), this))
            return false;
        tpl.copyTo(mDatabase, mLine, 0x102A, 0x102A);
    }
    // The object counts in 100 us.
    setValue(0x102A, QString::number(spNmtInhibit->value() / 100));
    return true;
}

// ---- SDOClientMaskForm ------------------------------------------------------------

namespace {

// The index range CANopen reserves for SDO client parameters, 128 objects with both ends included.
constexpr quint16 kFirstSdoClient = 0x1280;
constexpr quint16 kLastSdoClient = 0x12FF;

}  // namespace

SDOClientMaskForm::SDOClientMaskForm(QWidget* parent) : ServiceMask(parent)
{
    setObjectName(QStringLiteral("SDOClientMaskForm"));
    QVBoxLayout* vertical = setUpForm(400, 300);
    auto* startRow = named(new QHBoxLayout, "horizontalLayout_2");
    spStartPos = serviceSpinBox(this, "spStartPos", 1, 127);
    spStartPos->setValue(1);
    spStartPos->setToolTip(tr("The start position indicates where to start with creating SDO clients. Position 1 "
                              "means object 0x1280."));
    startRow->addWidget(serviceLabel(tr("Start position:"), "label_2", this, spStartPos));
    startRow->addWidget(spStartPos);
    auto* numberRow = named(new QHBoxLayout, "horizontalLayout");
    spNumber = serviceSpinBox(this, "spNumber", 0, 127);
    spNumber->setToolTip(tr("This value indicates the number of SDO clients that shall be created."));
    numberRow->addWidget(serviceLabel(tr("Number of SDO Clients:"), "label", this, spNumber));
    numberRow->addWidget(spNumber);
    vertical->addLayout(startRow);
    vertical->addLayout(numberRow);
    vertical->addStretch();
}

bool SDOClientMaskForm::loadData()
{
    // Proposes the position after the clients already there: with three of them, position 4, which
    // is 0x1283. This counts objects and does not look for gaps, so the position may be taken;
    // saveData then asks before it overwrites.
    if (mDatabase)
        spStartPos->setValue((mDatabase->getIndices(mLine, kFirstSdoClient, kLastSdoClient).size() + 1) % 256);
    return true;
}

bool SDOClientMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    const int start = spStartPos->value();
    const int number = spNumber->value();
    // Positions count from 1: start 4 and number 3 give 0x1283 to 0x1285. With number 0, last lies
    // below first, so the loop does not run and the result is true. Plain int keeps the sums from
    // wrapping at 16 bits.
    const int first = kFirstSdoClient + start - 1;
    const int last = first + number - 1;
    // Checked for the whole range before anything is written, so a request that does not fit adds
    // no client at all: start 127 and number 3 would end at 0x1300.
    if (number > 0 && last > kLastSdoClient) {
        warn(tr("The SDO clients 0x%1 to 0x%2 do not all fit up to 0x%3. No SDO client was added.")
                 .arg(first, 4, 16, QLatin1Char('0'))
                 .arg(last, 4, 16, QLatin1Char('0'))
                 .arg(kLastSdoClient, 4, 16, QLatin1Char('0')));
        return false;
    }
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    for (int index = first; index <= last; ++index) {
        // Asked for each client in turn. A refusal stops the loop at that index; the clients
        // copied before it remain.
        if (!confirmOverwrite(mLine, quint16(index)))
            return false;
        // Every client is made from the template's first one, so source and target index differ
        // here, unlike in askAndCopy.
        tpl.copyTo(mDatabase, mLine, kFirstSdoClient, quint16(index));
    }
    return true;
}
