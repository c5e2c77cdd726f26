// EBQuorrel: adding, deleting, sorting and renumbering the virtual devices.

#include "energybus/ebdevicekinds.h"
#include "energybus/ebdeviceselectiondialog.h"
#include "energybus/ebquorrel.h"

#include "dialogrunner.h"
#include "guihelper.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The first word of an entry's kind, lower-cased.
QString ebKindWord(const QString& entry)
{
    return entry.section(QLatin1Char(' '), 1, 1).toLower();
}

} // namespace

bool EBQuorrel::sortDeviceLessThan(const QString& a, const QString& b)
{
    const QString wordA = ebKindWord(a);
    const QString wordB = ebKindWord(b);
    if (wordA == QLatin1String("energybus"))
        return true;
    if (wordB == QLatin1String("energybus"))
        return false;
    // Only the first word of the kind counts. Kinds that share it compare as equal, and the stable
    // sort in renumber() then leaves them in their present order.
    return wordA < wordB;
}

quint8 EBQuorrel::countDevices(const QString& kind) const
{
    int count = 0;
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i) {
        if (EBDeviceKinds::entryKind(ui->trDevices->topLevelItem(i)->text(0)) == kind)
            ++count;
    }
    // Capped because a plain cast would turn 256 into 0 and defeat the limit check in
    // on_btnAdd_clicked.
    return quint8(qMin(count, 255));
}

void EBQuorrel::showWarning(const QString& text)
{
    GuiHelper::showMessageBox(nullptr, QCoreApplication::applicationName(), text, QString(), QMessageBox::Ok,
                              QMessageBox::Warning);
}

void EBQuorrel::on_btnAdd_clicked()
{
    if (!mDatabase)
        return;
    // Checked before the dialog opens, so the user does not choose a device that cannot be added.
    if (ui->trDevices->topLevelItemCount() >= EBDeviceKinds::kMaxDevices) {
        showWarning(tr("The number of supported devices is exceeded."));
        return;
    }
    EBDeviceSelectionDialog dialog;
    dialog.setModal(true);
    DialogRunner::exec(&dialog);
    const QString kind = dialog.selectedDevice();
    if (kind.isEmpty())
        return;
    const EBDeviceKind* known = EBDeviceKinds::find(kind);
    // The limit applies per kind. A kind that is not in the table has no limit of its own, only
    // the overall one above.
    if (known && countDevices(kind) >= known->limit) {
        showWarning(EBDeviceKinds::limitMessage(*known));
        return;
    }
    if (known && QLatin1String(known->key).startsWith(QLatin1String("manu")))
        mDatabase->setEnergyBusSetting(QStringLiteral("manufacturer_functionality"), QStringLiteral("1"));
    setModifiedWithoutApply();
    // The number is provisional: the new entry goes to the end, and renumber() sorts the list and
    // gives it its final place.
    auto* item = new QTreeWidgetItem(QStringList{EBDeviceKinds::entry(ui->trDevices->topLevelItemCount() + 1, kind)});
    item->setIcon(0, getDeviceIcon(kind));
    ui->trDevices->addTopLevelItem(item);
    renumber();
}

void EBQuorrel::on_btnDelete_clicked()
{
    if (!mDatabase)
        return;
    QTreeWidgetItem* current = ui->trDevices->currentItem();
    if (!current)
        return;
    const QString entry = current->text(0);
    const int number = EBDeviceKinds::entryNumber(entry);
    const QString kind = EBDeviceKinds::entryKind(entry);
    // A deleted device takes its own items along.
    if (const EBDeviceKind* known = EBDeviceKinds::find(kind); known && known->numberedItem && number > 0)
        mDatabase->removeEnergyBusSetting(QString::fromLatin1(known->numberedItem).arg(number));
    // When the shown device is deleted, the table is emptied and the number reset, so a later save
    // cannot write its values to a device that moves up.
    if (number == mCurrentDeviceNumber && kind == mCurrentDeviceKind) {
        mCurrentDeviceNumber = 255;
        mCurrentDeviceKind.clear();
        updateVirtualConf(0, QString());
    }
    delete current;
    setModifiedWithoutApply();
    renumber();
    // renumber() writes device_1 up to the new count, which leaves the former last entry behind.
    // Going from 5 devices to 4, this removes device_5.
    mDatabase->removeEnergyBusSetting(QStringLiteral("device_%1").arg(ui->trDevices->topLevelItemCount() + 1));
}

// Sorts the entries, numbers them from 1 and brings the stored settings in line. It expects
// mDatabase to be set, which both button handlers check.
void EBQuorrel::renumber()
{
    QStringList entries;
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i)
        entries << ui->trDevices->topLevelItem(i)->text(0);
    std::stable_sort(entries.begin(), entries.end(), &EBQuorrel::sortDeviceLessThan);

    // Stays false until the tree and the stored device list agree again.
    mListReady = false;
    ui->trDevices->clear();

    // Number-bound items are read in full before any is written, so that a
    // device moving onto the number another one leaves keeps its own value.
    struct Move
    {
        QString from;
        QString to;
        QString value;
    };
    QList<Move> moves;
    // Stays 255 if no entry matches the shown device, and the selection is then dropped.
    quint8 shown = 255;
    for (int k = 1; k <= entries.size(); ++k) {
        const QString& old = entries.at(k - 1);
        const int oldNumber = EBDeviceKinds::entryNumber(old);
        const QString kind = EBDeviceKinds::entryKind(old).trimmed();
        auto* item = new QTreeWidgetItem(QStringList{EBDeviceKinds::entry(k, kind)});
        item->setIcon(0, getDeviceIcon(kind));
        ui->trDevices->addTopLevelItem(item);
        if (oldNumber == mCurrentDeviceNumber && kind == mCurrentDeviceKind)
            shown = quint8(k);
        const EBDeviceKind* known = EBDeviceKinds::find(kind);
        if (!known || !known->numberedItem || oldNumber <= 0 || oldNumber == k)
            continue;
        const QString from = QString::fromLatin1(known->numberedItem).arg(oldNumber);
        if (mDatabase->existsEnergyBusSetting(from))
            moves.append({from, QString::fromLatin1(known->numberedItem).arg(k), mDatabase->getEnergyBusSetting(from)});
    }
    // Removal must finish before writing starts. If one device moves from 2 to 3 and another of
    // its kind from 3 to 4, doing both per move would write item 3 and then delete it as the
    // source of the second move.
    for (const Move& move : qAsConst(moves))
        mDatabase->removeEnergyBusSetting(move.from);
    for (const Move& move : qAsConst(moves))
        mDatabase->setEnergyBusSetting(move.to, move.value);
    // The table is not refilled, since the device shown is the same and only its number may have
    // changed. 255 is left alone.
    if (mCurrentDeviceNumber != 255)
        mCurrentDeviceNumber = shown;

    const int count = ui->trDevices->topLevelItemCount();
    mDatabase->setEnergyBusSetting(QStringLiteral("device_cnt"), QString::number(count));
    for (int i = 1; i <= count; ++i)
        mDatabase->setEnergyBusSetting(QStringLiteral("device_%1").arg(i), ui->trDevices->topLevelItem(i - 1)->text(0));
    mListReady = true;
}
