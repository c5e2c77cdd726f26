/*
 * Builds a form for a batch of consecutive PDOs and writes their communication and mapping objects
 * into the database line. The constructor creates the widgets, loadData refills the transmission
 * types and sets the enabled states, and the slots keep dependent widgets in step with the PDO
 * type and the check boxes. saveData checks the number range, then for each PDO copies a template
 * pair to two draft indexes, lets adjustTemplateCopy shape the drafts from the chosen options, and
 * copies them to their final indexes. The choices are compared as translated text, so combo box
 * entries and comparisons must use the same tr() strings.
 */
#include "masks/pdoservicemaskform.h"

#include "masks/servicetemplate.h"

#include "edition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves both as the top of the count box and as the highest PDO number saveData accepts. With
// 512, receive PDOs end at 0x15FF and their mappings at 0x17FF, just below the transmit range at
// 0x1800.
constexpr int kMaxPdos = 512;
// Where a PDO is put together inside the template before it is copied: the
// template's own first PDO stays as it was for every PDO of a run.
constexpr quint16 kDraftComm = 0x5FFE;
constexpr quint16 kDraftMapping = 0x5FFF;

}  // namespace

// The signals are connected last, so filling cbType here does not run
// on_cbType_currentIndexChanged, and cbMapping keeps the entries given to it by hand.
PDOServiceMaskForm::PDOServiceMaskForm(QWidget* parent) : BaseObjectMask(parent)
{
    setObjectName(QStringLiteral("PDOServiceMaskForm"));
    QVBoxLayout* vertical = setUpForm(499, 643);
    auto* grid = named(new QGridLayout, "gridLayout");
    for (int column = 0; column < 5; ++column)
        grid->setColumnStretch(column, 1);

    const auto label = [this](const QString& text, const char* name) { return named(new QLabel(text, this), name); };
    cbType = named(new QComboBox(this), "cbType");
    cbType->addItems({tr("Receive PDO"), tr("Transmit PDO"), tr("Receive MPDO"), tr("Transmit MPDO")});
    edtNumber = named(new QLineEdit(QStringLiteral("1"), this), "edtNumber");
    edtNumber->setMaxLength(3);
    edtNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    // The validator lets through 0 and numbers above 512; saveData does the real range check,
    // because it depends on the count too.
    edtNumber->setValidator(new QIntValidator(0, 999, edtNumber));
    edtNumber->setToolTip(tr("PDO Number"));
    spCount = named(new QSpinBox(this), "spCount");
    spCount->setRange(1, kMaxPdos);
    spCount->setToolTip(tr("Number of PDOs to be created at once."));
    labelMapping = label(tr("Mapping: "), "labelMapping");
    cbMapping = named(new QComboBox(this), "cbMapping");
    cbMapping->addItems({tr("static"), tr("dynamic")});
    cbTranstype = named(new QComboBox(this), "cbTranstype");
    cbInhibit = named(new QCheckBox(tr("Inhibit Time"), this), "cbInhibit");
    spInhits = named(new QSpinBox(this), "spInhits");
    // The object counts in 100 us in 16 bits: 6553 ms is the longest time.
    spInhits->setRange(0, 6553);
    spInhits->setSuffix(QStringLiteral(" ms"));
    cbEvent = named(new QCheckBox(tr("Event Timer"), this), "cbEvent");
    spEvent = named(new QSpinBox(this), "spEvent");
    spEvent->setRange(0, 65535);
    spEvent->setSuffix(QStringLiteral(" ms"));
    chSyncCounter = named(new QCheckBox(tr("Sync Counter"), this), "chSyncCounter");
    // Matches the first entry of cbType, "Receive PDO", for which on_cbType_activated also keeps
    // the sync counter off.
    chSyncCounter->setEnabled(false);
    edtSyncCounter = named(new QLineEdit(this), "edtSyncCounter");
    edtSyncCounter->setEnabled(false);

    grid->addWidget(label(tr("PDO Type:"), "label"), 0, 0);
    grid->addWidget(cbType, 0, 1, 1, 4);
    grid->addWidget(label(tr("PDO number:"), "label_2"), 1, 1);
    grid->addWidget(edtNumber, 1, 2);
    grid->addWidget(label(tr("PDO count:"), "label_3"), 1, 3);
    grid->addWidget(spCount, 1, 4);
    grid->addWidget(labelMapping, 3, 0);
    grid->addWidget(cbMapping, 3, 1, 1, 4);
    grid->addWidget(label(tr("Transmission Type:"), "label_5"), 4, 0);
    grid->addWidget(cbTranstype, 4, 1, 1, 4);
    grid->addWidget(cbInhibit, 5, 0);
    grid->addWidget(spInhits, 5, 1, 1, 4);
    grid->addWidget(cbEvent, 6, 0);
    grid->addWidget(spEvent, 6, 1, 1, 4);
    grid->addWidget(chSyncCounter, 7, 0);
    grid->addWidget(edtSyncCounter, 7, 1, 1, 4);
    vertical->addLayout(grid);
    vertical->addStretch();

    // clicked is emitted for user clicks but not for setChecked, so code that changes a box must
    // set the state of its value field itself.
    connect(cbInhibit, &QCheckBox::clicked, this, &PDOServiceMaskForm::on_cbInhibit_clicked);
    connect(cbEvent, &QCheckBox::clicked, this, &PDOServiceMaskForm::on_cbEvent_clicked);
    connect(chSyncCounter, &QCheckBox::clicked, this, &PDOServiceMaskForm::on_chSyncCounter_clicked);
    // textActivated reports only a choice made by the user, while currentIndexChanged also follows
    // changes made by code.
    connect(cbType, &QComboBox::textActivated, this, &PDOServiceMaskForm::on_cbType_activated);
    connect(cbType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PDOServiceMaskForm::on_cbType_currentIndexChanged);
}

bool PDOServiceMaskForm::isEnergyBusEdition() const
{
    return EditionInfo::current().energyBus;
}

// Rebuilds the transmission type list from the objects of the line. Each item carries its numeric
// type as item data, because rows and types differ: without the synchronous entries, row 0 is type
// 253.
bool PDOServiceMaskForm::loadData()
{
    cbTranstype->clear();
    // The synchronous types 0 to 240 need a SYNC message, so they are offered only when the line
    // has object 0x1005.
    if (mDatabase && mDatabase->existsIndex(mLine, 0x1005)) {
        cbTranstype->addItem(tr("0 - synchronous (acyclic)"), 0);
        cbTranstype->addItem(tr("1 - synchronous (cyclic every SYNC)"), 1);
        cbTranstype->addItem(tr("2 - synchronous (cyclic every 2nd SYNC)"), 2);
        cbTranstype->addItem(tr("3 - synchronous (cyclic every 3rd SYNC)"), 3);
        for (int n = 4; n <= 240; ++n)
            cbTranstype->addItem(tr("%1 - synchronous (cyclic every %1th SYNC)").arg(n), n);
    }
    cbTranstype->addItem(tr("253 - RTR-only (event-driven)"), 253);
    cbTranstype->addItem(tr("254 - event-driven (manufacturer-specific)"), 254);
    cbTranstype->addItem(tr("255 - event-driven (profile specific)"), 255);
    // Counting from the end finds type 254 whether or not the synchronous entries are there: row
    // 242 of 244, or row 1 of 3. The three event entries must therefore stay last.
    cbTranstype->setCurrentIndex(cbTranstype->count() - 2);
    spInhits->setEnabled(cbInhibit->isChecked());
    spEvent->setEnabled(cbEvent->isChecked());
    edtSyncCounter->setEnabled(chSyncCounter->isChecked());
    if (isEnergyBusEdition()) {
        cbTranstype->setCurrentIndex(cbTranstype->count() - 1);
        if (!mExpertFlag) {
            cbInhibit->setChecked(false);
            cbEvent->setChecked(false);
            chSyncCounter->setChecked(false);
        }
        // The casts give the braced list a single element type, which the loop needs to deduce it
        // from mixed widget classes.
        for (QWidget* widget : {static_cast<QWidget*>(cbTranstype), static_cast<QWidget*>(cbInhibit),
                                static_cast<QWidget*>(cbEvent), static_cast<QWidget*>(chSyncCounter)})
            widget->setEnabled(mExpertFlag);
    }
    return true;
}

void PDOServiceMaskForm::on_cbInhibit_clicked()
{
    spInhits->setEnabled(cbInhibit->isChecked());
}

void PDOServiceMaskForm::on_cbEvent_clicked()
{
    spEvent->setEnabled(cbEvent->isChecked());
}

void PDOServiceMaskForm::on_chSyncCounter_clicked()
{
    edtSyncCounter->setEnabled(chSyncCounter->isChecked());
}

// Relies on the order of cbType: rows 0 and 1 are plain PDOs, rows 2 and 3 are MPDOs.
void PDOServiceMaskForm::on_cbType_currentIndexChanged(int index)
{
    // Taken before clear(), which resets the current index to -1. The choice survives by position,
    // so "dynamic" in row 1 becomes "SAM".
    const int row = cbMapping->currentIndex();
    cbMapping->clear();
    if (index >= 2) {
        labelMapping->setText(tr("MPDO Mode:"));
        cbMapping->addItems({tr("DAM"), tr("SAM")});
    } else {
        labelMapping->setText(tr("Mapping:"));
        cbMapping->addItems({tr("static"), tr("dynamic")});
    }
    cbMapping->setCurrentIndex(qMax(row, 0));
    // A short pause before the mapping kind can be picked again; a timer
    // owned by the mask, so nothing runs after the mask is gone.
    labelMapping->setEnabled(false);
    cbMapping->setEnabled(false);
    QTimer::singleShot(100, this, [this] {
        labelMapping->setEnabled(true);
        cbMapping->setEnabled(true);
    });
}

void PDOServiceMaskForm::on_cbType_activated(const QString& text)
{
    const bool energyBus = isEnergyBusEdition();
    if (text == tr("Receive PDO")) {
        if (energyBus) {
            if (!mExpertFlag)
                cbTranstype->setCurrentIndex(cbTranstype->count() - 1);
            cbTranstype->setEnabled(mExpertFlag);
            for (QCheckBox* box : {cbInhibit, cbEvent, chSyncCounter}) {
                box->setChecked(mExpertFlag);
                box->setEnabled(mExpertFlag);
            }
        }
        // Comes after the loop above on purpose: in expert mode that loop has just switched the
        // sync counter on, and a receive PDO must end with it off.
        chSyncCounter->setEnabled(false);
        chSyncCounter->setChecked(false);
        return;
    }
    if (energyBus) {
        for (QWidget* widget : {static_cast<QWidget*>(cbTranstype), static_cast<QWidget*>(cbInhibit),
                                static_cast<QWidget*>(cbEvent)})
            widget->setEnabled(true);
    }
    chSyncCounter->setEnabled(true);
}

// Works on the two drafts in the template. comm is the index the PDO will finally get; it only
// selects the COB-ID and, for DAM, whether the mapping entry is dropped.
void PDOServiceMaskForm::adjustTemplateCopy(ObjectDataBase* tpl, quint16 comm, const Options& options)
{
    const quint16 mapping = kDraftMapping;
    struct Sub0
    {
        const char* value;
        const char* access;
        quint8 implementation;
        bool deleteFirst;
    };
    // A null value means the mapping text matched none of the four choices, and the mapping draft
    // then stays as copied. DAM drops sub-object 1 only for receive PDOs, whose indexes lie below
    // 0x1800.
    Sub0 sub0{nullptr, nullptr, 0, false};
    if (options.mapping == tr("static"))
        sub0 = {"0", "const", 1, true};
    else if (options.mapping == tr("dynamic"))
        sub0 = {"0", "rw", 0, true};
    else if (options.mapping == tr("DAM"))
        sub0 = {"0xff", "const", 1, comm < 0x1800};
    else if (options.mapping == tr("SAM"))
        sub0 = {"0xfe", "const", 1, true};
    if (sub0.value) {
        if (sub0.deleteFirst)
            tpl->deleteSubIndex(0, mapping, 1, false);
        // The record is read first so that only default value, access and implementation change;
        // its other fields go back as they were.
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (tpl->getSubIndexData(0, mapping, 0, record)) {
            record.defaultvalue = QString::fromLatin1(sub0.value);
            record.accesstype = QString::fromLatin1(sub0.access);
            record.implementation = sub0.implementation;
            tpl->addSubIndex(0, mapping, 0, record);
        }
    }

    // Bit 31 marks a PDO as not valid, which is the default for PDO 5 and up. The first four get
    // the predefined identifiers: 0x1402 gives $NODEID+0x400 and 0x1801 gives $NODEID+0x280.
    QString cobId = QStringLiteral("0x80000000");
    if (comm >= 0x1400 && comm <= 0x1403)
        cobId = QStringLiteral("$NODEID+0x%1").arg(0x200 + 0x100 * (comm - 0x1400), 0, 16);
    else if (comm >= 0x1800 && comm <= 0x1803)
        cobId = QStringLiteral("$NODEID+0x%1").arg(0x180 + 0x100 * (comm - 0x1800), 0, 16);
    const quint16 draft = kDraftComm;
    tpl->setSubIndexValue(0, draft, 1, cobId);

    // Milliseconds become units of 100 us, so 5 ms is stored as 50, and the largest input, 6553,
    // gives 65530, which still fits 16 bits. An option that is off loses its sub-object instead of
    // keeping the template's value.
    if (options.inhibit)
        tpl->setSubIndexValue(0, draft, 3, QString::number(options.inhibitMs * 10));
    else
        tpl->deleteSubIndex(0, draft, 3, false);
    if (options.event)
        tpl->setSubIndexValue(0, draft, 5, QString::number(options.eventMs));
    else
        tpl->deleteSubIndex(0, draft, 5, false);
    if (options.sync)
        tpl->setSubIndexValue(0, draft, 6, options.syncStart);
    else
        tpl->deleteSubIndex(0, draft, 6, false);
    // Sub-object 0 holds the highest sub-index present, not a count: with inhibit time and event
    // timer it is 5, and with no option it is 2.
    const int highest = options.sync ? 6 : options.event ? 5 : options.inhibit ? 3 : 2;
    tpl->setSubIndexValue(0, draft, 0, QString::number(highest));
}

// Returns false when there is no database, the numbers are out of range, the template cannot be
// opened or copied, or an overwrite is declined.
bool PDOServiceMaskForm::saveData()
{
    const QString type = cbType->currentText();
    const bool receive = type == tr("Receive PDO") || type == tr("Receive MPDO");
    Options options{cbMapping->currentText(), cbInhibit->isChecked(), spInhits->value(), cbEvent->isChecked(),
                    spEvent->value(), chSyncCounter->isChecked(), edtSyncCounter->text()};
    bool read = false;
    const qint64 number = edtNumber->text().trimmed().toLongLong(&read, 0);
    const int transmissionType = cbTranstype->currentData().toInt();
    const int count = spCount->value();
    if (!mDatabase)
        return false;
    // Every PDO made must lie within 1 to 512.
    const qint64 first = read ? number : 0;
    // Three PDOs from 510 end at 512 and pass; four would end at 513 and are refused. Unreadable
    // text counts as number 0 and fails the same check.
    const qint64 last = first + qMax(count, 1) - 1;
    if (first < 1 || last > kMaxPdos) {
        warn(tr("The PDO numbers %1 to %2 are not all within 1 to %3. No PDO was added.")
                 .arg(first)
                 .arg(last)
                 .arg(kMaxPdos));
        return false;
    }
    if (count <= 0)
        return true;
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    ObjectDataBase* source = tpl.database();
    for (int k = 0; k < count; ++k) {
        // PDO 1 lands on 0x1400 or 0x1800, and its mapping 0x200 higher on 0x1600 or 0x1A00.
        const quint16 comm = quint16((receive ? 0x13FF : 0x17FF) + first + k);
        const quint16 mapping = quint16(comm + 0x200);
        // Both indexes are asked about before either object of this PDO is written, so declining
        // the second does not leave its communication object without a mapping.
        if (!confirmOverwrite(mLine, comm) || !confirmOverwrite(mLine, mapping))
            return false;
        // Each round takes the template's first PDO again, because adjustTemplateCopy removes
        // sub-objects from the drafts that the next PDO may need.
        if (!source->copyIndex(0, receive ? 0x1400 : 0x1800, 0, kDraftComm)
            || !source->copyIndex(0, receive ? 0x1600 : 0x1A00, 0, kDraftMapping))
            return false;
        adjustTemplateCopy(source, comm, options);
        tpl.copyTo(mDatabase, mLine, kDraftComm, comm);
        tpl.copyTo(mDatabase, mLine, kDraftMapping, mapping);
        // The transmission type is not part of Options, so it is set on the finished object after
        // the copy.
        mDatabase->setSubIndexValue(mLine, comm, 2, QString::number(transmissionType & 0xFF));
        // The SYNC start value in sub-object 6 applies to transmit PDOs only, so a receive PDO
        // loses it after the copy.
        if (receive)
            mDatabase->deleteSubIndex(mLine, comm, 6, false);
    }
    return true;
}
