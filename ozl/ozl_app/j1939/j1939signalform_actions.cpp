// The group actions of the PGN and SPN editor: add, import, copy, cut,
// paste and remove, the edit actions of the main window and the tree's
// context menu.
#include "j1939/j1939signalform.h"

#include "dialogrunner.h"
#include "framework/brisaltreewidget.h"
#include "guihelper.h"
#include "j1939/addpgndialog.h"
#include "j1939/j1939signalformui.h"
#include "j1939/pgndestinationdialog.h"
#include "j1939/pgnimportdialog.h"

#include <QAction>
#include <QMessageBox>
#include <QRadioButton>
#include <QTreeWidgetItem>

namespace {
// PGNs are 18 bits wide, so this is the highest number a group can have. pastePGN() stops its
// search for a free number here and refuses destinations above it.
constexpr quint32 kSignalMaxPgn = 0x3FFFF;
}

// The import dialog keeps a database of its own, so a change of mDatabase has to be passed on. The
// pointer is a QPointer and turns null once the dialog is destroyed.
void J1939SignalForm::newDatabaseSlot()
{
    if (mImportDialog)
        mImportDialog->setDatabase(mDatabase);
}

void J1939SignalForm::addPGNSlot()
{
    if (!mDatabase)
        return;
    // The dialog starts with the direction last set by the tree's context menu; the direction
    // finally chosen comes back through getPgn()'s reference argument.
    AddPGNDialog dialog;
    dialog.setTransmit(mTransmitSelected);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    quint8 direction = 0;
    const quint32 pgn = dialog.getPgn(direction);
    // The check is made per line and direction, so the same number may exist once as a transmit
    // and once as a receive group.
    if (mDatabase->existsPGN(mLine, pgn, direction)) {
        warn(tr("The PGN has not been added."), tr("This PGN already exists in the project."));
        return;
    }
    if (isStackPgn(pgn)) {
        warn(tr("The PGN has not been added."), tr("This PGN is handled directly by the stack or a stack extension."));
        return;
    }
    ObjectDataBase::PGN record;
    record.number = pgn;
    record.direction = direction;
    record.name = tr("unnamed PGN");
    if (!mDatabase->addPGN(mLine, pgn, record))
        return;
    // The new group is shown: the tree makes its item current, and the
    // panel stores the group it showed before.
    updateTreeItem(direction, pgn, record);
    if (QTreeWidgetItem* item = pgnItem(direction, pgn))
        ui->treeWidget->setCurrentItem(item);
}

void J1939SignalForm::importPGNSlot()
{
    if (!mDatabase || !mImportDialog)
        return;
    // Pending edits go first; a group imported onto the shown one is shown
    // anew, so its old rows are not written back over the imported ones.
    savePGN();
    // The dialog object outlives a single call, so line, direction and stack groups are handed
    // over anew on every run, before its list is built.
    mImportDialog->currentLine = mLine;
    mImportDialog->setTransmit(mTransmitSelected);
    mImportDialog->setStackPgns(mStackPGNs);
    mImportDialog->buildList();
    mImportDialog->setModal(true);
    DialogRunner::exec(mImportDialog);
    // The tree is rebuilt whatever the dialog returned.
    loadTree();
    if (mCurrentPGN != NoPgn && mImportDialog->lastImportedPgn() == mCurrentPGN
        && mImportDialog->lastImportedDirection() == mShownDirection)
        showPGNDetails();
}

void J1939SignalForm::delPGNSlot()
{
    if (!mDatabase)
        return;
    const quint32 pgn = getCurrentPGN();
    if (pgn == NoPgn || currentSection() == 0)
        return;
    mDatabase->deletePGN(mLine, pgn, mDirection);
    // No group counts as shown any more before the reload starts, so the reload does not take the
    // deleted number for the shown group.
    mCurrentPGN = NoPgn;
    updateData(reloadOf(mLine));
}

void J1939SignalForm::copyPGNSlot()
{
    handleEditAction(0);
}

void J1939SignalForm::cutPGNSlot()
{
    handleEditAction(1);
}

void J1939SignalForm::pastePGNSlot()
{
    handleEditAction(2);
}

// The codes are 0 copy, 1 cut, 2 paste and 3 delete; 4 only gives a message and other codes do
// nothing. The three clipboard slots of the context menu come through here too, so the section
// check below holds for them as well.
void J1939SignalForm::handleEditAction(int action)
{
    const quint32 pgn = getCurrentPGN();
    // Only groups of the Transmit and Receive branches are the project's.
    if (pgn == NoPgn || currentSection() == 0) {
        // Paste needs no current group, because the destination is asked for in a dialog.
        if (action == 2)
            pastePGN();
        return;
    }
    switch (action) {
    case 0:
        copyPGNToClipboard(pgn);
        break;
    case 1:
        // Copying has to come first: it reads the group from the database, where delPGNSlot() then
        // removes it.
        copyPGNToClipboard(pgn);
        delPGNSlot();
        break;
    case 2:
        pastePGN();
        break;
    case 3:
        delPGNSlot();
        break;
    case 4:
        warn(tr("Not supported."), tr("This action is not supported."));
        break;
    default:
        break;
    }
}

void J1939SignalForm::copyPGNToClipboard(quint32 pgn)
{
    if (!mDatabase || !mDatabase->existsPGN(mLine, pgn, mDirection))
        return;
    // What the page shows of the group is what is copied.
    if (pgn == mCurrentPGN && mDirection == mShownDirection)
        savePGN();
    ObjectDataBase::PGN record;
    mDatabase->getPGNData(mLine, pgn, mDirection, record);
    record.number = pgn;
    // The clipboard holds copies of the records and not references into the project, so a cut
    // group can still be pasted after its deletion.
    mClipboardPGN = record;
    mClipboardSPNs.clear();
    for (quint32 spn : mDatabase->getSPNs(mLine, pgn, mDirection)) {
        ObjectDataBase::SPN data;
        if (mDatabase->getSPNData(mLine, pgn, mDirection, spn, data))
            mClipboardSPNs << data;
    }
    mClipboardFilled = true;
}

void J1939SignalForm::pastePGN()
{
    if (!mDatabase || !mClipboardFilled)
        return;
    savePGN();
    // The proposal is the clipboard's own number if no project group is current. Otherwise it is
    // the first free number from the current group upwards in the current direction: with 65280
    // current and 65281 also taken, 65282 is proposed. At the limit the search ends even if that
    // number is taken, and the question about replacing covers that case.
    quint32 proposed = getCurrentPGN();
    if (proposed == NoPgn || currentSection() == 0) {
        proposed = mClipboardPGN.number;
    } else {
        while (proposed < kSignalMaxPgn && mDatabase->existsPGN(mLine, proposed, mDirection))
            ++proposed;
    }
    PgnDestinationDialog dialog(mClipboardPGN.name, proposed, this);
    DialogRunner::exec(&dialog);
    const quint32 destination = dialog.getPgn();
    // A destination of 0 or beyond the limit ends the paste without a message.
    if (destination == 0 || destination > kSignalMaxPgn)
        return;
    if (!dialog.rbTX->isChecked() && !dialog.rbRX->isChecked()) {
        warn(tr("The PGN has not been pasted."), tr("Choose whether the PGN is transmitted or received."));
        return;
    }
    const quint8 direction = dialog.isTransmit() ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    if (isStackPgn(destination)) {
        warn(tr("The PGN has not been pasted."), tr("This PGN is handled directly by the stack or a stack extension."));
        return;
    }
    if (mDatabase->existsPGN(mLine, destination, direction)) {
        const int answer = GuiHelper::showMessageBox(
            this, tr("The PGN already exists."),
            tr("PGN %1 already exists in the project. Do you want to replace it and its SPNs?").arg(destination),
            QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return;
        // The old SPNs are deleted one by one, since the loop below only writes the clipboard's
        // numbers and others would remain in the replaced group.
        for (quint32 spn : mDatabase->getSPNs(mLine, destination, direction))
            mDatabase->deleteSPN(mLine, destination, direction, spn);
    }
    // Name and direction stay in the clipboard, so the next paste offers the name entered last.
    // The clipboard's number remains that of the copied group; only the local record gets the
    // destination.
    mClipboardPGN.name = dialog.getName();
    mClipboardPGN.direction = direction;
    ObjectDataBase::PGN record = mClipboardPGN;
    record.number = destination;
    record.mappingcount = quint16(mClipboardSPNs.size());
    mDatabase->addPGN(mLine, destination, record);
    // Each SPN is taken by value, so the clipboard keeps its source numbers and can be pasted
    // repeatedly. Group number and direction are rewritten to match the new owner.
    for (ObjectDataBase::SPN spn : qAsConst(mClipboardSPNs)) {
        spn.pgnnumber = destination;
        spn.direction = direction;
        mDatabase->addSPN(mLine, destination, direction, spn.spnnumber, spn);
    }
    loadTree();
    // If the shown group was replaced, its rows on the page are out of date and are filled again,
    // as after an import.
    if (destination == mCurrentPGN && direction == mShownDirection)
        showPGNDetails();
}

// Section 1 is the Transmit branch and 2 the Receive branch; elsewhere the list stays empty.
// Building the list also sets mTransmitSelected and mDirection, which adding, copying and deleting
// read later, so it must run before one of its entries is triggered. On an SPN item the direction
// is set, yet the list is empty.
QList<QAction*> J1939SignalForm::treeMenuActions()
{
    QList<QAction*> actions;
    const int section = currentSection();
    if (section != 1 && section != 2)
        return actions;
    mTransmitSelected = section == 1;
    mDirection = section == 1 ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    mPastePgnAction->setEnabled(mClipboardFilled);
    const int kind = currentItemKind();
    if (kind == TransmitBranch || kind == ReceiveBranch)
        actions << mAddPgnAction << mImportPgnAction << mSeparator1 << mPastePgnAction;
    else if (kind == PgnItem)
        actions << mAddPgnAction << mImportPgnAction << mSeparator1 << mCopyPgnAction << mCutPgnAction
                << mPastePgnAction << mSeparator2 << mRemovePgnAction;
    return actions;
}

void J1939SignalForm::on_treeWidget_customContextMenuRequested(QPoint pos)
{
    execMenu(treeMenuActions(), ui->treeWidget->viewport(), pos);
}
