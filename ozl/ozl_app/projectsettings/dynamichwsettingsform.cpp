/*
 * Builds a table of hardware settings from a UI definition file and moves their values between
 * that table and the project database. Loading a file, or setting a database while rows are
 * loaded, runs readValues(), which fills mItems from the database or the file's defaults, and then
 * showItems(), which hands a copy to the model. From then on edits live in the model, so
 * saveData() fetches the items back before it writes them. File and database may arrive in either
 * order, but nothing is saved until a database is set.
 */
#include "projectsettings/dynamichwsettingsform.h"

#include "framework/filedialogs.h"
#include "objectdatabase.h"
#include "projectsettings/dynamichwtablemodel.h"
#include "projectsettings/widgetdelegate.h"
#include "settingscatalogue.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

DynamicHWSettingsForm::DynamicHWSettingsForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DynamicHWSettingsForm"));
    resize(758, 220);
    setWindowTitle(QStringLiteral("Form"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tblViewDynamic = new QTableView(this);
    tblViewDynamic->setObjectName(QStringLiteral("tblViewDynamic"));
    verticalLayout->addWidget(tblViewDynamic);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    lblUiFile = new QLabel(tr("No UI definition file loaded"), this);
    lblUiFile->setObjectName(QStringLiteral("lblUiFile"));
    horizontalLayout->addWidget(lblUiFile);
    horizontalLayout->addStretch();
    btnLoadUiFile = new QPushButton(tr("Load UI definition file..."), this);
    btnLoadUiFile->setObjectName(QStringLiteral("btnLoadUiFile"));
    horizontalLayout->addWidget(btnLoadUiFile);
    verticalLayout->addLayout(horizontalLayout);
    // Finds on_btnLoadUiFile_clicked() through the child's object name, so the button must already
    // exist below this widget under exactly that name. Renaming either one leaves the button
    // without effect.
    QMetaObject::connectSlotsByName(this);

    mModel = new DynamicHWTableModel(this);
    mDelegate = new WidgetDelegate(this);
    tblViewDynamic->setAlternatingRowColors(true);
    tblViewDynamic->setModel(mModel);
    tblViewDynamic->setColumnWidth(DynamicHWTableModel::LineColumn, 310);
    tblViewDynamic->horizontalHeader()->setSectionResizeMode(DynamicHWTableModel::ItemColumn,
                                                             QHeaderView::ResizeToContents);
    tblViewDynamic->horizontalHeader()->setStretchLastSection(true);
    tblViewDynamic->setItemDelegateForColumn(DynamicHWTableModel::ValueColumn, mDelegate);
    // The value editors stay open, so they do not follow a change of their row's flags by
    // themselves. Checking a box in one row can therefore enable or disable the editor in another
    // only through this connection.
    connect(mModel, &DynamicHWTableModel::dataChanged, this, &DynamicHWSettingsForm::updateEditorsEnabled);
}

DynamicHWSettingsForm::~DynamicHWSettingsForm() = default;

DynamicHWTableModel* DynamicHWSettingsForm::model() const
{
    return mModel;
}

void DynamicHWSettingsForm::on_btnLoadUiFile_clicked()
{
    const QString folder = mUiFilePath.isEmpty() ? QString() : QFileInfo(mUiFilePath).absolutePath();
    const QString path = FileDialogs::getOpenFileName(this, tr("Select UI definition file"), folder,
                                                      tr("UI definition files (*.ini)"));
    if (!path.isEmpty())
        setUIDefinitionFile(path);
}

void DynamicHWSettingsForm::setUIDefinitionFile(const QString& path)
{
    // Kept even if reading fails below, so that the next file dialog starts in this folder. After
    // a failure the rows and the label still show the file loaded before.
    mUiFilePath = path;
    if (!mModel)
        return;
    UIDefinitionReader reader;
    if (!reader.read(path)) {
        qWarning() << Q_FUNC_INFO << reader.errorString();
        return;
    }
    mItems = reader.items();
    mTitle = reader.generalInfo().name;
    mFileVersion = reader.generalInfo().fileVersion;
    lblUiFile->setText(mTitle.isEmpty() ? QFileInfo(path).fileName()
                                        : QStringLiteral("%1 (%2)").arg(mTitle, mFileVersion));
    // Must run before showItems(), because the model gets a copy of mItems and would otherwise
    // show the file's defaults.
    readValues();
    showItems();
}

// A per-line setting that reads as empty counts as missing, while a general one is tested for
// existence. For a text entry with the default 5, a stored empty text therefore shows 5 in a
// per-line row but stays empty in a general one.
void DynamicHWSettingsForm::readValues()
{
    if (!mDatabase)
        return;
    for (UIDefinitionItem& item : mItems) {
        bool found;
        QString text;
        if (item.multi) {
            text = mDatabase->getGeneralSettingForLine(item.dbKey, mLine);
            found = !text.isEmpty();
        } else {
            found = mDatabase->existsGeneralSetting(item.dbKey);
            if (found)
                text = mDatabase->getGeneralSetting(item.dbKey);
        }
        // A box is checked by the number 1, read as the settings catalogue
        // reads the item (a decimal number for an item it does not know).
        if (item.type == UIDefinitionItem::Checkbox)
            item.value = QVariant(
                (found ? SettingsCatalogue::numberOf(SettingsCatalogue::Table::General, item.dbKey, text)
                       : item.defaultValue.toInt())
                == 1);
        else
            item.value = found ? QVariant(text) : item.defaultValue;
    }
}

// Resetting the model closes the view's open editors, so one is opened again for each row. Their
// enabled state can be set only after that, once the widgets exist.
void DynamicHWSettingsForm::showItems()
{
    mModel->setItems(mItems);
    for (int row = 0; row < mModel->rowCount(); ++row)
        tblViewDynamic->openPersistentEditor(mModel->index(row, DynamicHWTableModel::ValueColumn));
    updateEditorsEnabled();
}

void DynamicHWSettingsForm::setDatabase(ObjectDataBase* database, quint8 line)
{
    mDatabase = database;
    if (!database)
        return;
    mModel->setLine(line);
    mLine = line;
    int lines = 0;
    // Node numbers from 240 up are not counted as lines: nodes 1, 2 and 240 give two lines, so the
    // line column is not hidden here.
    for (quint8 node : database->getNodes()) {
        if (node < 240)
            ++lines;
    }
    if (lines < 2)
        tblViewDynamic->hideColumn(DynamicHWTableModel::LineColumn);
    tblViewDynamic->setColumnWidth(DynamicHWTableModel::LineColumn, 40);
    // mLine must already be the new line here. Edits not yet saved are replaced by the database
    // values, so call saveData() before switching to another line.
    if (!mItems.isEmpty()) {
        readValues();
        showItems();
    }
}

// Writes only values that differ from the stored ones. A general setting that does not exist yet
// is written even when its row still holds the default, so saving also makes defaults permanent.
void DynamicHWSettingsForm::saveData()
{
    if (!mDatabase || !mModel)
        return;
    mItems = mModel->items();
    for (const UIDefinitionItem& item : qAsConst(mItems)) {
        if (item.dbKey.isEmpty())
            continue;
        // readValues() takes only the number 1 as checked, so the boolean is stored as 1 or 0
        // rather than as true or false.
        const QString text = item.type == UIDefinitionItem::Checkbox
            ? (item.value.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
            : item.value.toString();
        if (item.multi) {
            if (mDatabase->getGeneralSettingForLine(item.dbKey, mLine) != text)
                mDatabase->setGeneralSettingForLine(item.dbKey, text, mLine);
        } else if (!mDatabase->existsGeneralSetting(item.dbKey) || mDatabase->getGeneralSetting(item.dbKey) != text) {
            mDatabase->setGeneralSetting(item.dbKey, text);
        }
    }
}

void DynamicHWSettingsForm::updateEditorsEnabled()
{
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QModelIndex index = mModel->index(row, DynamicHWTableModel::ValueColumn);
        // Rows without an open editor give a null widget and are skipped.
        if (QWidget* editor = tblViewDynamic->indexWidget(index))
            editor->setEnabled(mModel->flags(index).testFlag(Qt::ItemIsEnabled));
    }
}
