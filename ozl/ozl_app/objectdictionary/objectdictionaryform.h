#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include "framework/basemainform.h"
#include "framework/pageroles.h"

class BaseTreeForm;
class BrisalTreeWidget;
class IndexForm;
class ManufacturerSegmentForm;
class QLineEdit;
class QMenu;
class QModelIndex;
class QSplitter;
class QTreeWidgetItem;
class SegmentCommands;
class SubIndexForm;

// The tool-box page "CANopen Object Dictionary": the objects of one CAN
// line in a tree of segments, objects and sub-indices, and beside it the
// page of the selected item. The tree follows the database's change sets
// item by item; it is rebuilt only when the project is reloaded or the
// line changes.
class ObjectDictionaryForm : public BaseMainForm, public ObjectNavigationRole, public ReferenceDatabaseRole
{
    Q_OBJECT

public:
    // The item data of the tree: what an item is and which object it names.
    enum ItemRole { KindRole = Qt::UserRole + 1, IndexRole, SubIndexRole, SegmentRole };
    enum ItemKind { NoItem = 0, SegmentItem, ObjectItem, SubIndexItem };

    explicit ObjectDictionaryForm(QWidget* parent = nullptr);
    ~ObjectDictionaryForm() override;

    bool setReferenceDatabase(ObjectDataBase* database) override;
    // The profile objects are in line 255 of the reference database.
    void referenceObjectsReady() override { mReferenceObjectsReady = true; }
    void setCiA510Mode(bool on);
    quint8 currentLine() const { return mLine; }
    ObjectDataBase* database() const { return mDatabase; }
    // The commands of the segment items' menus.
    SegmentCommands* segmentCommands() const { return mSegmentCommands; }
    bool expertMode() const { return mExpertMode; }

    ItemKind currentItemKind() const;
    quint16 currentTreeIndex() const;
    static quint16 indexFromItemText(const QString& text);
    static quint8 subIndexFromItemText(const QString& text);
    // The index / sub-index an item names (0 / 255 for none).
    static quint16 itemIndex(const QTreeWidgetItem* item);
    static quint8 itemSubIndex(const QTreeWidgetItem* item);

    // The context menu of a tree item, null when it has none; the caller
    // owns it. A segment item offers the segment commands.
    QMenu* contextMenuFor(QTreeWidgetItem* item);

    void closePage(bool showEmptyPage);
    void discardPage(bool showEmptyPage);
    void showIndexPage(quint16 index);
    void showSubIndexPage(quint16 index, quint8 subIndex);
    void showSegmentPage(int segment);

    BrisalTreeWidget* tree() const { return mTree; }
    QLineEdit* filterEdit() const { return mFilter; }
    // The page beside the tree (never null after construction).
    QWidget* currentPage() const;
    quint16 shownIndex() const { return mCurrentIndex; }
    quint8 shownSubIndex() const { return mCurrentSubIndex; }
    QTreeWidgetItem* objectItem(quint16 index) const { return mObjectItems.value(index); }
    QTreeWidgetItem* subIndexItem(quint16 index, quint8 subIndex) const;

    // Set once the profile objects are in line 255 of the reference database.
    bool mReferenceObjectsReady = false;

public slots:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void gotoIndex(ushort index) override;
    void lineHandle(quint8 currentLine);
    void gotoSubIndex(ushort index, uchar subindex) override;
    void on_treeWidget_itemActivated(QTreeWidgetItem* item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem* item, int column);
    void on_treeWidget_activated(QModelIndex index);
    void updateAllTree();
    void on_leFilter_textChanged(QString text);
    void displayContextMenu(QPoint point);
    // "Import slave EDS/DCF file": the master mirror dialog on this line, modal.
    void importSlaveEDS();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* makeObjectItem(quint16 index, const QString& name);
    QTreeWidgetItem* makeSubIndexItem(quint16 index, quint8 subIndex);
    QList<QTreeWidgetItem*> makeSubIndexItems(quint16 index);
    QString subIndexText(quint16 index, quint8 subIndex) const;
    void colourItem(QTreeWidgetItem* item, const QString& deviceClass, const QStringList& leftOut) const;
    QTreeWidgetItem* segmentItemOf(quint16 index) const;
    void updateObjectItem(quint16 index);
    void updateSubIndexItem(quint16 index, quint8 subIndex);
    void removeObjectItem(quint16 index);
    void removeSubIndexItem(quint16 index, quint8 subIndex);
    void forgetItemTree(QTreeWidgetItem* item);
    void setPage(QWidget* page);
    QList<int> splitterSizesNow() const;
    QString shownTabText() const;
    bool editable(quint16 index) const;
    // Expands the object's item and its segment, selection cleared; null
    // when the tree does not show the object.
    QTreeWidgetItem* revealObject(quint16 index);

    QSplitter* mSplitter = nullptr;
    QLineEdit* mFilter = nullptr;
    BrisalTreeWidget* mTree = nullptr;
    QPointer<QWidget> mPage;
    QPointer<ManufacturerSegmentForm> mManufacturerSegmentForm;
    QPointer<IndexForm> mIndexForm;
    QPointer<SubIndexForm> mSubIndexForm;
    QPointer<ObjectDataBase> mReferenceDatabase;
    SegmentCommands* mSegmentCommands = nullptr;
    quint8 mLine = 0;
    quint16 mCurrentIndex = 0;
    quint8 mCurrentSubIndex = 255;
    bool mExpertMode = true;
    QTreeWidgetItem* mCommunicationSegmentItem = nullptr;
    QTreeWidgetItem* mManufacturerSegmentItem = nullptr;
    QTreeWidgetItem* mDeviceProfileSegmentItem = nullptr;
    QTreeWidgetItem* mNetworkVariableSegmentItem = nullptr;
    QTreeWidgetItem* mGatewayVariableSegmentItem = nullptr;
    // The object items of the tree by index; the segment items not in the
    // tree own theirs.
    QHash<quint16, QTreeWidgetItem*> mObjectItems;
};
