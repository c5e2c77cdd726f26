// The PGN tree of the PGN and SPN editor: the transmit and receive
// branches with their SPNs, the branches of the stack-handled groups, and
// how the current item is told apart.
#include "j1939/j1939signalform.h"

#include "edition.h"

#include "framework/brisaltreewidget.h"
#include "j1939/j1939signalformui.h"
#include "j1939/j1939stackpgns.h"
#include "j1939/sortednumbers.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidgetItem>

namespace {

// 0xEE00 is 60928, the J1939 address claimed group. It gets no item under the transmit branch, and
// one under the receive branch only in a multi-protocol edition. loadTree and updateTreeItem both
// make this test, so change them together.
constexpr quint32 kTreeAddressClaim = 0xEE00;
const QColor kTreeDataPageBlue(25, 25, 250);
const QColor kSafetyOrange(255, 200, 0);

// Starts as NoItem. loadTree overwrites the kind for the transmit and receive branches, while the
// two stack-handled branches keep it.
QTreeWidgetItem* branchItem(const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    QFont font = item->font(0);
    font.setBold(false);
    item->setFont(0, font);
    item->setData(0, J1939SignalForm::KindRole, int(J1939SignalForm::NoItem));
    return item;
}

QString spnText(quint32 spn, const QString& name)
{
    // The name goes in last, so a "%1" inside it stays plain text. SPN 190 named Engine Speed
    // gives "190 - Engine Speed".
    return QCoreApplication::translate("J1939SignalForm", "%1 - %2").arg(spn).arg(name);
}

quint32 itemNumber(const QTreeWidgetItem* item)
{
    // The same role holds a PGN on a group item and an SPN on its children, so the caller must
    // know the kind. A branch has no number and reads as 0.
    return item->data(0, Qt::UserRole).toUInt();
}

// The filter remembers expansion states by item; items about to go are
// forgotten.
void forgetTree(BrisalTreeWidget* tree, QTreeWidgetItem* item)
{
    // Must run while the items are still alive, because the walk reads their children and the tree
    // is handed their pointers.
    tree->forgetItem(item);
    for (int i = 0; i < item->childCount(); ++i)
        forgetTree(tree, item->child(i));
}

} // namespace

// ---- items ----------------------------------------------------------------------

void J1939SignalForm::colourPgnItem(QTreeWidgetItem* item, quint32 pgn, bool safe)
{
    // Safety colours win over the data page colour. Both colours are set in either case, so an
    // item that stops being a safety group loses the black background.
    if (safe) {
        item->setForeground(0, kSafetyOrange);
        item->setBackground(0, QColor(Qt::black));
    } else {
        // Bit 16 of a PGN is the data page bit: 0x1F004 is shown in blue, 0xF004 in black.
        item->setForeground(0, (pgn & 0x10000) ? kTreeDataPageBlue : QColor(Qt::black));
        item->setBackground(0, QColor(Qt::white));
    }
}

// The item comes back with its SPN children but without a parent, so the caller must add it to a
// branch.
QTreeWidgetItem* J1939SignalForm::makePgnItem(quint32 pgn, const ObjectDataBase::PGN& record, quint8 direction)
{
    auto* item = new QTreeWidgetItem(QStringList{J1939StackPgns::itemText(pgn, record.name)});
    item->setData(0, Qt::UserRole, pgn);
    item->setData(0, KindRole, int(PgnItem));
    colourPgnItem(item, pgn, record.issafe == 1);
    addSpnItems(item, pgn, direction);
    return item;
}

void J1939SignalForm::addSpnItems(QTreeWidgetItem* item, quint32 pgn, quint8 direction)
{
    // Children are appended, so an item that already has SPNs must be emptied first, as
    // refreshSPNItems does.
    QList<QTreeWidgetItem*> children;
    for (quint32 spn : mDatabase->getSPNs(mLine, pgn, direction)) {
        ObjectDataBase::SPN record;
        mDatabase->getSPNData(mLine, pgn, direction, spn, record);
        auto* child = new QTreeWidgetItem(QStringList{spnText(spn, record.name)});
        child->setData(0, Qt::UserRole, spn);
        child->setData(0, KindRole, int(SpnItem));
        children << child;
    }
    item->addChildren(children);
}

QTreeWidgetItem* J1939SignalForm::pgnItem(quint8 direction, quint32 pgn) const
{
    // Each direction other than receive is looked up in the transmit branch. The result is null
    // before the first build and for a number the branch lacks. The stack-handled branches are not
    // searched here.
    QTreeWidgetItem* branch = direction == ObjectDataBase::DirectionReceive ? mReceiveRoot : mTransmitRoot;
    if (!branch)
        return nullptr;
    // The children are in ascending order of their numbers.
    bool found = false;
    const int at = findSortedNumber(
        branch->childCount(), [branch](int i) { return itemNumber(branch->child(i)); }, pgn, &found);
    return found ? branch->child(at) : nullptr;
}

// ---- building -------------------------------------------------------------------

void J1939SignalForm::loadTree()
{
    if (!mDatabase)
        return;
    BrisalTreeWidget* tree = ui->treeWidget;
    bool transmitOpen = false;
    bool receiveOpen = false;
    // Holds numbers rather than items, because the rebuild replaces every item.
    QSet<quint32> expanded;
    if (mTransmitRoot && mReceiveRoot) {
        transmitOpen = mTransmitRoot->isExpanded();
        receiveOpen = mReceiveRoot->isExpanded();
        for (QTreeWidgetItem* branch : {mTransmitRoot, mReceiveRoot}) {
            for (int i = 0; i < branch->childCount(); ++i) {
                if (branch->child(i)->isExpanded())
                    expanded.insert(itemNumber(branch->child(i)));
            }
        }
    }
    // Blocks the tree's signals until the function returns, so clearing, filling and reselecting
    // do not look like choices by the user.
    const QSignalBlocker blocker(tree);
    if (!ui->leFilter->text().isEmpty()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            forgetTree(tree, tree->topLevelItem(i));
    }
    tree->clear();
    mTransmitRoot = branchItem(tr("Transmit PGNs"));
    mTransmitRoot->setData(0, KindRole, int(TransmitBranch));
    mReceiveRoot = branchItem(tr("Receive PGNs"));
    mReceiveRoot->setData(0, KindRole, int(ReceiveBranch));
    mStackRoot = branchItem(tr("J1939 PGNs handled by protocol stack"));
    // clear() has deleted the old branch. The pointer stays null while diagnostics are off, which
    // is why its users test it.
    mDiagnosticRoot = nullptr;
    QList<QTreeWidgetItem*> branches{mTransmitRoot, mReceiveRoot, mStackRoot};
    if (J1939StackPgns::diagnosticsOn(mDatabase)) {
        mDiagnosticRoot = branchItem(tr("J1939 Diagnostic Messages handled by protocol stack extension"));
        branches << mDiagnosticRoot;
    }

    const bool receivesAddressClaim = EditionInfo::current().multiProtocol;
    // The SPN cache spans the loop below, where each group asks for its SPNs through makePgnItem,
    // and is cleared right after it.
    mDatabase->cacheAllSPNs(mLine);
    for (quint8 direction : {ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive}) {
        QTreeWidgetItem* branch = direction == ObjectDataBase::DirectionTransmit ? mTransmitRoot : mReceiveRoot;
        QList<QTreeWidgetItem*> items;
        for (quint32 pgn : mDatabase->getPGNs(mLine, direction, false)) {
            if (pgn == kTreeAddressClaim && !(direction == ObjectDataBase::DirectionReceive && receivesAddressClaim))
                continue;
            ObjectDataBase::PGN record;
            mDatabase->getPGNData(mLine, pgn, direction, record);
            items << makePgnItem(pgn, record, direction);
        }
        // The items keep the order getPGNs gave them. It has to be ascending, or the search in
        // pgnItem misses groups.
        branch->addChildren(items);
    }
    mDatabase->clearSPNCache();

    // The stack-handled groups follow the settings of this rebuild.
    mStackPGNs = J1939StackPgns::fixedPgns();
    // These items get no SPN children. mStackPGNs starts with the fixed groups and takes a listed
    // number only if it is not there yet.
    for (const J1939StackPgns::Item& entry : J1939StackPgns::stackItems(mDatabase)) {
        auto* item = new QTreeWidgetItem(QStringList{J1939StackPgns::itemText(entry.pgn, entry.name)});
        item->setData(0, Qt::UserRole, entry.pgn);
        item->setData(0, KindRole, int(PgnItem));
        if (entry.safety)
            colourPgnItem(item, entry.pgn, true);
        mStackRoot->addChild(item);
        if (!mStackPGNs.contains(entry.pgn))
            mStackPGNs << entry.pgn;
    }
    for (const J1939StackPgns::Item& entry : J1939StackPgns::diagnosticItems(mDatabase)) {
        auto* item = new QTreeWidgetItem(QStringList{J1939StackPgns::itemText(entry.pgn, entry.name)});
        item->setData(0, Qt::UserRole, entry.pgn);
        item->setData(0, KindRole, int(PgnItem));
        if (mDiagnosticRoot)
            mDiagnosticRoot->addChild(item);
        if (!mStackPGNs.contains(entry.pgn))
            mStackPGNs << entry.pgn;
    }

    // The branches enter the tree fully filled. Expansion has to wait until now, since an item
    // outside a tree ignores setExpanded.
    tree->insertTopLevelItems(0, branches);
    for (QTreeWidgetItem* branch : {mTransmitRoot, mReceiveRoot}) {
        for (int i = 0; i < branch->childCount(); ++i) {
            if (expanded.contains(itemNumber(branch->child(i))))
                branch->child(i)->setExpanded(true);
        }
    }
    mTransmitRoot->setExpanded(transmitOpen);
    mReceiveRoot->setExpanded(receiveOpen);
    selectShownItem();
    // The filter comes last so that it works on the new items.
    if (!ui->leFilter->text().isEmpty())
        tree->setFilter(ui->leFilter->text());
}

void J1939SignalForm::selectShownItem()
{
    QTreeWidgetItem* item = mCurrentPGN == NoPgn ? nullptr : pgnItem(mShownDirection, mCurrentPGN);
    // A group the stack handles may be shown from its own branches.
    for (QTreeWidgetItem* branch : {mStackRoot, mDiagnosticRoot}) {
        // The loop does nothing once an item is found, for a missing diagnostic branch, or for a
        // group the stack does not handle. With no match at all, the current item becomes null.
        for (int i = 0; !item && branch && isStackPgn(mCurrentPGN) && i < branch->childCount(); ++i) {
            if (itemNumber(branch->child(i)) == mCurrentPGN)
                item = branch->child(i);
        }
    }
    setCurrentTreeItem(item);
}

void J1939SignalForm::updateTreeItem(quint8 direction, quint32 pgn, const ObjectDataBase::PGN& record)
{
    if (isStackPgn(pgn) || !mTransmitRoot || !mReceiveRoot)
        return;
    // A known group is changed in place, which keeps its children, expansion and selection.
    if (QTreeWidgetItem* item = pgnItem(direction, pgn)) {
        item->setText(0, J1939StackPgns::itemText(pgn, record.name));
        colourPgnItem(item, pgn, record.issafe == 1);
        return;
    }
    if (pgn == kTreeAddressClaim
        && !(direction == ObjectDataBase::DirectionReceive
             && EditionInfo::current().multiProtocol))
        return;
    // A new group goes where a rebuild would put it.
    QTreeWidgetItem* branch = direction == ObjectDataBase::DirectionReceive ? mReceiveRoot : mTransmitRoot;
    bool found = false;
    // pgnItem has just missed the number, so the result serves as the insert position: 200 between
    // 100 and 300 goes in at 1. This keeps the branch ascending for later searches.
    const int at = findSortedNumber(
        branch->childCount(), [branch](int i) { return itemNumber(branch->child(i)); }, pgn, &found);
    branch->insertChild(at, makePgnItem(pgn, record, direction));
}

void J1939SignalForm::removeTreeItem(quint8 direction, quint32 pgn)
{
    QTreeWidgetItem* item = pgnItem(direction, pgn);
    if (!item)
        return;
    // The order matters: forget first, then delete.
    forgetTree(ui->treeWidget, item);
    deleteTreeItem(item);
}

void J1939SignalForm::refreshSPNItems(quint8 direction, quint32 pgn)
{
    if (!mDatabase || pgn == NoPgn || isStackPgn(pgn))
        return;
    QTreeWidgetItem* item = pgnItem(direction, pgn);
    if (!item)
        return;
    const bool open = item->isExpanded();
    // An SPN item that was current gives way to its group item.
    const bool currentChild = ui->treeWidget->currentItem() && ui->treeWidget->currentItem()->parent() == item;
    {
        // The inner scope ends the blocking before the group item is made current below.
        const QSignalBlocker blocker(ui->treeWidget);
        // takeChildren hands the items over to this function, so they are deleted here.
        const QList<QTreeWidgetItem*> children = item->takeChildren();
        for (QTreeWidgetItem* child : children)
            forgetTree(ui->treeWidget, child);
        qDeleteAll(children);
    }
    if (currentChild)
        setCurrentTreeItem(item);
    addSpnItems(item, pgn, direction);
    item->setExpanded(open);
}

// ---- the current item ---------------------------------------------------------------

int J1939SignalForm::currentSection() const
{
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return 0;
    const QTreeWidgetItem* top = item->parent() ? item->parent() : item;
    if (top == mTransmitRoot)
        return 1;
    if (top == mReceiveRoot)
        return 2;
    return 0;
}

int J1939SignalForm::currentItemKind() const
{
    const QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return NoItem;
    // Top-level items are told apart by pointer, not by their stored kind.
    if (!item->parent()) {
        if (item == mTransmitRoot)
            return TransmitBranch;
        if (item == mReceiveRoot)
            return ReceiveBranch;
        return NoItem;
    }
    return item->data(0, KindRole).toInt() == PgnItem ? PgnItem : SpnItem;
}

quint32 J1939SignalForm::getCurrentPGN()
{
    const int section = currentSection();
    // Both members are set before the kind is checked, so they change even when NoPgn is returned.
    mTransmitSelected = section == 1;
    mDirection = section == 1 ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    if (currentItemKind() != PgnItem)
        return NoPgn;
    return itemNumber(ui->treeWidget->currentItem());
}

void J1939SignalForm::on_leFilter_textChanged(QString arg1)
{
    ui->treeWidget->setFilter(arg1);
}
