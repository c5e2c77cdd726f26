// The build targets of the Common Settings page: the tabs of tabWidget_2.

#include "projectsettings/generalsettingsform.h"

#include "projectsettings/settingstore.h"
#include "projectsettings/targetsettingsform.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The tab text is the only record these functions keep of the active target, so code that replaces
// a tab's text has to put this mark back or the target stops being active.
const QString kActive = QStringLiteral("- active");

// Loading and saving both build their item names here, so the two cannot drift apart: index 2 with
// "timer" gives "targetsettings_2_timer".
QString targetItem(int index, const char* field)
{
    return QStringLiteral("targetsettings_%1_%2").arg(index).arg(QLatin1String(field));
}

// Removes the mark wherever it stands in the text, not just at the end, so a target name cannot
// contain it.
QString withoutMark(QString text)
{
    return text.remove(kActive);
}

} // namespace

int GeneralSettingsForm3::getActiveTarget() const
{
    for (int i = 0; i < tabWidget_2->count(); ++i) {
        if (tabWidget_2->tabText(i).endsWith(kActive))
            return i;
    }
    return -1;
}

// An index of -1 only takes the mark away; an index past the last tab returns early and leaves the
// present mark alone.
void GeneralSettingsForm3::setActiveTarget(int index)
{
    if (index >= tabWidget_2->count())
        return;
    // The old mark goes before the new one is added. This keeps a single marked tab, and setting
    // the active tab again does not append a second mark.
    const int active = getActiveTarget();
    if (active >= 0)
        tabWidget_2->setTabText(active, withoutMark(tabWidget_2->tabText(active)));
    if (index >= 0)
        tabWidget_2->setTabText(index, tabWidget_2->tabText(index) + kActive);
}

void GeneralSettingsForm3::handleAddTarget()
{
    auto* target = new TargetSettingsForm(this);
    // The number is the tab count plus one, so titles can repeat: with "Target 2" of three
    // deleted, the next tab is "Target 3" again. Stored items go by tab index, not by title.
    tabWidget_2->addTab(target, tr("Target %1").arg(tabWidget_2->count() + 1));
}

void GeneralSettingsForm3::handleDelTarget()
{
    const int index = tabWidget_2->currentIndex();
    // The first tab is permanent, and -1 means no current tab. If the deleted tab was the active
    // one, its mark goes with it and no target is active.
    if (index <= 0)
        return;
    // removeTab() does not delete the page, and afterwards the index belongs to the next tab, so
    // the pointer is fetched first.
    QWidget* page = tabWidget_2->widget(index);
    tabWidget_2->removeTab(index);
    page->deleteLater();
}

void GeneralSettingsForm3::handleSetTarget()
{
    if (tabWidget_2->currentIndex() >= 0)
        setActiveTarget(tabWidget_2->currentIndex());
}

void GeneralSettingsForm3::handleUnsetTarget()
{
    setActiveTarget(-1);
}

void GeneralSettingsForm3::handleRenameTarget()
{
    const int index = tabWidget_2->currentIndex();
    if (index < 0)
        return;
    // Has to be read before the tab text is blanked below, because that also wipes the mark.
    mRenameActiveIndex = getActiveTarget();
    mRenamePage = tabWidget_2->widget(index);
    auto* edit = new QLineEdit(withoutMark(tabWidget_2->tabText(index)), tabWidget_2);
    edit->setObjectName(QStringLiteral("targetNameEdit"));
    tabWidget_2->setTabText(index, QString());
    tabWidget_2->tabBar()->setTabButton(index, QTabBar::LeftSide, edit);
    // The handler finds the editor through sender(), so it works only when reached by this signal.
    connect(edit, &QLineEdit::editingFinished, this, &GeneralSettingsForm3::handleEditingFinished);
    edit->selectAll();
    edit->setFocus();
}

void GeneralSettingsForm3::handleEditingFinished()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit)
        return;
    // The tab the rename was opened on, wherever it stands now.
    const int index = mRenamePage ? tabWidget_2->indexOf(mRenamePage) : -1;
    // An editor that is no longer the button of the renamed tab, because that tab is gone or the
    // rename was already finished, must not write its text; it is only disposed of.
    if (index < 0 || tabWidget_2->tabBar()->tabButton(index, QTabBar::LeftSide) != edit) {
        edit->deleteLater();
        return;
    }
    tabWidget_2->tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
    tabWidget_2->setTabText(index, edit->text());
    edit->deleteLater();
    // The text just set carries no mark. With tab 2 active and renamed to "Debug", this call turns
    // the title into "Debug- active".
    if (index == mRenameActiveIndex)
        setActiveTarget(index);
    mRenamePage.clear();
}

void GeneralSettingsForm3::fillTargetMenu(QMenu* menu) const
{
    // The second condition matters when there is no current tab and no active target: both values
    // are then -1 and would compare equal.
    mUnsetTarget->setEnabled(tabWidget_2->currentIndex() == getActiveTarget() && getActiveTarget() >= 0);
    mDelTarget->setEnabled(tabWidget_2->currentIndex() > 0);
    menu->addAction(mSetTarget);
    menu->addAction(mUnsetTarget);
    menu->addAction(mRenameTarget);
    menu->addSeparator();
    menu->addAction(mAddTarget);
    menu->addAction(mDelTarget);
}

void GeneralSettingsForm3::on_tabWidget_2_customContextMenuRequested(QPoint pos)
{
    QTabBar* bar = tabWidget_2->tabBar();
    // The position arrives in coordinates of the tab widget, while tabAt() expects those of the
    // bar. Only a click on the current tab opens the menu, since the actions work on the current
    // tab.
    const QPoint onBar = bar->mapFrom(tabWidget_2, pos);
    if (bar->tabAt(onBar) != tabWidget_2->currentIndex() || tabWidget_2->currentIndex() < 0)
        return;
    QMenu menu(this);
    fillTargetMenu(&menu);
    menu.exec(tabWidget_2->mapToGlobal(pos));
}

void GeneralSettingsForm3::loadTargets()
{
    const SettingStore store(mDatabase, mCurrentLine);
    // Runs backwards so that a removal does not shift the tabs still to be visited; tab 0 stays.
    for (int i = tabWidget_2->count() - 1; i >= 1; --i) {
        QWidget* page = tabWidget_2->widget(i);
        tabWidget_2->removeTab(i);
        page->deleteLater();
    }
    const quint8 count = quint8(store.number(QStringLiteral("targetsettings_cnt")));
    const qint64 active = store.number(QStringLiteral("targetsettings_active"));
    for (int i = 1; i < count; ++i)
        tabWidget_2->addTab(new TargetSettingsForm(this), tr("Target %1").arg(i + 1));
    for (int i = 0; i < tabWidget_2->count(); ++i)
        tabWidget_2->setTabText(i, withoutMark(tabWidget_2->tabText(i)));
    // For tab 0 the mark comes from here alone, as no name is stored for it.
    if (active != -1 && active < tabWidget_2->count())
        setActiveTarget(int(active));
    for (int i = 1; i < count; ++i) {
        auto* target = qobject_cast<TargetSettingsForm*>(tabWidget_2->widget(i));
        if (!target)
            continue;
        // The stored name is the whole tab text, including the mark if the target was active when
        // saved, and it replaces the title and mark set above.
        tabWidget_2->setTabText(i, store.read(targetItem(i, "name")));
        target->setSettings(quint32(store.number(targetItem(i, "timer"))),
                            quint8(store.number(targetItem(i, "endianess"))),
                            store.isOn(targetItem(i, "fullcan")),
                            store.isOn(targetItem(i, "groupfilter")),
                            store.read(targetItem(i, "defines")), store.read(targetItem(i, "targetid")));
    }
}

void GeneralSettingsForm3::saveTargets()
{
    const SettingStore store(mDatabase, mCurrentLine);
    const quint8 count = quint8(tabWidget_2->count());
    // Items of deleted targets are not cleared here; the count keeps loadTargets() from reading
    // them. With a count of 2, only the items of index 1 are read.
    store.write(QStringLiteral("targetsettings_cnt"), QString::number(count));
    store.write(QStringLiteral("targetsettings_active"), QString::number(getActiveTarget()));
    // Starts at 1 like the loop in loadTargets(): the first tab is no TargetSettingsForm and its
    // values are not handled here.
    for (int i = 1; i < count; ++i) {
        auto* target = qobject_cast<TargetSettingsForm*>(tabWidget_2->widget(i));
        if (!target)
            continue;
        quint32 timer = 0;
        quint8 endian = 0;
        bool fullCan = false;
        bool groupFilter = false;
        QString defines;
        QString targetId;
        target->getSettings(timer, endian, fullCan, groupFilter, defines, targetId);
        store.write(targetItem(i, "name"), tabWidget_2->tabText(i));
        store.write(targetItem(i, "defines"), defines);
        store.write(targetItem(i, "timer"), QString::number(timer));
        store.write(targetItem(i, "endianess"), QString::number(endian));
        store.write(targetItem(i, "fullcan"), SettingStore::flagText(fullCan));
        store.write(targetItem(i, "groupfilter"), SettingStore::flagText(groupFilter));
        store.write(targetItem(i, "targetid"), targetId);
    }
}
