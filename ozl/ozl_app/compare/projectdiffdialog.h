#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "compare/projectcomparison.h"
#include "edition.h"
#include "objectdatabase.h"

class ProjectDiffDialogForm;
class QAction;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Compares the open project with a second database (the reference database,
// another project file, or the result of the EnergyBus configurator) one CAN
// line at a time: trees of CANopen objects, J1939 PGNs and raw CAN-IDs with
// the state of every entry, the GeneralSettings and J1939Settings items side
// by side, and property tables for the entry clicked. Entries can be taken
// over from the other side or deleted from the project; only the project is
// ever written. The main window counts unsaved modifications with
// compareWithFile(); the EnergyBus configurator runs it modally in wizard
// mode (exec(): 1 accepted, 0 rejected).
class ProjectDiffDialog : public QDialog
{
    Q_OBJECT

public:
    // What a tree entry is, kept in its data (ItemRole::Kind).
    enum class ItemKind { Direction, Object, SubObject, Pgn, Spn, CanId, DataElement };
    // Data roles of the tree entries: kind, state (ProjectComparison::State)
    // and number (object index, sub-index, PGN, SPN, CAN-ID, data element,
    // or the direction code of a direction entry).
    enum ItemRole { KindRole = Qt::UserRole + 1, StateRole, NumberRole };

    explicit ProjectDiffDialog(QWidget* parent = nullptr);
    ~ProjectDiffDialog() override;

    // The project; false for null. Starts a comparison run unless `compare`
    // is false (callers that go on with compareWithFile()).
    bool setDatabase(ObjectDataBase* db, bool compare = true);
    // The database compared against until a file is loaded; false for null.
    bool setReferenceDatabase(ObjectDataBase* db);
    // Offers the project's lines below 250 in the lines box.
    void setMultiLine(bool on);
    void setWizardMode(bool on);

    // Compares every line below 240 and both settings tables of the project
    // with the saved project file at `path` and returns the number of
    // differences (also differenceCount()); the trees then show line 0.
    // Unknown (nothing compared, count unchanged) when a database is missing,
    // the project was never saved ("/newproject.pxap") or the file cannot be
    // opened.
    std::optional<quint32> compareWithFile(const QString& path);

    // The passes of a run; each adds its differences to differenceCount().
    void compareObjects();
    void comparePGNs();  // ends with compareJ1939Settings()
    void compareCANIDs();
    void compareGeneralSettings();
    void compareJ1939Settings();

    // The protocol pages shown whatever the comparison finds (the edition's
    // comparison tabs); the page of another protocol is shown when the count
    // of compareWithFile() or the run of the line shown found differences
    // of it, so that every difference counted can be seen. All by default.
    void setOfferedTabs(Protocols protocols);

    // Remove the pages of the protocols an edition lacks (nothing when the
    // page is gone already).
    void removeRawCanTab();
    void removeCANopenTab();
    void removeJ1939Tabs();

    // Fill the property table beside a tree with one entry of both sides.
    void updateIndexProperties(quint8 line, quint16 index);
    void updateSubIndexProperties(quint8 line, quint16 index, quint8 subIndex);
    void updatePGNProperties(quint8 line, quint32 pgn, quint8 direction);
    void updateSPNProperties(quint8 line, quint32 pgn, quint32 spn, quint8 direction);
    void updateCANIDProperties(quint8 line, quint32 canId, quint8 direction);
    void updateDataElementProperties(quint8 line, quint32 canId, quint32 number, quint8 direction);

    // The actions the context menu of the object tree, or of the general
    // settings table, offers for its current entry now (enabled states
    // set); empty: no menu.
    QList<QAction*> treeMenuActions();
    QList<QAction*> settingsMenuActions();

    quint32 differenceCount() const { return mDifferenceCount; }
    // Makes the first shown tab current whose tree or table shows a
    // difference of the last comparison; none: the current tab stays.
    void showFirstTabWithDifferences();
    bool isWizardMode() const { return mWizardMode; }
    bool isExpertMode() const { return mExpertMode; }
    quint8 line() const { return mLine; }
    ObjectDataBase* comparedDatabase() const { return mOtherDatabase; }
    ProjectDiffDialogForm* form() const { return ui; }
    QAction* importAction() const { return mImportAction; }
    QAction* importCompleteAction() const { return mImportCompleteAction; }
    QAction* deleteAction() const { return mDeleteAction; }
    QAction* takeOverAction() const { return mTakeOverAction; }

    // In wizard mode, list the objects 0x1800 to 0x1BFF only where one side
    // has the device class "tpdo" (set by the owner before comparing).
    bool mFilterTpdoObjects = false;

public slots:
    void importItem();
    void importItemDefault();
    void deleteItem();
    void takeOverSetting();
    void on_pushButton_clicked();
    void on_btnFileSelection_clicked();
    void on_btnCompare_clicked();
    void on_treeWidget_itemActivated(QTreeWidgetItem* item, int column);
    void on_treeWidget_customContextMenuRequested(const QPoint& pos);
    void on_btnSettings_clicked();
    void on_cbInternal_clicked(bool checked);
    void on_btnExpert_clicked();
    void on_btnAccept_clicked();
    void on_btnReject_clicked();
    void on_treeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_tblGeneralSettings_customContextMenuRequested(const QPoint& pos);
    void on_treePGN_itemActivated(QTreeWidgetItem* item, int column);
    void on_treePGN_itemClicked(QTreeWidgetItem* item, int column);
    void on_treeCANID_itemActivated(QTreeWidgetItem* item, int column);
    void on_treeCANID_itemClicked(QTreeWidgetItem* item, int column);
    void on_cbLines_currentIndexChanged(int index);

private:
    class Run;

    // Opens `path` into the dialog's own file database; false when it fails.
    bool openFile(const QString& path);
    // The four passes of a run on one comparison, in the order of a run.
    void runPasses();
    // Runs `pass` with the comparison of the current run, or with one of its
    // own outside a run.
    template <typename Pass>
    void withComparison(Pass&& pass);
    void fillGroupTree(QTreeWidget* tree, ItemKind group, ItemKind child, bool pgns);
    void fillSettingsTable(QTableWidget* table, const QList<ProjectComparison::SettingRow>& rows, bool status);

    void showObjectEntry(QTreeWidgetItem* item);
    void showGroupEntry(QTreeWidgetItem* item, bool pgns);
    // Imports the object tree's current entry; `keepUserValues` keeps the
    // project's naming, value, text and change mark of a sub-object in
    // wizard mode.
    void importCurrent(bool keepUserValues);
    // Tells the user that the project refused a change.
    void reportRefusal();
    void setInternalRowsVisible(bool subObject);

    ProjectDiffDialogForm* ui = nullptr;
    QPointer<ObjectDataBase> mDatabase;
    QPointer<ObjectDataBase> mOtherDatabase;
    std::unique_ptr<ObjectDataBase> mFileDatabase;
    ProjectComparison* mComparison = nullptr;  // of the run in progress
    quint8 mLine = 0;
    bool mShowInternal = false;
    QAction* mImportAction = nullptr;
    QAction* mImportCompleteAction = nullptr;
    QAction* mDeleteAction = nullptr;
    QAction* mTakeOverAction = nullptr;
    bool mWizardMode = false;
    bool mExpertMode = false;
    bool mMultiLine = false;
    quint32 mDifferenceCount = 0;
    Protocols mOfferedTabs = {Protocol::CANopen, Protocol::J1939, Protocol::RawCan};
    // Differences by page: objects, PGNs with the J1939 settings, CAN-IDs;
    // of the whole project (compareWithFile(), until the next setDatabase())
    // and of the last run of one line.
    struct Differences
    {
        quint32 objects = 0;
        quint32 j1939 = 0;
        quint32 canIds = 0;
    };
    Differences mProjectDifferences;
    Differences mRunDifferences;
    // The differences each tab page shows, by the pass that filled it last.
    QHash<const QWidget*, quint32> mShownDifferences;
    // Notes for the tab page holding `view` the differences counted since
    // `countBefore`.
    void noteShownDifferences(const QWidget* view, quint32 countBefore);
    // Shows the protocol pages as setOfferedTabs() says.
    void showTabsOfDifferences();
    // Runs a pass and adds the differences it counted to `differences`.
    void counted(quint32& differences, const std::function<void()>& pass);
};
