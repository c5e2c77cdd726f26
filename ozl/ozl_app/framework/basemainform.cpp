/*
 * Collects database change notices in one pending slot and hands them to the derived page's
 * updateData. Notices arrive queued through the event loop, and a single-shot timer delays the
 * update until they settle. A change type of NoChange marks the slot as empty.
 */
#include "framework/basemainform.h"

#include "framework/basetreeform.h"
#include "dialogrunner.h"
#include "guihelper.h"

#include <QMessageBox>

namespace {
constexpr int kCoalescingMs = 50;
}

BaseMainForm::BaseMainForm(QWidget* parent) : QWidget(parent)
{
    mUpdateTimer.setSingleShot(true);
    connect(&mUpdateTimer, &QTimer::timeout, this, &BaseMainForm::updateTimerSlot, Qt::UniqueConnection);
    mPendingChange.type = ObjectDataBase::NoChange;
}

BaseMainForm::~BaseMainForm()
{
    mUpdateTimer.stop();
}

bool BaseMainForm::setDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    mDatabase = database;
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    // A queued connection stores the argument until delivery, which is why the change set type is
    // registered first.
    connect(database, &ObjectDataBase::updateNotify, this, &BaseMainForm::updateDataSlot, Qt::QueuedConnection);
    emit newDatabase();
    return true;
}

void BaseMainForm::handleEditAction(int action)
{
    Q_UNUSED(action)
    GuiHelper::showMessageBox(this, tr("Not supported."), tr("This action is not supported in this form."), QString(),
                              QMessageBox::Ok, QMessageBox::Warning);
}

void BaseMainForm::updateDataSlot(ObjectDataBase::ChangeSet modification)
{
    if (modification == mPendingChange) {
        mUpdateTimer.start(kCoalescingMs);
        return;
    }
    // The older change is applied before the slot is overwritten; otherwise it would be lost.
    if (mPendingChange.type != ObjectDataBase::NoChange)
        updateData(mPendingChange);
    mPendingChange = modification;
    mUpdateTimer.start(kCoalescingMs);
}

void BaseMainForm::updateTimerSlot()
{
    if (mPendingChange.type == ObjectDataBase::NoChange)
        return;
    // Copied and cleared before the call, so that a change recorded while updateData runs is not
    // wiped afterwards.
    const ObjectDataBase::ChangeSet change = mPendingChange;
    mPendingChange.type = ObjectDataBase::NoChange;
    updateData(change);
}

void BaseMainForm::updateSharedLines(quint8 line, quint16 index, quint8 subIndex)
{
    // No hook is passed, so PDO mapping lengths stay as they are here.
    BaseTreeForm::copyToOtherLines(mDatabase, line, index, subIndex, true);
}
