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
class QAction;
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
class ObjectDictionaryForm : public BaseMainForm,
                             public ObjectNavigationRole,
                             public ReferenceDatabaseRole,
                             public ReloadViewRole,
                             public EditTreeRole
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
    // owns it. The item becomes the current one. A segment item offers the
    // segment commands.
    QMenu* contextMenuFor(QTreeWidgetItem* item);

    // 0 copy, 1 cut, 2 paste, 3 delete, 4 duplicate, on the current item.
    void handleEditAction(int action) override;
    void keepViewOnReload() override { mKeepViewOnReload = true; }
    QWidget* editTree() const override;
    // The numbers "Add Sub at defined position" proposes for an object: the
    // unused ones below its highest sub-index, the next one, and 128.
    QList<quint8> freeSubIndexProposals(quint16 index);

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

    // Edit operations on the current item (objects) or the selection.
    void copyIndex();
    void cutIndex();
    void pasteIndexAt();
    void deleteIndex();
    void deleteSub();
    void duplicateIndex();
    void duplicateSub();
    // Sub-index numbering of the current sub-index item.
    void addSpecificSub();
    void insertSubGapBefore();
    void insertSubGapAfter();
    void moveSubTo();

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
    // The Overview of the shown object follows a change of its sub-objects.
    void refreshOverviewOf(quint16 index);
    void removeObjectItem(quint16 index);
    void removeSubIndexItem(quint16 index, quint8 subIndex);
    void forgetItemTree(QTreeWidgetItem* item);
    void setPage(QWidget* page);
    QList<int> splitterSizesNow() const;
    QString shownTabText() const;
    bool editable(quint16 index) const;
    void createEditActions();
    QMenu* objectContextMenu(quint16 index);
    QMenu* subIndexContextMenu(quint16 index, quint8 subIndex);
    QAction* makeAction(QObject* parent, const char* text, void (ObjectDictionaryForm::*slot)(),
                        const char* icon = nullptr);
    void takeFocusAndSave();
    bool confirmDeleting(int count);
    // Deletes the objects of these items (others are passed over); a shared
    // object goes from every line.
    void deleteObjectItems(const QList<QTreeWidgetItem*>& items);
    // Copies the object to the first index from `index` on that is free on
    // this line, and for a shared object free on every line, where it then
    // goes too.
    void duplicateObject(quint16 index);
    // False when the object takes no further sub-index.
    bool duplicateSubIndex(quint16 index, quint8 subIndex);
    bool isShared(quint8 line, quint16 index);
    QList<quint8> otherLines() const;
    // Sub-index 0 of the object := its highest sub-index number.
    void writeHighestSubIndex(quint8 line, quint16 index);
    bool isArrayOrRecord(quint8 line, quint16 index);
    // The current item when it is a sub-index item of an editable object.
    QTreeWidgetItem* currentEditableSubItem() const;
    void refuse(const QString& text);

    // What a reload keeps of the view: expansion (also that under a filter),
    // the current item and selection, and the page with its tab.
    struct ViewState
    {
        QHash<quint32, bool> expanded;
        QHash<quint32, bool> expandedBeforeFilter;
        QList<quint32> selected;
        quint32 current = 0;
        int pageKind = NoItem;
        quint16 pageIndex = 0;
        quint8 pageSubIndex = 0;
        int pageSegment = -1;
        QString tab;
        QList<int> splitterSizes;
        int verticalScroll = 0;
        int horizontalScroll = 0;
    };
    static quint32 itemKey(const QTreeWidgetItem* item);
    ViewState captureView() const;
    void restoreExpansion(const ViewState& state);
    void restoreSelectionAndPage(const ViewState& state);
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
    int mShownSegment = -1;
    bool mKeepViewOnReload = false;
    // The shown object's sub-objects changed: its Overview is refilled once
    // the changes of the operation have arrived.
    bool mOverviewStale = false;

    QPointer<QAction> mRemoveIndexAction;
    QPointer<QAction> mRemoveSubAction;
    QPointer<QAction> mDuplicateIndexAction;
    QPointer<QAction> mDuplicateSubAction;
    QPointer<QAction> mAddSubNextAction;
    QPointer<QAction> mAddSubAtAction;
    QPointer<QAction> mIncrementSubAction;
    QPointer<QAction> mDecrementSubAction;
    QPointer<QAction> mMoveSubAction;
    QPointer<QAction> mCopyIndexAction;
    QPointer<QAction> mPasteIndexAction;
    QPointer<QAction> mCutIndexAction;
};
