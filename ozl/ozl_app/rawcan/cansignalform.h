#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <memory>

#include "framework/pageroles.h"
#include "framework/signaleditorpage.h"

class CANSignalFormUi;
class QAction;
class QCheckBox;
class QComboBox;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidgetItem;

// The tool-box page "CAN ID Database": the raw CAN identifiers of one CAN
// line in a tree (transmit and receive sections), the shown CAN-ID with its
// times, description and data elements (signals), an overview of every
// CAN-ID of the line and the project-wide counts of dynamic indication
// functions. Edits of the shown CAN-ID stay in the widgets until the tree
// selection moves or saveData() runs; the data-element table, the overview
// and new or removed CAN-IDs write at once.
class CANSignalForm : public SignalEditorPage, public ReloadViewRole
{
    Q_OBJECT

public:
    // The kinds of tree items (Qt::UserRole holds the CAN-ID value).
    enum ItemKind { NoItem = 0, TransmitSection = 1, ReceiveSection = 2, CanIdItem = 3, OtherItem = 4 };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr quint32 NoCanId = 0xFFFFFFFF;
    static constexpr quint32 ExtendedBit = 0x20000000;
    static constexpr quint32 MaxStandardId = 0x7FF;
    static constexpr int MaxDataElements = 64;
    enum ElementColumn { PosColumn = 0, NameColumn, TypeColumn, ManagedColumn, VariableColumn, DefaultColumn };

    explicit CANSignalForm(QWidget* parent = nullptr);
    ~CANSignalForm() override;

    CANSignalFormUi* form() const { return ui.get(); }
    quint8 currentLine() const { return mLine; }
    // The shown CAN-ID (NoCanId for none) and its direction.
    quint32 shownCanId() const { return mCurrentCanId; }
    quint8 shownDirection() const { return mShownDirection; }
    QTreeWidgetItem* transmitRoot() const { return mTxRoot; }
    QTreeWidgetItem* receiveRoot() const { return mRxRoot; }
    QTreeWidgetItem* canIdItem(quint8 direction, quint32 canId) const;

    // The entries of the tree's and of the data-element table's context
    // menu for the current item or row, as the menus show them; they set
    // what the entries act on. Empty where no menu opens.
    QList<QAction*> treeMenuActions();
    QList<QAction*> elementMenuActions();
    void keepViewOnReload() override { mKeepViewOnReload = true; }

    // "ID std 2047 (0x7ff) - Brake".
    static QString itemText(quint32 canId, const QString& name);
    // The data-type codes the "Datatype" boxes offer, in their order.
    static const QList<quint16>& elementDataTypes();
    // The GeneralSettings items of the indication counts, in row order.
    static const QStringList& indicationCountItems();

public slots:
    void lineHandle(quint8 currentLine);
    void on_treeWidget_customContextMenuRequested(QPoint pos);
    void on_tableDataElement_customContextMenuRequested(QPoint pos);
    void addCANIDSlot();
    void delCANIDSlot();
    void copyCANIDSlot();
    void cutCANIDSlot();
    void pasteCANIDSlot();
    void addDataElementSlot();
    void delDataElementSlot();
    void on_treeWidget_itemActivated(QTreeWidgetItem* item, int column);
    void handleMVChanged(bool isChecked);
    void on_tableDataElement_itemChanged(QTableWidgetItem* item);
    void on_treeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_edtCANIDName_textChanged(QString arg1);
    void on_tableOverviewTx_itemChanged(QTableWidgetItem* item);
    void on_tableOverviewRx_itemChanged(QTableWidgetItem* item);

    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

protected:
    void showCurrentTreeItem() override;

private:
    // ---- page (cansignalform.cpp) ----
    void createActions();
    void showCANIDData();
    void showNothing();
    void saveCANIDData();
    // The CAN-ID's record as the page shows it (mapping count: its rows).
    ObjectDataBase::CANID pageRecord() const;
    void showCANSettings();
    void saveCANSettings();

    // ---- tree and overview (cansignalform_tree.cpp) ----
    void updateTree();
    void addTreeItem(quint8 direction, quint32 canId);
    int getDirection() const;
    int getTreeItemType() const;
    quint32 getSelectedCANID();
    void fillOverviewTables();
    void fillOverviewTable(QTableWidget* table, quint8 direction);
    void setOverviewRow(QTableWidget* table, int row, const ObjectDataBase::CANID& record);
    void updateOverviewRow(quint8 direction, quint32 canId);
    void overviewItemChanged(QTableWidget* table, quint8 direction, QTableWidgetItem* item);

    // ---- data-element table (cansignalform_elements.cpp) ----
    void fillDataElementTable();
    void updateStatistics();
    QComboBox* makeTypeBox(bool loaded);
    QWidget* makeManagedBox(const QString& toolTip, bool loaded);
    QComboBox* typeBox(int row) const;
    QCheckBox* managedBox(int row) const;
    quint16 rowDataType(int row) const;
    quint16 rowBits(int row) const;
    void setManagedStyle(int row, bool managed);
    void writeDataElementRows();
    // The rows as elements; the numbers of rows whose position the field
    // cannot hold go to `unreadable` when given.
    QList<ObjectDataBase::DataElement> rowElements(QSet<quint32>* unreadable = nullptr) const;
    void refillKeepingRow(int row);

    std::unique_ptr<CANSignalFormUi> ui;
    quint8 mLine = 0;
    quint8 mDirection = ObjectDataBase::DirectionReceive;
    quint32 mCurrentCanId = NoCanId;
    quint8 mShownDirection = 0;
    // The next reload (an undo or redo) shows the CAN-ID shown before it.
    bool mKeepViewOnReload = false;
    ObjectDataBase::CANID mLoadedCanId;
    // What the page showed after its last fill: an unchanged page writes
    // nothing, the stored numbering of the elements included.
    ObjectDataBase::CANID mShownRecord;
    QList<ObjectDataBase::DataElement> mShownElements;
    bool mTransmitSection = false;
    int mCurrentRow = -1;
    quint16 mSignalCount = 0;
    quint16 mBitCount = 0;
    quint8 mByteCount = 0;
    QTreeWidgetItem* mTxRoot = nullptr;
    QTreeWidgetItem* mRxRoot = nullptr;
    // The counts as last shown (only changed ones are written).
    QStringList mShownCounts;
    QPointer<QAction> mAddCanIdAction;
    QPointer<QAction> mRemoveCanIdAction;
    QPointer<QAction> mAddSignalAction;
    QPointer<QAction> mRemoveSignalAction;
    QPointer<QAction> mCopyCanIdAction;
    QPointer<QAction> mCutCanIdAction;
    QPointer<QAction> mPasteCanIdAction;
    QPointer<QAction> mSeparator1;
    QPointer<QAction> mSeparator2;
};
