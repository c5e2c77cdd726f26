// The comparison dialog: its databases, the comparison runs, the trees and
// the settings tables, the line choice and the file to compare with.
#include "compare/projectdiffdialog.h"

#include "cohelper.h"
#include "compare/projectdiffdialogform.h"
#include "framework/filedialogs.h"
#include "guihelper.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using State = ProjectComparison::State;
using Entry = ProjectComparison::Entry;

// The texts of an entry in each state; the wizard words replace "current"
// and "other" of objects and sub-objects in wizard mode.
struct Literals
{
    const char* current;
    const char* other;
    const char* different;
    const char* equal;
    // Null where a kind of entry has no wizard words, as for PGNs and CAN-IDs; literal() then
    // falls back to the normal text.
    const char* toBeRemoved;
    const char* toBeAdded;
};

// The macro only marks the texts for translation; diffTr() translates them at use, when a
// translator can be installed. %1 is the number in hexadecimal and %2 the name: object 0x1018 that
// only the other side has ends in "other", or in "to be added" in wizard mode.
const Literals kObjectTexts = {QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 - current"),
                               QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 - other"),
                               QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 - different"),
                               QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2"),
                               QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 - to be removed"),
                               QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 - to be added")};
// Serves SPNs and data elements as well. They are requested without wizard words, so the last two
// texts appear for sub-objects alone. The number is decimal here.
const Literals kSubObjectTexts = {QT_TRANSLATE_NOOP("ProjectDiffDialog", "%1 - %2 - current"),
                                  QT_TRANSLATE_NOOP("ProjectDiffDialog", "%1 - %2 - other"),
                                  QT_TRANSLATE_NOOP("ProjectDiffDialog", "%1 - %2 - different"),
                                  QT_TRANSLATE_NOOP("ProjectDiffDialog", "%1 - %2"),
                                  QT_TRANSLATE_NOOP("ProjectDiffDialog", "%1 - %2 - to be removed"),
                                  QT_TRANSLATE_NOOP("ProjectDiffDialog", "%1 - %2 - to be added")};
// Shows the number twice, hexadecimal and decimal: PGN 61444 begins "0xf004 - 61444".
const Literals kGroupTexts = {QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 %3 - current"),
                              QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 %3 - other"),
                              QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 %3 - different"),
                              QT_TRANSLATE_NOOP("ProjectDiffDialog", "0x%1 - %2 %3"), nullptr, nullptr};

// The context must be the one given to QT_TRANSLATE_NOOP above, or the lookup finds no translation
// and returns the source text.
QString diffTr(const char* text)
{
    return QCoreApplication::translate("ProjectDiffDialog", text);
}

// Returns the text with its placeholders still in it; the caller fills them with arg().
QString literal(const Literals& texts, State state, bool wizardWords)
{
    switch (state) {
    case State::Current:
        return diffTr(wizardWords && texts.toBeRemoved ? texts.toBeRemoved : texts.current);
    case State::Other:
        return diffTr(wizardWords && texts.toBeAdded ? texts.toBeAdded : texts.other);
    case State::Different:
        return diffTr(texts.different);
    case State::Equal:
        break;
    }
    return diffTr(texts.equal);
}

// Entries only in the other database are yellow, except SPNs and data
// elements, which are blue like those only in the project.
QColor stateColour(State state, bool otherInBlue)
{
    switch (state) {
    case State::Current:
        return QColor(0, 0, 255);
    case State::Other:
        return otherInBlue ? QColor(0, 0, 255) : QColor(205, 205, 0);
    case State::Different:
        return QColor(255, 0, 0);
    case State::Equal:
        break;
    }
    return QColor(0, 0, 0);
}

// Four digits are the minimum, not a limit: 0x10 gives "0010", while a 29-bit identifier such as
// 0x18FEF100 gives "18fef100".
QString hex4(quint32 number)
{
    return QStringLiteral("%1").arg(number, 4, 16, QLatin1Char('0'));
}

// Stores kind, state and number under their own roles, so that code handling the item need not
// parse its translated text. The item has no parent yet and belongs to the caller until it is
// added to another item or a tree.
QTreeWidgetItem* entryItem(ProjectDiffDialog::ItemKind kind, const Entry& entry, const QString& text, bool otherInBlue)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setForeground(0, stateColour(entry.state, otherInBlue));
    item->setData(0, ProjectDiffDialog::KindRole, int(kind));
    item->setData(0, ProjectDiffDialog::StateRole, int(entry.state));
    item->setData(0, ProjectDiffDialog::NumberRole, entry.number);
    return item;
}

// For these items NumberRole holds the direction code, which fillGroupTree() reads back to choose
// what to load. They carry no state.
QTreeWidgetItem* directionItem(const QString& text, quint8 direction)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, ProjectDiffDialog::KindRole, int(ProjectDiffDialog::ItemKind::Direction));
    item->setData(0, ProjectDiffDialog::NumberRole, direction);
    return item;
}

// The flags leave out Qt::ItemIsEditable, so the cell can be selected but not typed into.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

// The comparison of one run: both databases read from their snapshots
// until it ends.
class ProjectDiffDialog::Run
{
public:
    // The previous pointer is saved before the new one replaces it, so a run started within
    // another would give the outer comparison back at its end. Constructing mComparison loads both
    // snapshots.
    explicit Run(ProjectDiffDialog* dialog)
        : mDialog(dialog), mPrevious(dialog->mComparison), mComparison(dialog->mDatabase, dialog->mOtherDatabase)
    {
        dialog->mComparison = &mComparison;
    }
    // The body runs before the members are destroyed, so the dialog has stopped pointing at
    // mComparison by the time it goes away and detaches the snapshots.
    ~Run() { mDialog->mComparison = mPrevious; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    ProjectDiffDialog* mDialog;
    ProjectComparison* mPrevious;
    ProjectComparison mComparison;
};

ProjectDiffDialog::ProjectDiffDialog(QWidget* parent) : QDialog(parent), ui(new ProjectDiffDialogForm)
{
    ui->setupUi(this);
    // With this policy the widgets emit customContextMenuRequested() instead of showing a menu of
    // their own.
    ui->treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->tblGeneralSettings->setContextMenuPolicy(Qt::CustomContextMenu);
    // Spare width or height is shared one to two between the first and the second part.
    for (QSplitter* splitter : {ui->splitter, ui->splitter_2, ui->splitter_3}) {
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 2);
    }
    mImportAction = new QAction(QIcon(), tr("Import from other project"), this);
    mImportCompleteAction = new QAction(QIcon(), tr("Import from other project (complete)"), this);
    mDeleteAction = new QAction(QIcon(), tr("Delete from local project"), this);
    mTakeOverAction = new QAction(QIcon(), tr("Take setting from other project"), this);
    connect(mImportAction, &QAction::triggered, this, &ProjectDiffDialog::importItem);
    connect(mImportCompleteAction, &QAction::triggered, this, &ProjectDiffDialog::importItemDefault);
    connect(mDeleteAction, &QAction::triggered, this, &ProjectDiffDialog::deleteItem);
    connect(mTakeOverAction, &QAction::triggered, this, &ProjectDiffDialog::takeOverSetting);
    // Hidden from the start; setMultiLine() shows the line box and fillSettingsTable() the status
    // label when they are needed.
    for (QWidget* widget : {static_cast<QWidget*>(ui->btnAccept), static_cast<QWidget*>(ui->btnReject),
                            static_cast<QWidget*>(ui->btnExpert), static_cast<QWidget*>(ui->lblTempStatus),
                            static_cast<QWidget*>(ui->cbLines)})
        widget->hide();
    for (QTableWidget* table : {ui->tblGeneralSettings, ui->tblJ1939Settings}) {
        table->setColumnWidth(0, 300);
        table->setColumnWidth(1, 220);
        table->setColumnWidth(2, 220);
    }
    ui->cbLines->clear();
}

ProjectDiffDialog::~ProjectDiffDialog()
{
    delete ui;
}

// A null database is refused and the present one kept. The result tells only that the database was
// taken: the comparison asked for with `compare` does nothing while no other database is set.
bool ProjectDiffDialog::setDatabase(ObjectDataBase* db, bool compare)
{
    if (!db)
        return false;
    mDatabase = db;
    // These counts come from compareWithFile() for the earlier project and would keep tabs visible
    // for differences that the new one may not have.
    mProjectDifferences = Differences();
    if (compare)
        on_btnCompare_clicked();
    return true;
}

// Takes effect at the next comparison, and only while the path field is empty: with a path there,
// on_btnCompare_clicked() puts the database of the opened file in its place.
bool ProjectDiffDialog::setReferenceDatabase(ObjectDataBase* db)
{
    if (!db)
        return false;
    mOtherDatabase = db;
    return true;
}

void ProjectDiffDialog::setMultiLine(bool on)
{
    mMultiLine = on;
    if (!on) {
        ui->cbLines->hide();
        return;
    }
    // Filling the box chooses no line: the next run compares the line chosen.
    const QSignalBlocker block(ui->cbLines);
    ui->cbLines->clear();
    if (mDatabase) {
        for (const quint8 node : mDatabase->getNodes()) {
            if (node < 250)
                ui->cbLines->addItem(tr("Line %1").arg(node), node);
        }
    }
    // Keeps the line chosen so far if the box still offers it. Otherwise the first entry is taken
    // and mLine is set by hand, because the blocked signal does not reach
    // on_cbLines_currentIndexChanged(). With an empty box mLine stays as it was.
    const int shown = ui->cbLines->findData(mLine);
    if (shown >= 0) {
        ui->cbLines->setCurrentIndex(shown);
    } else if (ui->cbLines->count() > 0) {
        ui->cbLines->setCurrentIndex(0);
        mLine = quint8(ui->cbLines->itemData(0).toUInt());
    }
    ui->cbLines->show();
}

void ProjectDiffDialog::on_cbLines_currentIndexChanged(int index)
{
    // An index of -1 means that the box has no current entry, so there is no line to read from it.
    if (!mMultiLine || index < 0)
        return;
    mLine = quint8(ui->cbLines->itemData(index).toUInt());
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_btnFileSelection_clicked()
{
    const QString file = FileDialogs::getOpenFileName(
        this, tr("Select project file"), ui->lineEdit->text(),
        tr("Project Files (*.pxap);; Project Files (*.pxat);; Backup Files (*.pxap.bak)"));
    ui->lineEdit->setText(file);
    // If the path is empty this opens no file and compares with the database held in
    // mOtherDatabase.
    on_btnCompare_clicked();
}

// One database object, made at first use, serves the files one after the other, so opening a
// further file changes what a pointer to it reads, not the pointer.
bool ProjectDiffDialog::openFile(const QString& path)
{
    if (!mFileDatabase)
        mFileDatabase = std::make_unique<ObjectDataBase>(nullptr);
    return mFileDatabase->openDataBase(path, true);
}

void ProjectDiffDialog::on_btnCompare_clicked()
{
    // The other database must be set even when the path field names a file that will replace it.
    if (!mDatabase || !mOtherDatabase)
        return;
    const QString path = ui->lineEdit->text();
    if (!path.isEmpty()) {
        if (!openFile(path)) {
            GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), tr("Cannot open project file."),
                                      QString(), QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
        mOtherDatabase = mFileDatabase.get();
    }
    QCoreApplication::processEvents();
    // Handling the pending events can run code that changes or removes a database, so both are
    // tested again before use.
    if (!mDatabase || !mOtherDatabase)
        return;
    setCursor(Qt::WaitCursor);
    // The passes only add to this count, so it has to start from zero here.
    mDifferenceCount = 0;
    runPasses();
    QCoreApplication::processEvents();
    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();
}

void ProjectDiffDialog::runPasses()
{
    // Lives to the end of the function, so the passes share one comparison and the snapshots are
    // loaded once. Without it withComparison() would start a run for each pass.
    const Run run(this);
    mRunDifferences = Differences();
    counted(mRunDifferences.objects, [this] { compareObjects(); });
    counted(mRunDifferences.j1939, [this] { comparePGNs(); });
    // Not wrapped in counted(): general settings add to the total but belong to no kind of
    // difference that decides about a tab.
    compareGeneralSettings();
    counted(mRunDifferences.canIds, [this] { compareCANIDs(); });
    showTabsOfDifferences();
}

// Attributes what one pass adds to the running total to one kind: a total of 5 before and 8 after
// adds 3 to `differences`. The pass must not reset mDifferenceCount, or the unsigned subtraction
// would wrap around.
void ProjectDiffDialog::counted(quint32& differences, const std::function<void()>& pass)
{
    const quint32 before = mDifferenceCount;
    pass();
    differences += mDifferenceCount - before;
}

void ProjectDiffDialog::setOfferedTabs(Protocols protocols)
{
    mOfferedTabs = protocols;
    showTabsOfDifferences();
}

void ProjectDiffDialog::showTabsOfDifferences()
{
    const auto show = [this](QWidget* page, Protocol protocol, quint32 Differences::*kind) {
        const int index = ui->tabWidget->indexOf(page);
        if (index >= 0)
            ui->tabWidget->setTabVisible(index, mOfferedTabs.contains(protocol) || mProjectDifferences.*kind > 0
                                                    || mRunDifferences.*kind > 0);
    };
    show(ui->tab, Protocol::CANopen, &Differences::objects);
    show(ui->j1939PGNtab, Protocol::J1939, &Differences::j1939);
    // Both J1939 pages depend on the same count, since comparePGNs() also compares the J1939
    // settings; they appear and disappear together.
    show(ui->j1939settingstab, Protocol::J1939, &Differences::j1939);
    show(ui->rawCANtab, Protocol::RawCan, &Differences::canIds);
}

// Compares the whole project with a file and returns the total over the lines and settings. No
// value means that no comparison took place, as opposed to 0 for no differences. Afterwards the
// path field holds the file, so the compare button opens it again.
std::optional<quint32> ProjectDiffDialog::compareWithFile(const QString& path)
{
    if (!mDatabase || !mOtherDatabase || path == QLatin1String("/newproject.pxap"))
        return std::nullopt;
    if (!openFile(path))
        return std::nullopt;
    mOtherDatabase = mFileDatabase.get();
    QCoreApplication::processEvents();
    if (!mDatabase)
        return std::nullopt;
    setCursor(Qt::WaitCursor);
    mDifferenceCount = 0;
    {
        const Run run(this);
        // Every line counts; the trees are built for line 0 alone.
        const ProjectComparison::ObjectOptions options{mWizardMode, mExpertMode, mFilterTpdoObjects};
        // The counts of the latest single run are cleared too, or they would keep tabs visible for
        // a comparison that no longer applies.
        mProjectDifferences = mRunDifferences = Differences();
        Differences& found = mProjectDifferences;
        for (const quint8 line : mComparison->lines()) {
            if (line == 0)
                continue;
            // The returned entries are dropped, as this loop is after the count alone. The
            // settings tables have no line, so they are left out here and counted once below.
            counted(found.objects, [&] { mComparison->objects(line, options, mDifferenceCount); });
            for (const quint8 direction : {ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive}) {
                counted(found.j1939, [&] { mComparison->pgns(line, direction, mDifferenceCount); });
                counted(found.canIds, [&] { mComparison->canIds(line, direction, mDifferenceCount); });
            }
        }
        // The tree passes read the line from mLine, so it has to be set before them.
        mLine = 0;
        counted(found.objects, [this] { compareObjects(); });
        counted(found.j1939, [this] { comparePGNs(); });
        counted(found.canIds, [this] { compareCANIDs(); });
        compareGeneralSettings();
    }
    showTabsOfDifferences();
    if (mMultiLine) {
        const QSignalBlocker block(ui->cbLines);
        ui->cbLines->setCurrentIndex(ui->cbLines->findData(0));
    }
    QCoreApplication::processEvents();
    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();
    ui->lineEdit->setText(path);
    return mDifferenceCount;
}

// Gives a pass the comparison of the run in progress. A pass called on its own gets a run that
// lasts for this call and loads the snapshots for it.
template <typename Pass>
void ProjectDiffDialog::withComparison(Pass&& pass)
{
    if (mComparison) {
        pass(*mComparison);
        return;
    }
    // Its constructor sets mComparison, which makes the next line valid.
    const Run run(this);
    pass(*mComparison);
}

void ProjectDiffDialog::compareObjects()
{
    // Kept so that the share of this view can be told from the running total at the end.
    const quint32 before = mDifferenceCount;
    ui->treeWidget->clear();
    withComparison([this](const ProjectComparison& comparison) {
        const ProjectComparison::ObjectOptions options{mWizardMode, mExpertMode, mFilterTpdoObjects};
        const QList<Entry> objects = comparison.objects(mLine, options, mDifferenceCount);
        // Items are built apart from the tree and added in one call, which spares the view an
        // update for each object.
        QList<QTreeWidgetItem*> items;
        items.reserve(objects.size());
        for (const Entry& object : objects) {
            // Both values go in through one arg() call, so a name that itself contains "%2" is not
            // filled in a second time.
            const QString text = literal(kObjectTexts, object.state, mWizardMode).arg(hex4(object.number), object.name);
            QTreeWidgetItem* item = entryItem(ItemKind::Object, object, text, false);
            QList<QTreeWidgetItem*> subs;
            subs.reserve(object.children.size());
            for (const Entry& sub : object.children) {
                const QString subText =
                    literal(kSubObjectTexts, sub.state, mWizardMode).arg(QString::number(sub.number), sub.name);
                QTreeWidgetItem* child = entryItem(ItemKind::SubObject, sub, subText, false);
                // The background adds to the red text of a different sub-object and does not
                // replace it.
                if (sub.changedByUser)
                    child->setBackground(0, QColor(255, 187, 187));
                subs.append(child);
            }
            item->addChildren(subs);
            items.append(item);
        }
        ui->treeWidget->addTopLevelItems(items);
    });
    noteShownDifferences(ui->treeWidget, before);
}

// Builds the tree for PGNs or CAN-IDs; `pgns` chooses the captions and the reader, while `group`
// and `child` become the kinds stored in the items. The two direction items appear even when they
// have no entries.
void ProjectDiffDialog::fillGroupTree(QTreeWidget* tree, ItemKind group, ItemKind child, bool pgns)
{
    const quint32 before = mDifferenceCount;
    tree->clear();
    QTreeWidgetItem* transmit = directionItem(pgns ? tr("Transmit PGNs") : tr("Transmit CAN-IDs"),
                                              ObjectDataBase::DirectionTransmit);
    QTreeWidgetItem* receive = directionItem(pgns ? tr("Receive PGNs") : tr("Receive CAN-IDs"),
                                             ObjectDataBase::DirectionReceive);
    withComparison([&](const ProjectComparison& comparison) {
        for (QTreeWidgetItem* direction : {transmit, receive}) {
            const quint8 code = quint8(direction->data(0, NumberRole).toUInt());
            const QList<Entry> entries = pgns ? comparison.pgns(mLine, code, mDifferenceCount)
                                              : comparison.canIds(mLine, code, mDifferenceCount);
            QList<QTreeWidgetItem*> items;
            items.reserve(entries.size());
            for (const Entry& entry : entries) {
                const QString text = literal(kGroupTexts, entry.state, false)
                                         .arg(hex4(entry.number), QString::number(entry.number), entry.name);
                QTreeWidgetItem* item = entryItem(group, entry, text, false);
                QList<QTreeWidgetItem*> children;
                children.reserve(entry.children.size());
                for (const Entry& member : entry.children) {
                    // Members borrow the sub-object texts, so an SPN reads as its decimal number
                    // and name, such as "190 - " and the name.
                    const QString memberText = literal(kSubObjectTexts, member.state, false)
                                                   .arg(QString::number(member.number), member.name);
                    children.append(entryItem(child, member, memberText, true));
                }
                item->addChildren(children);
                items.append(item);
            }
            direction->addChildren(items);
        }
    });
    tree->addTopLevelItems({transmit, receive});
    // Expanding works only once the items are in a tree, so it follows addTopLevelItems().
    transmit->setExpanded(true);
    receive->setExpanded(true);
    noteShownDifferences(tree, before);
}

// Refreshes the PGN tree and the J1939 settings table together, so that a caller wrapping it in
// counted() gets the differences of both. Outside a run each of the two starts a run of its own.
void ProjectDiffDialog::comparePGNs()
{
    fillGroupTree(ui->treePGN, ItemKind::Pgn, ItemKind::Spn, true);
    compareJ1939Settings();
}

void ProjectDiffDialog::compareCANIDs()
{
    fillGroupTree(ui->treeCANID, ItemKind::CanId, ItemKind::DataElement, false);
}

void ProjectDiffDialog::fillSettingsTable(QTableWidget* table, const QList<ProjectComparison::SettingRow>& rows,
                                          bool status)
{
    // Going through zero rows deletes the old cells, so no text, colour or mark of the previous
    // comparison is left.
    table->setRowCount(0);
    // The rows, then one empty row at the end.
    table->setRowCount(int(rows.size()) + 1);
    int differing = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const ProjectComparison::SettingRow& row = rows.at(r);
        QTableWidgetItem* name = readOnlyItem(COHelper::convertDbNames(row.item));
        // The first column shows a converted name, so the item name as the database knows it is
        // kept beside it.
        name->setData(Qt::UserRole, row.item);
        QTableWidgetItem* current = readOnlyItem(row.current);
        QTableWidgetItem* other = readOnlyItem(row.other);
        table->setItem(r, 0, name);
        table->setItem(r, 1, current);
        table->setItem(r, 2, other);
        if (row.differs) {
            for (QTableWidgetItem* cell : {name, current, other})
                cell->setForeground(QColor(255, 0, 0));
            // Marks the row as differing for code that reads the table; in other rows this role
            // stays unset.
            current->setData(Qt::UserRole, 1);
            ++differing;
        }
        // Equal rows are hidden, not left out, so a row number in the table is also the index in
        // `rows`. Three rows with one difference make four table rows, two of them visible: the
        // differing one and the empty one.
        table->setRowHidden(r, !row.differs);
    }
    table->setRowHidden(int(rows.size()), false);
    // Only the general settings pass `true`, so the label speaks of their table and the J1939 pass
    // does not overwrite it.
    if (!status)
        return;
    if (differing == 0) {
        ui->lblTempStatus->setText(tr("No differences found."));
        ui->lblTempStatus->show();
    } else {
        ui->lblTempStatus->hide();
    }
}

void ProjectDiffDialog::compareGeneralSettings()
{
    const quint32 before = mDifferenceCount;
    QList<ProjectComparison::SettingRow> rows;
    // The rows are copies of the texts, so the table can be filled after a run made just for this
    // pass has ended.
    withComparison([&](const ProjectComparison& comparison) { rows = comparison.generalSettings(mDifferenceCount); });
    fillSettingsTable(ui->tblGeneralSettings, rows, true);
    noteShownDifferences(ui->tblGeneralSettings, before);
}

void ProjectDiffDialog::compareJ1939Settings()
{
    const quint32 before = mDifferenceCount;
    QList<ProjectComparison::SettingRow> rows;
    withComparison([&](const ProjectComparison& comparison) { rows = comparison.j1939Settings(mDifferenceCount); });
    fillSettingsTable(ui->tblJ1939Settings, rows, false);
    noteShownDifferences(ui->tblJ1939Settings, before);
}

// Finds the tab page that contains the view and stores what its pass added: 12 before and 15 now
// gives 3. A new pass replaces the number of the page. For a view on a removed page nothing is
// stored.
void ProjectDiffDialog::noteShownDifferences(const QWidget* view, quint32 countBefore)
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        QWidget* page = ui->tabWidget->widget(i);
        if (page->isAncestorOf(view))
            mShownDifferences.insert(page, mDifferenceCount - countBefore);
    }
}

// A page without a stored number counts as 0. If no visible tab has differences, the current tab
// stays.
void ProjectDiffDialog::showFirstTabWithDifferences()
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->isTabVisible(i) && mShownDifferences.value(ui->tabWidget->widget(i)) > 0) {
            ui->tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

// removeTab() takes the page out of the tab widget without deleting it, so the passes can still
// fill its tree. A second call finds index -1 and does nothing.
void ProjectDiffDialog::removeRawCanTab()
{
    const int index = ui->tabWidget->indexOf(ui->rawCANtab);
    if (index >= 0)
        ui->tabWidget->removeTab(index);
}

void ProjectDiffDialog::removeCANopenTab()
{
    const int index = ui->tabWidget->indexOf(ui->tab);
    if (index >= 0)
        ui->tabWidget->removeTab(index);
}

void ProjectDiffDialog::removeJ1939Tabs()
{
    for (QWidget* page : {ui->j1939settingstab, ui->j1939PGNtab}) {
        // Looked up within the loop, because removing one page shifts the indices of those behind
        // it.
        const int index = ui->tabWidget->indexOf(page);
        if (index >= 0)
            ui->tabWidget->removeTab(index);
    }
}
