#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>

#include "framework/pageroles.h"
#include "framework/signaleditorpage.h"

class J1939SignalFormUi;
class PGNImportDialog;
class QAction;
class QCheckBox;
class QComboBox;
class QTableWidgetItem;
class QTreeWidgetItem;

// The tool-box page "J1939 Signal Definition": the parameter groups (PGNs)
// of one CAN line in a tree (transmit and receive groups with their SPNs,
// and the groups the stack and its diagnostic extension handle), and the
// shown group with its settings and SPN table. Edits stay in the widgets
// until the tree selection moves or saveData() runs; stack-handled groups
// are shown read-only and never stored.
class J1939SignalForm : public SignalEditorPage, public EditTreeRole, public ReloadViewRole
{
    Q_OBJECT

public:
    // The kinds of tree items (Qt::UserRole holds the PGN or SPN number).
    enum ItemKind { NoItem = 0, TransmitBranch = 1, ReceiveBranch = 2, PgnItem = 3, SpnItem = 4 };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr quint32 NoPgn = 0xFFFFFFFF;

    explicit J1939SignalForm(QWidget* parent = nullptr);
    ~J1939SignalForm() override;

    void handleEditAction(int action) override;
    QWidget* editTree() const override;
    void keepViewOnReload() override { mKeepViewOnReload = true; }

    J1939SignalFormUi* form() const { return ui.get(); }
    PGNImportDialog* importDialog() const;
    quint8 currentLine() const { return mLine; }
    // The shown group (NoPgn for none) and its direction.
    quint32 shownPgn() const { return mCurrentPGN; }
    quint8 shownDirection() const { return mShownDirection; }
    const QList<quint32>& stackPgns() const { return mStackPGNs; }
    bool clipboardFilled() const { return mClipboardFilled; }

    QTreeWidgetItem* transmitRoot() const { return mTransmitRoot; }
    QTreeWidgetItem* receiveRoot() const { return mReceiveRoot; }
    QTreeWidgetItem* stackRoot() const { return mStackRoot; }
    QTreeWidgetItem* diagnosticRoot() const { return mDiagnosticRoot; }
    // The item of a group in the Transmit (0x55) or Receive branch.
    QTreeWidgetItem* pgnItem(quint8 direction, quint32 pgn) const;

    // The entries of the tree's and of the SPN table's context menu for the
    // current item or row, as the menus show them; they set what the
    // entries act on. Empty where no menu opens.
    QList<QAction*> treeMenuActions();
    QList<QAction*> spnMenuActions();

    // The data type codes the SPN boxes offer, in their order.
    static const QList<quint16>& spnDataTypes();
    // The last kStringTypeCount codes are strings: their length is the SPN's
    // own bit size, and they are never managed variables.
    static constexpr int kStringTypeCount = 3;
    static bool isStringType(quint16 code);

public slots:
    void lineHandle(quint8 currentLine);
    void on_treeWidget_customContextMenuRequested(QPoint pos);
    void addPGNSlot();
    void delPGNSlot();
    void copyPGNSlot();
    void cutPGNSlot();
    void pastePGNSlot();
    void addSPNSlot();
    void delSPNSlot();
    void on_treeWidget_itemActivated(QTreeWidgetItem* item, int column);
    void importPGNSlot();
    void handleSPNDataTypeChanged(int index);
    void handleMVChanged(bool isChecked);
    void on_tableSPN_itemChanged(QTableWidgetItem* item);
    void on_treeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_edtPgnName_textChanged(QString arg1);
    void on_tableSPN_customContextMenuRequested(QPoint pos);
    void moveSpnDown();
    void moveSpnUp();
    void on_leFilter_textChanged(QString arg1);
    void newDatabaseSlot();
    void on_cbEditablePositions_stateChanged(int arg1);
    void on_btnGapWeg_clicked();
    void on_cbSDM_checkStateChanged(Qt::CheckState checkState);

    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- page (j1939signalform.cpp) ----
    void showCurrentTreeItem() override;
    void createActions();
    void showPGNDetails();
    void showNothing(const QString& name);
    void savePGN();
    // The group's record as the page shows it (mapping count: its rows).
    ObjectDataBase::PGN pageRecord() const;
    void labelSettingsRows(bool receive, bool safe);
    void fitSettingsTable();
    quint32 settingValue(int row, quint32 stored) const;
    bool isStackPgn(quint32 pgn) const { return mStackPGNs.contains(pgn); }

    // ---- SPN table (j1939signalform_spntable.cpp) ----
    void fillSPNTable();
    void setManagedVariableStyle(int row, bool managed);
    void updateStatistics();
    QComboBox* makeTypeBox();
    QWidget* makeManagedBox(const QString& toolTip);
    QComboBox* typeBox(int row) const;
    QCheckBox* managedBox(int row) const;
    quint16 rowDataType(int row) const;
    // The row's SPN; `pos` as stored with `storedPositions`, else the row
    // index.
    ObjectDataBase::SPN rowRecord(int row, bool storedPositions) const;
    // Whether each row is the one shown at its place (only cells edited):
    // the SPNs keep their stored positions.
    bool rowsKeepStoredOrder() const;
    quint32 unusedSpnNumber() const;
    void swapRows(int first, int second);
    // Shows the stored rows again after a row operation stored them.
    void refillKeepingRow(int row);

    // ---- tree (j1939signalform_tree.cpp) ----
    void loadTree();
    QTreeWidgetItem* makePgnItem(quint32 pgn, const ObjectDataBase::PGN& record, quint8 direction);
    void addSpnItems(QTreeWidgetItem* item, quint32 pgn, quint8 direction);
    void colourPgnItem(QTreeWidgetItem* item, quint32 pgn, bool safe);
    void updateTreeItem(quint8 direction, quint32 pgn, const ObjectDataBase::PGN& record);
    void removeTreeItem(quint8 direction, quint32 pgn);
    void refreshSPNItems(quint8 direction, quint32 pgn);
    void selectShownItem();
    int currentSection() const;
    int currentItemKind() const;
    quint32 getCurrentPGN();

    // ---- actions (j1939signalform_actions.cpp) ----
    void copyPGNToClipboard(quint32 pgn);
    void pastePGN();

    std::unique_ptr<J1939SignalFormUi> ui;
    QPointer<PGNImportDialog> mImportDialog;
    quint8 mLine = 0;
    quint8 mDirection = 0;
    quint32 mCurrentPGN = NoPgn;
    quint8 mShownDirection = 0;
    quint32 mPGNBytes = 0;
    ObjectDataBase::PGN mShownPGN;
    // What the page showed after its last fill: the group's record and each
    // row's record by SPN number. An unchanged row keeps its stored SPN.
    ObjectDataBase::PGN mShownPageRecord;
    QHash<quint32, ObjectDataBase::SPN> mShownRows;
    int mCurrentSPNRow = -1;
    bool mTransmitSelected = false;
    // The next reload (an undo or redo) shows the group shown before it.
    bool mKeepViewOnReload = false;
    QTreeWidgetItem* mTransmitRoot = nullptr;
    QTreeWidgetItem* mReceiveRoot = nullptr;
    QTreeWidgetItem* mStackRoot = nullptr;
    QTreeWidgetItem* mDiagnosticRoot = nullptr;
    QPointer<QAction> mAddPgnAction;
    QPointer<QAction> mRemovePgnAction;
    QPointer<QAction> mImportPgnAction;
    QPointer<QAction> mAddSpnAction;
    QPointer<QAction> mRemoveSpnAction;
    QPointer<QAction> mCopyPgnAction;
    QPointer<QAction> mCutPgnAction;
    QPointer<QAction> mPastePgnAction;
    QPointer<QAction> mMoveUpAction;
    QPointer<QAction> mMoveDownAction;
    QPointer<QAction> mSeparator1;
    QPointer<QAction> mSeparator2;
    QList<quint32> mStackPGNs;
    quint16 mSPNCount = 0;
    quint16 mTotalBits = 0;
    ObjectDataBase::PGN mClipboardPGN;
    QList<ObjectDataBase::SPN> mClipboardSPNs;
    bool mClipboardFilled = false;
};
