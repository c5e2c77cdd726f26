// Edit operations of the object dictionary tree: copy buffer, paste, delete,
// duplicate, and the renumbering and moving of sub-indices.
#include "objectdictionary/objectdictionaryform.h"

#include "dialogrunner.h"
#include "framework/brisaltreewidget.h"
#include "framework/linetypeinfo.h"
#include "guihelper.h"
#include "objectdictionary/indexdestinationdialog.h"
#include "objectdictionary/selectsubindexdialog.h"
#include "objectdictionary/subselectdialog.h"
#include "toolsettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QTreeWidgetItem>

namespace {

QString odEditMessageTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

}  // namespace

// ---- actions and context menus ------------------------------------------------------

QAction* ObjectDictionaryForm::makeAction(QObject* parent, const char* text, void (ObjectDictionaryForm::*slot)(),
                                          const char* icon)
{
    auto* action = new QAction(tr(text), parent);
    if (icon)
        action->setIcon(QIcon(QLatin1String(icon)));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void ObjectDictionaryForm::createEditActions()
{
    mRemoveIndexAction = makeAction(mTree, QT_TR_NOOP("Remove Index"), &ObjectDictionaryForm::deleteIndex);
    mRemoveSubAction = makeAction(mTree, QT_TR_NOOP("Remove Sub"), &ObjectDictionaryForm::deleteSub);
    mDuplicateIndexAction = makeAction(this, QT_TR_NOOP("Duplicate Index"), &ObjectDictionaryForm::duplicateIndex);
    mDuplicateSubAction = makeAction(this, QT_TR_NOOP("Duplicate Sub"), &ObjectDictionaryForm::duplicateSub);
    mAddSubNextAction =
        makeAction(this, QT_TR_NOOP("Add Sub at next free position"), &ObjectDictionaryForm::duplicateSub);
    mAddSubAtAction = makeAction(this, QT_TR_NOOP("Add Sub at defined position"), &ObjectDictionaryForm::addSpecificSub);
    mIncrementSubAction =
        makeAction(this, QT_TR_NOOP("Increment sub index"), &ObjectDictionaryForm::insertSubGapBefore);
    mDecrementSubAction =
        makeAction(this, QT_TR_NOOP("Decrement sub index"), &ObjectDictionaryForm::insertSubGapAfter);
    mMoveSubAction = makeAction(this, QT_TR_NOOP("Move sub index to ..."), &ObjectDictionaryForm::moveSubTo);
    mCopyIndexAction =
        makeAction(this, QT_TR_NOOP("Copy Index"), &ObjectDictionaryForm::copyIndex, ":/icon/icon/copy32.png");
    mPasteIndexAction =
        makeAction(this, QT_TR_NOOP("Paste Index .. "), &ObjectDictionaryForm::pasteIndexAt, ":/icon/icon/paste32.png");
    mCutIndexAction = makeAction(this, QT_TR_NOOP("Cut Index"), &ObjectDictionaryForm::cutIndex, ":/icon/icon/cut32.png");
}

QMenu* ObjectDictionaryForm::objectContextMenu(quint16 index)
{
    if (index == 0 || !editable(index))
        return nullptr;
    ObjectDataBase::INDEX_DATA_T buffer;
    mPasteIndexAction->setEnabled(mDatabase->getCopiedIndexData(buffer));
    auto* menu = new QMenu(this);
    menu->addAction(mCopyIndexAction);
    menu->addAction(mCutIndexAction);
    menu->addAction(mPasteIndexAction);
    menu->addAction(mDuplicateIndexAction);
    menu->addSeparator();
    menu->addAction(mRemoveIndexAction);
    return menu;
}

QMenu* ObjectDictionaryForm::subIndexContextMenu(quint16 index, quint8 subIndex)
{
    if (!editable(index))
        return nullptr;
    showSubIndexPage(index, subIndex);
    if (!isArrayOrRecord(mLine, index))
        return nullptr;
    auto* menu = new QMenu(this);
    menu->addAction(mAddSubNextAction);
    menu->addAction(mAddSubAtAction);
    menu->addAction(mDuplicateSubAction);
    menu->addSeparator();
    menu->addAction(mRemoveSubAction);
    mRemoveSubAction->setEnabled(subIndex != 0);
    mAddSubAtAction->setEnabled(true);
    if (index >= 0x2000) {
        menu->addSeparator();
        menu->addAction(mIncrementSubAction);
        menu->addAction(mDecrementSubAction);
        menu->addAction(mMoveSubAction);
        // What a command would refuse is not offered.
        mIncrementSubAction->setEnabled(subIndex != 0 && !mDatabase->existsSubIndex(mLine, index, 255));
        mDecrementSubAction->setEnabled(subIndex >= 2 && !mDatabase->existsSubIndex(mLine, index, subIndex - 1));
        mMoveSubAction->setEnabled(subIndex != 0);
    }
    return menu;
}

// ---- helpers --------------------------------------------------------------------------

void ObjectDictionaryForm::takeFocusAndSave()
{
    setFocus(Qt::OtherFocusReason);
    saveData();
}

bool ObjectDictionaryForm::confirmDeleting(int count)
{
    if (count <= 1)
        return true;
    QSettings settings = ToolSettings::settings();
    if (settings.value(QStringLiteral("General/warnbeforedeleting"), 0).toInt() != 1)
        return true;
    return GuiHelper::showMessageBox(nullptr, odEditMessageTitle(), tr("Do you really want to delete %1 items?").arg(count),
                                     QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        == QMessageBox::Ok;
}

bool ObjectDictionaryForm::isShared(quint8 line, quint16 index)
{
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    return mDatabase->getSubIndexData(line, index, 0, sub0) && sub0.sharedlines;
}

QList<quint8> ObjectDictionaryForm::otherLines() const
{
    QList<quint8> lines;
    for (quint8 line : mDatabase->getNodes()) {
        if (line < LineTypeInfo::kFirstReservedLine && line != mLine)
            lines << line;
    }
    return lines;
}

void ObjectDictionaryForm::writeHighestSubIndex(quint8 line, quint16 index)
{
    const QList<quint8> subs = mDatabase->getSubIndices(line, index, 0);
    if (subs.isEmpty() || subs.first() != 0)
        return;
    mDatabase->setSubIndexValue(line, index, 0, QString::number(subs.last()));
}

bool ObjectDictionaryForm::isArrayOrRecord(quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    return mDatabase->getIndexData(line, index, object)
        && (object.objecttype == CANopen::Array || object.objecttype == CANopen::Record);
}

QTreeWidgetItem* ObjectDictionaryForm::currentEditableSubItem() const
{
    QTreeWidgetItem* item = mTree->currentItem();
    if (!mDatabase || !item || item->data(0, KindRole).toInt() != SubIndexItem || !editable(itemIndex(item)))
        return nullptr;
    return item;
}

void ObjectDictionaryForm::refuse(const QString& text)
{
    GuiHelper::showMessageBox(nullptr, odEditMessageTitle(), text, QString(), QMessageBox::Ok,
                              QMessageBox::Information);
}

// ---- Edit menu ------------------------------------------------------------------------

void ObjectDictionaryForm::handleEditAction(int action)
{
    QTreeWidgetItem* item = mTree->currentItem();
    const ItemKind kind = currentItemKind();
    if (!mDatabase || !item || (kind != ObjectItem && kind != SubIndexItem))
        return;
    // A sub-index item counts by its object.
    const quint16 index = itemIndex(item);
    if (index == 0 || !editable(index))
        return;
    takeFocusAndSave();
    if (kind == SubIndexItem) {
        if (action == 3)
            deleteSub();
        else if (action == 4)
            duplicateSub();
        return;
    }
    switch (action) {
    case 0:
        copyIndex();
        break;
    case 1:
        cutIndex();
        break;
    case 2: {
        bool ok = false;
        const quint16 destination = mDatabase->getNextFreeIndex(mLine, index, &ok);
        if (ok && destination != 0 && editable(destination))
            mDatabase->pasteIndex(mLine, destination);
        break;
    }
    case 3:
        deleteIndex();
        break;
    case 4:
        duplicateIndex();
        break;
    default:
        break;
    }
}

// ---- objects ----------------------------------------------------------------------------

void ObjectDictionaryForm::copyIndex()
{
    if (!mDatabase || currentItemKind() != ObjectItem)
        return;
    const quint16 index = itemIndex(mTree->currentItem());
    if (index == 0)
        return;
    takeFocusAndSave();
    mDatabase->copyIndexToBuffer(mLine, index);
}

void ObjectDictionaryForm::cutIndex()
{
    if (!mDatabase || currentItemKind() != ObjectItem)
        return;
    QTreeWidgetItem* item = mTree->currentItem();
    const quint16 index = itemIndex(item);
    if (index == 0 || !editable(index))
        return;
    takeFocusAndSave();
    // Only the object the buffer holds goes, and only once it holds it.
    if (mDatabase->copyIndexToBuffer(mLine, index))
        deleteObjectItems({item});
}

void ObjectDictionaryForm::pasteIndexAt()
{
    if (!mDatabase)
        return;
    ObjectDataBase::INDEX_DATA_T buffer;
    if (!mDatabase->getCopiedIndexData(buffer))
        return;
    const quint16 start = currentItemKind() == ObjectItem ? itemIndex(mTree->currentItem()) : quint16(0x2000);
    bool ok = false;
    const quint16 proposed = mDatabase->getNextFreeIndex(mLine, start, &ok);
    IndexDestinationDialog dialog(buffer.name, ok ? proposed : start, this);
    DialogRunner::exec(&dialog);
    const quint16 destination = dialog.getIndex();
    if (!dialog.refusal().isEmpty()) {
        refuse(dialog.refusal());
        return;
    }
    if (destination == 0)
        return;
    if (!editable(destination)) {
        refuse(tr("The action is only supported in the expert mode."));
        return;
    }
    if (!mDatabase->pasteIndex(mLine, destination)) {
        refuse(tr("The object could not be pasted to 0x%1.").arg(destination, 4, 16, QLatin1Char('0')));
        return;
    }
    ObjectDataBase::INDEX_DATA_T pasted;
    if (mDatabase->getIndexData(mLine, destination, pasted)) {
        pasted.name = dialog.getName();
        mDatabase->addIndex(mLine, destination, pasted);
    }
}

void ObjectDictionaryForm::deleteIndex()
{
    if (!mDatabase)
        return;
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItem* item : mTree->selectedItems()) {
        if (item->data(0, KindRole).toInt() == ObjectItem)
            items << item;
    }
    if (items.isEmpty() && currentItemKind() == ObjectItem)
        items << mTree->currentItem();
    if (items.isEmpty())
        return;
    if (!confirmDeleting(items.size())) {
        mTree->setFocus(Qt::OtherFocusReason);
        return;
    }
    deleteObjectItems(items);
}

void ObjectDictionaryForm::deleteObjectItems(const QList<QTreeWidgetItem*>& items)
{
    QList<quint16> indices;
    for (const QTreeWidgetItem* item : items) {
        if (item->data(0, KindRole).toInt() == ObjectItem)
            indices << itemIndex(item);
    }
    for (quint16 index : indices) {
        if (!editable(index))
            break;
        if (index == 0)
            continue;
        closePage(true);
        const bool shared = isShared(mLine, index);
        if (!mDatabase->deleteIndex(mLine, index, false) || !shared)
            continue;
        for (quint8 line : otherLines())
            mDatabase->deleteIndex(line, index, false);
    }
}

void ObjectDictionaryForm::duplicateIndex()
{
    if (!mDatabase)
        return;
    QList<quint16> indices;
    for (const QTreeWidgetItem* item : mTree->selectedItems()) {
        if (item->data(0, KindRole).toInt() == ObjectItem)
            indices << itemIndex(item);
    }
    if (indices.size() <= 1) {
        indices.clear();
        if (currentItemKind() == ObjectItem)
            indices << itemIndex(mTree->currentItem());
    }
    if (indices.isEmpty())
        return;
    takeFocusAndSave();
    for (quint16 index : indices) {
        if (index != 0 && editable(index))
            duplicateObject(index);
    }
}

void ObjectDictionaryForm::duplicateObject(quint16 index)
{
    bool ok = false;
    quint16 destination = mDatabase->getNextFreeIndex(mLine, index, &ok);
    if (!ok)
        return;
    const bool shared = isShared(mLine, index);
    const QList<quint8> lines = shared ? otherLines() : QList<quint8>();
    for (;;) {
        bool usedElsewhere = false;
        for (quint8 line : lines)
            usedElsewhere = usedElsewhere || mDatabase->existsIndex(line, destination);
        if (!usedElsewhere)
            break;
        if (destination == 0xFFFF)
            return;
        destination = mDatabase->getNextFreeIndex(mLine, quint16(destination + 1), &ok);
        if (!ok)
            return;
    }
    if (!editable(destination) || !mDatabase->copyIndex(mLine, index, mLine, destination))
        return;
    for (quint8 line : lines)
        mDatabase->copyIndex(mLine, destination, line, destination);
}

// ---- sub-indices ---------------------------------------------------------------------

void ObjectDictionaryForm::deleteSub()
{
    if (!mDatabase)
        return;
    QList<QPair<quint16, quint8>> subs;
    const auto take = [&subs](const QTreeWidgetItem* item) {
        // Sub-index 0 holds the object's count: it goes only with its object.
        if (item->data(0, KindRole).toInt() == SubIndexItem && itemSubIndex(item) != 0)
            subs << qMakePair(itemIndex(item), itemSubIndex(item));
    };
    for (const QTreeWidgetItem* item : mTree->selectedItems())
        take(item);
    if (subs.isEmpty() && mTree->currentItem())
        take(mTree->currentItem());
    if (subs.isEmpty())
        return;
    if (!confirmDeleting(subs.size())) {
        mTree->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (const auto& sub : subs) {
        if (!editable(sub.first))
            break;
        closePage(true);
        if (mDatabase->deleteSubIndex(mLine, sub.first, sub.second, false))
            writeHighestSubIndex(mLine, sub.first);
    }
}

void ObjectDictionaryForm::duplicateSub()
{
    if (!mDatabase)
        return;
    QList<QPair<quint16, quint8>> subs;
    for (const QTreeWidgetItem* item : mTree->selectedItems()) {
        if (item->data(0, KindRole).toInt() == SubIndexItem)
            subs << qMakePair(itemIndex(item), itemSubIndex(item));
    }
    if (subs.size() <= 1) {
        subs.clear();
        if (QTreeWidgetItem* item = currentEditableSubItem())
            subs << qMakePair(itemIndex(item), itemSubIndex(item));
    }
    if (subs.isEmpty())
        return;
    takeFocusAndSave();
    for (const auto& sub : subs) {
        if (!editable(sub.first) || !duplicateSubIndex(sub.first, sub.second))
            break;
    }
}

bool ObjectDictionaryForm::duplicateSubIndex(quint16 index, quint8 subIndex)
{
    if (!isArrayOrRecord(mLine, index))
        return true;
    const quint8 target = mDatabase->getNextFreeSubIndex(mLine, index, subIndex);
    if (target == 255)
        return false;
    if (!mDatabase->copySubIndex(mLine, index, subIndex, target))
        return true;
    writeHighestSubIndex(mLine, index);
    if (isShared(mLine, index)) {
        updateSharedLines(mLine, index, target);
        // The other lines' count follows the new sub-index too.
        for (quint8 line : otherLines())
            writeHighestSubIndex(line, index);
    }
    return true;
}

QList<quint8> ObjectDictionaryForm::freeSubIndexProposals(quint16 index)
{
    QList<quint8> proposals;
    if (!mDatabase)
        return proposals;
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, index, 0);
    if (subs.isEmpty())
        return proposals;
    const QSet<quint8> used(subs.cbegin(), subs.cend());
    const uint highest = subs.last();
    for (uint sub = 1; sub < highest; ++sub) {
        if (!used.contains(quint8(sub)))
            proposals << quint8(sub);
    }
    if (highest < 255)
        proposals << quint8(highest + 1);
    if (highest < 127)
        proposals << quint8(128);
    return proposals;
}

void ObjectDictionaryForm::addSpecificSub()
{
    QTreeWidgetItem* item = currentEditableSubItem();
    if (!item)
        return;
    const quint16 index = itemIndex(item);
    const quint8 subIndex = itemSubIndex(item);
    const QList<quint8> proposals = freeSubIndexProposals(index);
    if (proposals.isEmpty() || !isArrayOrRecord(mLine, index))
        return;
    SelectSubindexDialog dialog(this);
    dialog.setSubIndexList(proposals);
    dialog.setUsedSubIndices(mDatabase->getSubIndices(mLine, index, 0));
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const quint8 target = dialog.getSubIndex();
    if (target == 0 || target == 255)
        return;
    takeFocusAndSave();
    if (mDatabase->copySubIndex(mLine, index, subIndex, target))
        writeHighestSubIndex(mLine, index);
}

void ObjectDictionaryForm::insertSubGapBefore()
{
    QTreeWidgetItem* item = currentEditableSubItem();
    if (!item || itemSubIndex(item) == 0)
        return;
    const quint16 index = itemIndex(item);
    const quint8 subIndex = itemSubIndex(item);
    if (!isArrayOrRecord(mLine, index))
        return;
    takeFocusAndSave();
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, index, subIndex);
    if (subs.isEmpty())
        return;
    if (subs.last() == 255) {
        refuse(tr("Sub index 255 is in use: the sub indices from %1 on cannot be incremented.").arg(subIndex));
        return;
    }
    discardPage(true);
    for (auto sub = subs.crbegin(); sub != subs.crend(); ++sub) {
        if (!mDatabase->copySubIndex(mLine, index, *sub, quint8(*sub + 1)))
            return;
        mDatabase->deleteSubIndex(mLine, index, *sub, false);
    }
    const uint count = mDatabase->getSubIndexValue(mLine, index, 0).toUInt(nullptr, 0) & 0xFF;
    if (count < 255)
        mDatabase->setSubIndexValue(mLine, index, 0, QString::number(count + 1));
}

void ObjectDictionaryForm::insertSubGapAfter()
{
    QTreeWidgetItem* item = currentEditableSubItem();
    if (!item || itemSubIndex(item) < 2)
        return;
    const quint16 index = itemIndex(item);
    const quint8 subIndex = itemSubIndex(item);
    if (!isArrayOrRecord(mLine, index))
        return;
    takeFocusAndSave();
    if (mDatabase->existsSubIndex(mLine, index, quint8(subIndex - 1))) {
        refuse(tr("Sub index %1 is in use: sub index %2 cannot be decremented onto it.")
                   .arg(subIndex - 1)
                   .arg(subIndex));
        return;
    }
    const QList<quint8> subs = mDatabase->getSubIndices(mLine, index, subIndex);
    discardPage(true);
    for (quint8 sub : subs) {
        if (!mDatabase->copySubIndex(mLine, index, sub, quint8(sub - 1)))
            return;
        mDatabase->deleteSubIndex(mLine, index, sub, false);
    }
    const uint count = mDatabase->getSubIndexValue(mLine, index, 0).toUInt(nullptr, 0) & 0xFF;
    if (count > 0)
        mDatabase->setSubIndexValue(mLine, index, 0, QString::number(count - 1));
}

void ObjectDictionaryForm::moveSubTo()
{
    qDebug() << Q_FUNC_INFO;
    QTreeWidgetItem* item = currentEditableSubItem();
    if (!item || itemSubIndex(item) == 0)
        return;
    const quint16 index = itemIndex(item);
    const quint8 subIndex = itemSubIndex(item);
    ObjectDataBase::INDEX_DATA_T object;
    mDatabase->getIndexData(mLine, index, object);
    SubSelectDialog dialog(mDatabase, object.datatype);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    closePage(true);
    const quint8 line = dialog.getLine();
    const quint16 target = dialog.getIndex();
    const quint8 targetSub = dialog.getSubIndex();
    // Sub-index 0 is the target object's count, not a place for a record;
    // the dialog tells when the target is in use.
    if ((line == mLine && target == index && targetSub == subIndex) || targetSub == 0 || targetSub == 255)
        return;
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (!mDatabase->getSubIndexData(mLine, index, subIndex, record)
        || !mDatabase->addSubIndex(line, target, targetSub, record))
        return;
    mDatabase->deleteSubIndex(mLine, index, subIndex, false);
    writeHighestSubIndex(line, target);
    writeHighestSubIndex(mLine, index);
}
