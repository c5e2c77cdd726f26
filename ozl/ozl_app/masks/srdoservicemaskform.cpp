/*
 * Adds a run of SRDOs to the CANopen line being edited, taking their objects from a service
 * template. loadData() only sets the GFC box. saveData() reads the widgets, checks the number
 * range, opens the template, and then copies the shared objects first and each SRDO's
 * communication and mapping objects after them. Each SRDO is prepared as a draft inside the
 * template and copied from there to its final index. The steps write straight to the database, so
 * the range check has to come before the first copy.
 */
#include "masks/srdoservicemaskform.h"

#include "masks/servicetemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kMaxSrdos = 64;
constexpr quint16 kGfc = 0x1300;
constexpr quint16 kConfigurationValid = 0x13FE;
constexpr quint16 kSrdoSignatures = 0x13FF;
// The draft SRDO inside the template: its own SRDO 1 stays as it was.
constexpr quint16 kSrdoDraftComm = 0x5FFE;
constexpr quint16 kSrdoDraftMapping = 0x5FFF;

}  // namespace

SRDOServiceMaskForm::SRDOServiceMaskForm(QWidget* parent) : BaseObjectMask(parent)
{
    setObjectName(QStringLiteral("SRDOServiceMaskForm"));
    QVBoxLayout* vertical = setUpForm(463, 643);
    auto* grid = named(new QGridLayout, "gridLayout");
    const auto label = [this](const QString& text, const char* name, QWidget* buddy) {
        auto* result = named(new QLabel(text, this), name);
        result->setBuddy(buddy);
        return result;
    };
    cbType = named(new QComboBox(this), "cbType");
    cbType->addItems({tr("Receive SRDO"), tr("Transmit SRDO")});
    edtNumber = named(new QLineEdit(QStringLiteral("1"), this), "edtNumber");
    edtNumber->setMaxLength(2);
    edtNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    edtNumber->setValidator(new QIntValidator(0, 99, edtNumber));
    edtNumber->setToolTip(tr("SRDO Number"));
    spCount = named(new QSpinBox(this), "spCount");
    spCount->setRange(1, kMaxSrdos);
    spCount->setToolTip(tr("Number of SRDOs to be created at once."));
    cbMapping = named(new QComboBox(this), "cbMapping");
    cbMapping->addItems({tr("static"), tr("dynamic")});
    cbMapping->setEnabled(false);
    cbTranstype = named(new QComboBox(this), "cbTranstype");
    // This selector is fixed, and saveData() writes the same 254 as a literal instead of reading
    // it. If one of the two changes, the other must follow.
    cbTranstype->addItem(QStringLiteral("254"));
    cbTranstype->setEnabled(false);
    spSct = named(new QSpinBox(this), "spSct");
    spSct->setRange(0, 65535);
    spSct->setSuffix(QStringLiteral(" ms"));
    spSrvt = named(new QSpinBox(this), "spSrvt");
    spSrvt->setRange(0, 255);
    spSrvt->setSuffix(QStringLiteral(" ms"));
    chGFC = named(new QCheckBox(tr("GFC"), this), "chGFC");

    grid->addWidget(label(tr("SRDO Type:"), "label", cbType), 0, 0);
    grid->addWidget(cbType, 0, 1, 1, 4);
    grid->addWidget(label(tr("SRDO number:"), "label_2", edtNumber), 1, 1);
    grid->addWidget(edtNumber, 1, 2);
    grid->addWidget(label(tr("SRDO count:"), "label_3", spCount), 1, 3);
    grid->addWidget(spCount, 1, 4);
    grid->addWidget(label(tr("Mapping: "), "labelMapping", cbMapping), 2, 0);
    grid->addWidget(cbMapping, 2, 1, 1, 4);
    grid->addWidget(label(tr("Transmission Type:"), "label_5", cbTranstype), 3, 0);
    grid->addWidget(cbTranstype, 3, 1, 1, 4);
    grid->addWidget(label(tr("SCT:"), "label_4", spSct), 4, 0);
    grid->addWidget(spSct, 4, 1, 1, 4);
    grid->addWidget(label(tr("SRVT"), "label_8", spSrvt), 5, 0);
    grid->addWidget(spSrvt, 5, 1, 1, 4);
    grid->addWidget(chGFC, 6, 0);
    vertical->addLayout(grid);
    vertical->addStretch();
}

// An existing 0x1300 shows as a checked, disabled box and a missing one as an unchecked box the
// user may tick. Without a database the object counts as missing and the result is still true.
bool SRDOServiceMaskForm::loadData()
{
    const bool hasGfc = mDatabase && mDatabase->existsIndex(mLine, kGfc);
    chGFC->setChecked(hasGfc);
    chGFC->setEnabled(!hasGfc);
    return true;
}

bool SRDOServiceMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    bool read = false;
    // Base 0 accepts C prefixes. Text that is no number becomes 0, which the range check below
    // refuses.
    const int typed = int(edtNumber->text().trimmed().toUInt(&read, 0) & 0xFF);
    const int first = read ? typed : 0;
    const int count = spCount->value();
    // The entry and this comparison text both pass through tr(), so the test does not depend on
    // the interface language.
    const bool transmit = cbType->currentText() == tr("Transmit SRDO");
    const int sct = spSct->value();
    const int srvt = spSrvt->value();
    // A disabled box means the object is already there, so only a tick the user could set asks for
    // a copy.
    const bool addGfc = chGFC->isChecked() && chGFC->isEnabled();
    // Every SRDO made must lie within 1 to 64.
    const int last = first + count - 1;
    // Number 60 with count 5 ends at 64 and passes; number 61 with count 5 ends at 65 and is
    // refused before anything is copied.
    if (count > 0 && (first < 1 || last > kMaxSrdos)) {
        warn(tr("The SRDO numbers %1 to %2 are not all within 1 to %3. No SRDO was added.")
                 .arg(first)
                 .arg(last)
                 .arg(kMaxSrdos));
        return false;
    }
    ServiceTemplate tpl;
    if (!tpl.open(ServiceTemplate::servicesPath(), this))
        return false;
    ObjectDataBase* source = tpl.database();
    if (addGfc) {
        if (!confirmOverwrite(mLine, kGfc))
            return false;
        tpl.copyTo(mDatabase, mLine, kGfc, kGfc);
    }
    if (count > 0) {
        // These two objects are shared by all SRDOs. They are copied only when missing, so entries
        // from earlier SRDOs survive.
        for (quint16 index : {kConfigurationValid, kSrdoSignatures}) {
            if (!mDatabase->existsIndex(mLine, index))
                tpl.copyTo(mDatabase, mLine, index, index);
        }
    }
    for (int srdo = first; srdo <= last; ++srdo) {
        // SRDO 1 gives 0x1301 and 0x1381, SRDO 64 gives 0x1340 and 0x13C0, so the two index ranges
        // never overlap.
        const quint16 comm = quint16(0x1300 + srdo);
        const quint16 mapping = quint16(comm + 0x80);
        // A refusal ends the run here; SRDOs finished in earlier passes stay in the database.
        if (!confirmOverwrite(mLine, comm) || !confirmOverwrite(mLine, mapping))
            return false;
        // The draft is copied anew from the template's SRDO 1 in each pass, then filled with the
        // values from the form.
        if (!source->copyIndex(0, 0x1301, 0, kSrdoDraftComm) || !source->copyIndex(0, 0x1381, 0, kSrdoDraftMapping))
            return false;
        source->setSubIndexValue(0, kSrdoDraftComm, 1, QStringLiteral("0"));
        source->setSubIndexValue(0, kSrdoDraftComm, 1, transmit ? QStringLiteral("1") : QStringLiteral("2"));
        source->setSubIndexValue(0, kSrdoDraftComm, 2, QString::number(sct));
        source->setSubIndexValue(0, kSrdoDraftComm, 3, QString::number(srvt));
        source->setSubIndexValue(0, kSrdoDraftComm, 4, QStringLiteral("254"));
        // Only SRDO 1 gets COB-IDs that depend on the node ID, stored as formulas: for node 5 they
        // come to 0x109 here and 0x10A in sub-index 6.
        source->setSubIndexValue(0, kSrdoDraftComm, 5,
                                 srdo == 1 ? QStringLiteral("0xff + 2 * $NODEID") : QStringLiteral("0x80000000"));
        source->setSubIndexValue(0, kSrdoDraftComm, 6,
                                 srdo == 1 ? QStringLiteral("0x100 + 2 * $NODEID") : QStringLiteral("0x80000000"));
        tpl.copyTo(mDatabase, mLine, kSrdoDraftComm, comm);
        tpl.copyTo(mDatabase, mLine, kSrdoDraftMapping, mapping);
        // The signature entry of the SRDO, modelled on the first one there.
        const QList<quint8> signatures = mDatabase->getSubIndices(mLine, kSrdoSignatures, 1);
        // When the first entry already belongs to this SRDO there is nothing to copy.
        if (!signatures.isEmpty() && signatures.first() != srdo)
            mDatabase->copySubIndex(mLine, kSrdoSignatures, signatures.first(), quint8(srdo));
    }
    // Refreshes the GFC box, so an object just added turns it disabled and the next save does not
    // copy it again.
    loadData();
    return true;
}
