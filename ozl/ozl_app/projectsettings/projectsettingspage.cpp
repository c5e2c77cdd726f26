/*
 * Runs the load, save and line-switch sequence of the settings pages and leaves the content to the
 * virtual functions. updateData() fills the page and then records what store() would write;
 * saveData() runs store() against that record, so only differences reach the project.
 */
#include "projectsettings/projectsettingspage.h"

#include "projectsettings/settingstore.h"

#include <QBoxLayout>
#include <QPushButton>

namespace {

ObjectDataBase::ChangeSet changeOf(ObjectDataBase::ChangeType type, quint8 line)
{
    ObjectDataBase::ChangeSet change;
    change.type = type;
    change.line = line;
    return change;
}

} // namespace

ProjectSettingsPage::ProjectSettingsPage(QWidget* parent) : BaseMainForm(parent) {}

QHBoxLayout* ProjectSettingsPage::addSettingsButtons(QBoxLayout* outer, QPushButton*& reset, QPushButton*& import)
{
    auto* buttons = new QHBoxLayout;
    reset = new QPushButton(tr("Reset Changes"), this);
    reset->setObjectName(QStringLiteral("btnResetChanges"));
    import = new QPushButton(tr("Import Settings"), this);
    import->setObjectName(QStringLiteral("btnImportSettings"));
    buttons->addWidget(reset);
    buttons->addWidget(import);
    buttons->addStretch();
    outer->addLayout(buttons);
    return buttons;
}

void ProjectSettingsPage::updateData(ObjectDataBase::ChangeSet modification)
{
    const bool wholeProject = modification.type == ObjectDataBase::NodeRemoved
        || modification.type == ObjectDataBase::GeneralSettingsChanged
        || modification.type == ObjectDataBase::DatabaseReloaded;
    if (modification.type == ObjectDataBase::NodeRemoved && modification.line == mCurrentLine)
        mCurrentLine = 0;
    else if (!wholeProject && modification.line != mCurrentLine)
        return;
    if (!mDatabase)
        return;
    followLine();
    if (mSaving)
        return;
    if (wholeProject) {
        reload();
        mFirstUpdate = false;
    }
    refresh();
    takeShownValues();
}

void ProjectSettingsPage::saveData()
{
    if (!mDatabase || mFirstUpdate)
        return;
    mSaving = true;
    SettingStore::writeChanged(mShown, [this] { store(); });
    mSaving = false;
    // Takes a new record, so the next save compares with the values just written.
    takeShownValues();
}

void ProjectSettingsPage::takeShownValues()
{
    mSaving = true;
    mShown = SettingStore::record([this] { store(); });
    mSaving = false;
}

void ProjectSettingsPage::lineHandle(quint8 currentLine)
{
    if (!mDatabase)
        return;
    // Has to come before the line number changes, because store() writes for the line in
    // mCurrentLine.
    if (mDatabase->existsNode(mCurrentLine))
        saveData();
    mCurrentLine = currentLine;
    showLine();
    updateData(changeOf(ObjectDataBase::GeneralSettingsChanged, currentLine));
    lineShown();
}

void ProjectSettingsPage::on_btnResetChanges_clicked()
{
    // Unsaved edits are overwritten without being saved. The 0 has no effect, as this type skips
    // the line filter.
    updateData(changeOf(ObjectDataBase::DatabaseReloaded, 0));
}
