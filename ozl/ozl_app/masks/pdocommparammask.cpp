/*
 * Shows and stores the communication parameters of a PDO, with a Layout deciding which optional
 * features appear. The constructor builds a check box and spin box per feature, loadData fills
 * them from the database and remembers the result as mLoadedState, and saveData compares against
 * that before it writes. The SYNC start value is special: its widgets depend on the transmission
 * type as well as on its own check box, and updateSyncStartValueState combines the two.
 */
#include "masks/pdocommparammask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct TransmissionType
{
    int value;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks the texts for translation; the lookup happens in
// fillTransmissionTypes. The value travels as item data, so the code never parses the shown text.
const TransmissionType kTransmissionTypes[] = {
    {0, QT_TRANSLATE_NOOP("PdoCommParamMask", "0 - Synchronous (acyclic)")},
    {1, QT_TRANSLATE_NOOP("PdoCommParamMask", "1 - Synchronous (every SYNC)")},
    {2, QT_TRANSLATE_NOOP("PdoCommParamMask", "2 - Synchronous (every 2nd SYNC)")},
    {4, QT_TRANSLATE_NOOP("PdoCommParamMask", "4 - Synchronous (every 4th SYNC)")},
    {8, QT_TRANSLATE_NOOP("PdoCommParamMask", "8 - Synchronous (every 8th SYNC)")},
    {16, QT_TRANSLATE_NOOP("PdoCommParamMask", "16 - Synchronous (every 16th SYNC)")},
    {32, QT_TRANSLATE_NOOP("PdoCommParamMask", "32 - Synchronous (every 32nd SYNC)")},
    {64, QT_TRANSLATE_NOOP("PdoCommParamMask", "64 - Synchronous (every 64th SYNC)")},
    {128, QT_TRANSLATE_NOOP("PdoCommParamMask", "128 - Synchronous (every 128th SYNC)")},
    {240, QT_TRANSLATE_NOOP("PdoCommParamMask", "240 - Synchronous (every 240th SYNC)")},
    {252, QT_TRANSLATE_NOOP("PdoCommParamMask", "252 - Synchronous (RTR only)")},
    {253, QT_TRANSLATE_NOOP("PdoCommParamMask", "253 - Asynchronous (RTR only)")},
    {254, QT_TRANSLATE_NOOP("PdoCommParamMask", "254 - Asynchronous (manufacturer specific)")},
    {255, QT_TRANSLATE_NOOP("PdoCommParamMask", "255 - Asynchronous (device profile)")},
};

constexpr quint8 kSyncStartSub = 6;

// Type 0 is synchronous but acyclic and 252 is RTR only, so both are outside the range.
bool isCyclicSynchronous(quint32 type)
{
    return type >= 1 && type <= 240;
}

}  // namespace

PdoCommParamMask::PdoCommParamMask(const Layout& layout, QWidget* parent) : BaseObjectMask(parent), mLayout(layout)
{
    QVBoxLayout* vertical = setUpForm(layout.width, layout.height);
    setWindowTitle(tr(layout.title));

    gbCommParams = named(new QGroupBox(tr("Communication Parameters"), this), "gbCommParams");
    auto* form = named(new QFormLayout(gbCommParams), "formLayout");
    lblCobId = named(new QLabel(tr("COB-ID:"), gbCommParams), "lblCobId");
    leCobId = named(new QLineEdit(gbCommParams), "leCobId");
    lblCobId->setBuddy(leCobId);
    form->addRow(lblCobId, leCobId);
    lblTransType = named(new QLabel(tr("Transmission Type:"), gbCommParams), "lblTransType");
    cbTransmissionType = named(new QComboBox(gbCommParams), "cbTransmissionType");
    lblTransType->setBuddy(cbTransmissionType);
    form->addRow(lblTransType, cbTransmissionType);
    vertical->addWidget(gbCommParams);

    gbOptional = named(new QGroupBox(tr("Optional Features"), this), "gbOptional");
    auto* optional = named(new QFormLayout(gbOptional), "formLayoutOpt");
    for (const Feature& feature : layout.features) {
        FeatureWidgets widgets;
        widgets.feature = feature;
        widgets.check = new QCheckBox(tr(feature.text), gbOptional);
        widgets.check->setObjectName(QLatin1String(feature.checkName));
        widgets.spin = new QSpinBox(gbOptional);
        widgets.spin->setObjectName(QLatin1String(feature.spinName));
        widgets.spin->setRange(0, feature.maximum);
        widgets.spin->setSuffix(QLatin1String(feature.suffix));
        // Matches the check box, which starts unchecked and sends no toggled signal until it
        // changes.
        widgets.spin->setEnabled(false);
        optional->addRow(widgets.check, widgets.spin);
        // The lambda outlives this loop pass, so it captures the spin box pointer and a copy of
        // the feature rather than the local structure.
        QSpinBox* spin = widgets.spin;
        connect(widgets.check, &QCheckBox::toggled, this, [this, spin, feature](bool checked) {
            if (feature.sub == kSyncStartSub && mLayout.syncStartValue)
                updateSyncStartValueState();
            else
                spin->setEnabled(checked);
        });
        // The list grows only here. widgetsOf returns pointers into it, which later additions
        // could invalidate.
        mFeatures << widgets;
    }
    vertical->addWidget(gbOptional);
    vertical->addStretch();

    if (layout.syncStartValue)
        connect(cbTransmissionType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int) { updateSyncStartValueState(); });
    // Comes after the features and the connection: the first item added becomes current, and the
    // resulting signal already puts the SYNC start value widgets into the state for type 0.
    fillTransmissionTypes();
}

const PdoCommParamMask::FeatureWidgets* PdoCommParamMask::widgetsOf(quint8 sub) const
{
    for (const FeatureWidgets& widgets : mFeatures) {
        if (widgets.feature.sub == sub)
            return &widgets;
    }
    return nullptr;
}

QCheckBox* PdoCommParamMask::featureCheck(quint8 sub) const
{
    const FeatureWidgets* widgets = widgetsOf(sub);
    return widgets ? widgets->check : nullptr;
}

QSpinBox* PdoCommParamMask::featureSpin(quint8 sub) const
{
    const FeatureWidgets* widgets = widgetsOf(sub);
    return widgets ? widgets->spin : nullptr;
}

void PdoCommParamMask::fillTransmissionTypes()
{
    // Also removes a "Custom" item that an earlier load appended.
    cbTransmissionType->clear();
    for (const TransmissionType& type : kTransmissionTypes)
        cbTransmissionType->addItem(tr(type.text), type.value);
}

quint32 PdoCommParamMask::currentTransmissionType() const
{
    const quint32 type = cbTransmissionType->currentData().toUInt();
    // With the modulo option a stored 511 is written as 255; without it the number stays as it is.
    return mLayout.typeModulo256 ? type % 256 : type;
}

void PdoCommParamMask::updateSyncStartValueState()
{
    const FeatureWidgets* sync = widgetsOf(kSyncStartSub);
    if (!sync || !mLayout.syncStartValue)
        return;
    const bool cyclic = isCyclicSynchronous(cbTransmissionType->currentData().toUInt() % 256);
    // Only the enabled state changes, not the tick, so going from type 1 to 254 and back brings
    // the start value back as it was.
    sync->check->setEnabled(cyclic);
    sync->spin->setEnabled(cyclic && sync->check->isChecked());
}

// Makes sure a sub-object exists before its value is written. An existing one is left alone; a new
// one is writable and takes its name and data type from the feature. The value itself is the
// caller's task.
bool PdoCommParamMask::ensureSubIndex(quint8 sub)
{
    if (mDatabase->existsSubIndex(mLine, mObjectIndex, sub))
        return true;
    const FeatureWidgets* widgets = widgetsOf(sub);
    ObjectDataBase::SUBINDEX_DATA_T record;
    record.accesstype = QStringLiteral("rw");
    if (widgets) {
        record.name = QLatin1String(widgets->feature.subName);
        record.datatype = widgets->feature.dataType;
    }
    return mDatabase->addSubIndex(mLine, mObjectIndex, sub, record);
}

bool PdoCommParamMask::loadData()
{
    if (!mDatabase)
        return false;
    leCobId->setText(mDatabase->getSubIndexValue(mLine, mObjectIndex, 1));
    {
        // Refilling the combo would otherwise run the type handler on half-loaded data;
        // updateSyncStartValueState is called once at the end instead.
        const QSignalBlocker blocker(cbTransmissionType);
        fillTransmissionTypes();
        const quint32 stored = parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, 2));
        // A stored type that is not in the list, such as 5, gets its own item "5 - Custom", so
        // that it can be shown and saved unchanged.
        if (!selectComboItemByValue(cbTransmissionType, int(stored))) {
            cbTransmissionType->addItem(tr("%1 - Custom").arg(stored), stored);
            cbTransmissionType->setCurrentIndex(cbTransmissionType->count() - 1);
        }
    }
    for (const FeatureWidgets& widgets : qAsConst(mFeatures)) {
        const quint8 sub = widgets.feature.sub;
        const bool present = mDatabase->existsSubIndex(mLine, mObjectIndex, sub);
        // With signals blocked the toggled handler does not run, so the spin box is enabled or
        // disabled directly.
        const QSignalBlocker blocker(widgets.check);
        widgets.check->setChecked(present);
        widgets.spin->setEnabled(present);
        const quint32 stored = present ? parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub)) : 0;
        // Integer division drops the remainder: 1005 with scale 10 is shown as 100. The spin box
        // also limits the result to its maximum.
        widgets.spin->setValue(int(stored / quint32(widgets.feature.scale)));
    }
    // Must follow the loop, which enabled the SYNC start value by its presence alone, without
    // regard to the type.
    updateSyncStartValueState();
    // Taken last, so that it describes exactly what the user sees after loading.
    mLoadedState = shownState();
    return true;
}

QStringList PdoCommParamMask::shownState() const
{
    QStringList state{leCobId->text(), cbTransmissionType->currentData().toString()};
    for (const FeatureWidgets& widgets : mFeatures)
        state << QString::number(int(widgets.check->isChecked())) << QString::number(widgets.spin->value());
    return state;
}

bool PdoCommParamMask::saveData()
{
    if (!mDatabase)
        return false;
    // The state is empty only before the first load, and then everything is written. After a load
    // it has at least two entries.
    if (!mLoadedState.isEmpty() && shownState() == mLoadedState)
        return true;
    const QString cobId = leCobId->text();
    if (mDatabase->getSubIndexValue(mLine, mObjectIndex, 1) != cobId)
        mDatabase->setSubIndexValue(mLine, mObjectIndex, 1, cobId);
    const quint32 type = currentTransmissionType();
    writeNumber(2, type, QString::number(type));
    for (const FeatureWidgets& widgets : qAsConst(mFeatures)) {
        const quint8 sub = widgets.feature.sub;
        bool wanted = widgets.check->isChecked();
        // A start value only makes sense with a cyclic type. For other types it counts as
        // unchecked, and an existing sub-object is deleted below.
        if (sub == kSyncStartSub && mLayout.syncStartValue)
            wanted = wanted && isCyclicSynchronous(currentTransmissionType());
        if (wanted) {
            const quint32 scale = quint32(widgets.feature.scale);
            const quint32 value = quint32(widgets.spin->value()) * scale;
            // A stored value the spin box shows unchanged in its coarser
            // unit keeps its own text ("1005" shown as 100 ms).
            const bool present = mDatabase->existsSubIndex(mLine, mObjectIndex, sub);
            if (present && parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub)) / scale
                               == quint32(widgets.spin->value()))
                continue;
            // The sub-object has to exist first; if it cannot be created, its value is not
            // written.
            if (ensureSubIndex(sub))
                writeNumber(sub, value, QString::number(value));
        } else if (mDatabase->existsSubIndex(mLine, mObjectIndex, sub)) {
            mDatabase->deleteSubIndex(mLine, mObjectIndex, sub, false);
        }
    }
    // Searches downwards for the highest optional sub-index present: with 3 and 5 stored the
    // result is 5, with none it is 2. It runs after the loop above because that loop adds and
    // deletes sub-objects.
    quint8 highest = 2;
    for (quint8 sub = mLayout.highestCandidate; sub >= 3; --sub) {
        if (mDatabase->existsSubIndex(mLine, mObjectIndex, sub)) {
            highest = sub;
            break;
        }
    }
    writeNumber(0, highest, QString::number(highest));
    return true;
}
