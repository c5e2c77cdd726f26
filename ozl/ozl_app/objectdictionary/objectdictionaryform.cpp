/*
 * Shows the object dictionary of one line as a tree of segments, objects and sub-indices, with a
 * page for the chosen item beside it. updateAllTree builds the tree from the database, and
 * updateData then applies change sets to single items or asks for a rebuild. mObjectItems maps an
 * index to its item and has to follow each insertion and removal, because the goto, update and
 * restore methods look items up there. One page is open at a time: the show methods save and drop
 * the old one before they set the new one, while a rebuild drops it without saving. Selection and
 * scroll position outlive a reload as keys and numbers in a ViewState, not as item pointers.
 */
#include "objectdictionary/objectdictionaryform.h"

#include "framework/brisaltreewidget.h"
#include "framework/focuschain.h"
#include "framework/emtytreeform.h"
#include "framework/guifonts.h"
#include "dialogrunner.h"
#include "helper.h"
#include "import/mastermirrordialog.h"
#include "objectdictionary/indexform.h"
#include "objectdictionary/manufacturersegmentform.h"
#include "objectdictionary/odsegments.h"
#include "objectdictionary/segmentcommands.h"
#include "objectdictionary/subindexform.h"
#include "projectoptions.h"
#include "toolsettings.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>

namespace {

const auto& kSegments = kOdSegments;

// Text colour for a device class. colourItem compares the class exactly and takes the first entry
// that matches.
struct ClassColour
{
    const char* deviceClass;
    int r, g, b;
};
const ClassColour kClassColours[] = {
    {"ebc", 255, 0, 0},   {"bat", 0, 0, 255},     {"vc", 0, 155, 155},    {"sec", 150, 155, 0},
    {"act", 0, 255, 0},   {"mcu", 100, 100, 100}, {"lmd", 130, 170, 50},  {"hmi", 170, 130, 30},
    {"man", 199, 21, 133}, {"manup", 209, 21, 133}, {"manua", 255, 21, 113},
};

// An item of the tree: what it names is kept in members, not in item data
// (a tree holds tens of thousands of them).
class OdTreeItem final : public QTreeWidgetItem
{
public:
    OdTreeItem(ObjectDictionaryForm::ItemKind kind, int number, quint8 subIndex, const QString& text)
        : QTreeWidgetItem(UserType + 1), mKind(kind), mNumber(number), mSubIndex(subIndex)
    {
        setText(0, text);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case ObjectDictionaryForm::KindRole:
                // These roles are answered from the members. A role that does not fit the kind
                // gives an invalid QVariant, which is why itemIndex returns 0 for a segment item.
                return int(mKind);
            case ObjectDictionaryForm::IndexRole:
                return mKind == ObjectDictionaryForm::SegmentItem ? QVariant() : QVariant(mNumber);
            case ObjectDictionaryForm::SubIndexRole:
                return mKind == ObjectDictionaryForm::SubIndexItem ? QVariant(int(mSubIndex)) : QVariant();
            case ObjectDictionaryForm::SegmentRole:
                return mKind == ObjectDictionaryForm::SegmentItem ? QVariant(mNumber) : QVariant();
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0) {
            switch (role) {
            case ObjectDictionaryForm::KindRole:
                mKind = ObjectDictionaryForm::ItemKind(value.toInt());
                // The base class is bypassed for these roles, so the view has to be told of the
                // change here.
                emitDataChanged();
                return;
            case ObjectDictionaryForm::IndexRole:
            case ObjectDictionaryForm::SegmentRole:
                mNumber = value.toInt();
                emitDataChanged();
                return;
            case ObjectDictionaryForm::SubIndexRole:
                mSubIndex = quint8(value.toUInt());
                emitDataChanged();
                return;
            default:
                break;
            }
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    ObjectDictionaryForm::ItemKind mKind;
    int mNumber;  // the index, or the segment of a segment item
    quint8 mSubIndex;
};

// "0x<index, 4 hex digits> - <name>"
QString odObjectItemText(quint16 index, const QString& name)
{
    char hex[4];
    // The buffer has no terminating zero, hence the explicit length of 4 below. Index 0x1018 with
    // the name "Identity" gives "0x1018 - Identity"; the 9 reserved characters are "0x", four
    // digits and " - ".
    Helper::putLowerHex(hex, index, 4);
    QString text;
    text.reserve(9 + name.size());
    text += QLatin1String("0x");
    text += QLatin1String(hex, 4);
    text += QLatin1String(" - ");
    text += name;
    return text;
}

// "<sub-index, decimal> - <name>"
QString odSubIndexItemText(quint8 subIndex, const QString& name)
{
    QString text;
    text.reserve(6 + name.size());
    // Writes the digits without leading zeros: 107 gives 1, then 107 / 10 % 10 = 0, then 7, while
    // 7 gives a single digit. indexFromItemText and its sibling detect the number base from the
    // prefix, so a leading zero would make the text read as octal.
    if (subIndex >= 100)
        text += QLatin1Char(char('0' + subIndex / 100));
    if (subIndex >= 10)
        text += QLatin1Char(char('0' + subIndex / 10 % 10));
    text += QLatin1Char(char('0' + subIndex % 10));
    text += QLatin1String(" - ");
    text += name;
    return text;
}

}  // namespace

ObjectDictionaryForm::ObjectDictionaryForm(QWidget* parent) : BaseMainForm(parent)
{
    setObjectName(QStringLiteral("ObjectDictionaryForm"));
    resize(606, 625);
    auto* layout = new QVBoxLayout(this);
    mSplitter = new QSplitter(Qt::Horizontal, this);
    mSplitter->setObjectName(QStringLiteral("splitter"));
    auto* left = new QWidget(mSplitter);
    left->setObjectName(QStringLiteral("layoutWidget"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    mFilter = new QLineEdit(left);
    mFilter->setObjectName(QStringLiteral("leFilter"));
    mFilter->setPlaceholderText(tr("Type here to filter"));
    mFilter->setClearButtonEnabled(true);
    mFilter->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,75);"));
    leftLayout->addWidget(mFilter);
    mTree = new BrisalTreeWidget(left);
    mTree->setObjectName(QStringLiteral("treeWidget"));
    mTree->setFont(GuiFonts::monospace(10));
    mTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTree->setColumnCount(1);
    mTree->setHeaderLabels({tr("Object Dictionary")});
    leftLayout->addWidget(mTree);
    mSplitter->addWidget(left);
    layout->addWidget(mSplitter);

    // An empty page fills the second pane from the start, so the splitter has two widgets before
    // its sizes and stretch are set.
    setPage(new EmtyTreeForm(this));
    mSplitter->setSizes({300});
    mSplitter->setStretchFactor(1, 2);
    mTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mTree, &QTreeWidget::customContextMenuRequested, this, &ObjectDictionaryForm::displayContextMenu);
    // Lets eventFilter see the key presses of the tree before the tree handles them.
    mTree->installEventFilter(this);
    mTree->addHeaderControls();
    mSegmentCommands = new SegmentCommands(this);
    createEditActions();
    // Connects slots such as on_treeWidget_itemClicked and on_leFilter_textChanged by object name,
    // so the tree and the filter field must already exist and be named.
    QMetaObject::connectSlotsByName(this);
}

// Edits on the open page are saved before it is deleted. A network or gateway segment that was
// never put into the tree has no owner but this form, so it is deleted here; segments in the tree
// go with the tree.
ObjectDictionaryForm::~ObjectDictionaryForm()
{
    if (auto* page = qobject_cast<BaseTreeForm*>(mPage.data()))
        page->saveData();
    delete mPage;
    for (QTreeWidgetItem* segment : {mNetworkVariableSegmentItem, mGatewayVariableSegmentItem}) {
        if (segment && !segment->treeWidget())
            delete segment;
    }
}

bool ObjectDictionaryForm::setReferenceDatabase(ObjectDataBase* database)
{
    // A null pointer is refused and the reference database set before stays in use.
    if (!database)
        return false;
    mReferenceDatabase = database;
    return true;
}

void ObjectDictionaryForm::setCiA510Mode(bool on)
{
    mExpertMode = on;
}

// ---- item texts and data ------------------------------------------------------

quint16 ObjectDictionaryForm::indexFromItemText(const QString& text)
{
    // Takes the text up to the first space and lets the prefix choose the base: "0x1018 -
    // Identity" gives 0x1018. Text that is not a number gives 0.
    return quint16(text.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 0));
}

quint8 ObjectDictionaryForm::subIndexFromItemText(const QString& text)
{
    return quint8(text.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 0));
}

quint16 ObjectDictionaryForm::itemIndex(const QTreeWidgetItem* item)
{
    return item ? quint16(item->data(0, IndexRole).toUInt()) : 0;
}

// Returns 255 for an item that is not a sub-index, the same value mCurrentSubIndex holds while no
// sub-index page is shown.
quint8 ObjectDictionaryForm::itemSubIndex(const QTreeWidgetItem* item)
{
    return item && item->data(0, KindRole).toInt() == SubIndexItem ? quint8(item->data(0, SubIndexRole).toUInt())
                                                                     : 255;
}

ObjectDictionaryForm::ItemKind ObjectDictionaryForm::currentItemKind() const
{
    const QTreeWidgetItem* item = mTree->currentItem();
    return item ? ItemKind(item->data(0, KindRole).toInt()) : NoItem;
}

// The meaning of the result depends on the current item: the sub-index for a sub-index item,
// otherwise the index, which is 0 for a segment item.
quint16 ObjectDictionaryForm::currentTreeIndex() const
{
    const QTreeWidgetItem* item = mTree->currentItem();
    if (!item)
        return 0;
    return currentItemKind() == SubIndexItem ? itemSubIndex(item) : itemIndex(item);
}

QTreeWidgetItem* ObjectDictionaryForm::subIndexItem(quint16 index, quint8 subIndex) const
{
    QTreeWidgetItem* object = mObjectItems.value(index);
    if (!object)
        return nullptr;
    for (int i = 0; i < object->childCount(); ++i) {
        if (itemSubIndex(object->child(i)) == subIndex)
            return object->child(i);
    }
    return nullptr;
}

// Registers the item in mObjectItems at once, although it has no parent yet. The caller must
// insert it into a segment, and whoever deletes it must take it out of the map.
QTreeWidgetItem* ObjectDictionaryForm::makeObjectItem(quint16 index, const QString& name)
{
    auto* item = new OdTreeItem(ObjectItem, index, 0, odObjectItemText(index, name));
    mObjectItems.insert(index, item);
    return item;
}

QString ObjectDictionaryForm::subIndexText(quint16 index, quint8 subIndex) const
{
    const QString name = mDatabase ? mDatabase->getSubIndexName(mLine, index, subIndex, true) : QString();
    return odSubIndexItemText(subIndex, Helper::substituteVariables(name, index, subIndex, 0));
}

QTreeWidgetItem* ObjectDictionaryForm::makeSubIndexItem(quint16 index, quint8 subIndex)
{
    return new OdTreeItem(SubIndexItem, index, subIndex, subIndexText(index, subIndex));
}

// Needs a database to be set. The items returned have no parent, so the caller owns them until it
// adds them to an object item.
QList<QTreeWidgetItem*> ObjectDictionaryForm::makeSubIndexItems(quint16 index)
{
    QList<QTreeWidgetItem*> items;
    for (quint8 sub : mDatabase->getSubIndices(mLine, index, 0))
        items << makeSubIndexItem(index, sub);
    return items;
}

// Classes in leftOut get no colour even if the table has one; the callers use this to vary the
// colouring by segment.
void ObjectDictionaryForm::colourItem(QTreeWidgetItem* item, const QString& deviceClass,
                                      const QStringList& leftOut) const
{
    for (const ClassColour& colour : kClassColours) {
        if (deviceClass == QLatin1String(colour.deviceClass) && !leftOut.contains(deviceClass)) {
            item->setForeground(0, QColor(colour.r, colour.g, colour.b));
            return;
        }
    }
}

QTreeWidgetItem* ObjectDictionaryForm::segmentItemOf(quint16 index) const
{
    // The order must match kSegments, as the position in one array selects the entry in the other.
    // An index outside all five ranges gives a null pointer, as does a segment not built yet.
    QTreeWidgetItem* items[] = {mCommunicationSegmentItem, mManufacturerSegmentItem, mDeviceProfileSegmentItem,
                                mNetworkVariableSegmentItem, mGatewayVariableSegmentItem};
    for (int i = 0; i < 5; ++i) {
        if (index >= kSegments[i].first && index <= kSegments[i].last)
            return items[i];
    }
    return nullptr;
}

// ---- full build -------------------------------------------------------------------

void ObjectDictionaryForm::updateAllTree()
{
    qDebug() << Q_FUNC_INFO << "start" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // The view has to be read first: the steps below drop the page and delete the items it is
    // taken from.
    const ViewState view = captureView();
    discardPage(true);
    if (!mDatabase)
        return;

    // Segment items outside the tree are ours; the others go with clear().
    for (QTreeWidgetItem* segment : {mNetworkVariableSegmentItem, mGatewayVariableSegmentItem}) {
        if (segment && !segment->treeWidget())
            delete segment;
    }
    // The tree widget remembers expansion per item, so it must forget the items before clear()
    // deletes them.
    for (int i = 0; i < mTree->topLevelItemCount(); ++i)
        forgetItemTree(mTree->topLevelItem(i));
    mTree->clear();
    // The map holds plain pointers, which dangle once the tree is cleared.
    mObjectItems.clear();

    QTreeWidgetItem** members[] = {&mCommunicationSegmentItem, &mManufacturerSegmentItem, &mDeviceProfileSegmentItem,
                                   &mNetworkVariableSegmentItem, &mGatewayVariableSegmentItem};
    QList<ObjectDataBase::ObjectName> objects;
    QList<ObjectDataBase::SubObjectName> subs;
    // Both lists come from one call. Each object names its slice of subs by firstSub and subCount:
    // 7 and 3 mean the entries 7, 8 and 9.
    mDatabase->getLineObjectNames(mLine, objects, subs);
    mObjectItems.reserve(objects.size());
    // Each segment is filled before it goes into the tree: one insertion
    // for the whole tree.
    QList<QTreeWidgetItem*> shown;
    // The iterator is not reset between segments, so one pass serves all five. This relies on
    // objects and segments both being in ascending index order.
    auto object = objects.cbegin();
    for (int s = 0; s < 5; ++s) {
        auto* segment = new OdTreeItem(SegmentItem, s, 0, tr(kSegments[s].text));
        *members[s] = segment;
        QList<QTreeWidgetItem*> children;
        for (; object != objects.cend() && object->index <= kSegments[s].last; ++object) {
            const quint16 index = object->index;
            // An object below the range of this segment lies in a gap between segments and gets no
            // item.
            if (index < kSegments[s].first)
                continue;
            // Variables are replaced in the object names of the first three segments; names in the
            // network and gateway segments are shown as stored.
            const QString name = s < 3 ? Helper::substituteVariables(object->name, index, 0, 0) : object->name;
            QTreeWidgetItem* item = makeObjectItem(index, name);
            // The first segment colours every class of the table and the third all but "man"; the
            // other segments keep the default colour in a full build.
            if (s == 0)
                colourItem(item, object->deviceClass, {});
            else if (s == 2)
                colourItem(item, object->deviceClass, {QStringLiteral("man")});
            QList<QTreeWidgetItem*> subItems;
            subItems.reserve(object->subCount);
            for (int i = object->firstSub; i < object->firstSub + object->subCount; ++i) {
                const ObjectDataBase::SubObjectName& sub = subs.at(i);
                subItems << new OdTreeItem(
                    SubIndexItem, index, sub.subIndex,
                    odSubIndexItemText(sub.subIndex, Helper::substituteVariables(sub.name, index, sub.subIndex, 0)));
            }
            item->addChildren(subItems);
            children << item;
        }
        segment->addChildren(children);
        // The first three segments show even when empty. An empty network or gateway segment is
        // kept outside the tree, where its null treeWidget() marks it as not shown.
        if (s < 3 || !children.isEmpty())
            shown << segment;
    }
    mTree->addTopLevelItems(shown);

    // Has to follow the insertion, because setExpanded has no effect on an item that is not in a
    // tree.
    restoreExpansion(view);
    qDebug() << Q_FUNC_INFO << "end" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// Walks the whole subtree, because deleting an item also deletes its children, and the tree widget
// must forget those as well.
void ObjectDictionaryForm::forgetItemTree(QTreeWidgetItem* item)
{
    mTree->forgetItem(item);
    for (int i = 0; i < item->childCount(); ++i)
        forgetItemTree(item->child(i));
}

// ---- change sets -----------------------------------------------------------------------

void ObjectDictionaryForm::updateData(ObjectDataBase::ChangeSet modification)
{
    // A reload is of every line, whichever it names.
    if (modification.line != mLine && modification.type != ObjectDataBase::DatabaseReloaded)
        return;
    switch (modification.type) {
    case ObjectDataBase::DatabaseReloaded: {
        // The flag holds for one reload: it is copied and cleared before the rebuild starts.
        const bool keepView = mKeepViewOnReload;
        mKeepViewOnReload = false;
        // updateAllTree brings back the expansion by itself; selection, page and scroll position
        // would be lost without this copy, taken while they still exist.
        const ViewState view = captureView();
        updateAllTree();
        if (keepView)
            restoreSelectionAndPage(view);
        break;
    }
    case ObjectDataBase::IndexChanged:
        updateObjectItem(modification.index);
        break;
    case ObjectDataBase::SubIndexChanged:
        updateSubIndexItem(modification.index, modification.subIndex);
        refreshOverviewOf(modification.index);
        break;
    case ObjectDataBase::IndexRemoved:
        // Dropped without saving, so that the page does not write to an object that has just been
        // removed. This also covers the page of one of its sub-indices, as mCurrentIndex is set
        // for both kinds.
        if (modification.index == mCurrentIndex)
            discardPage(true);
        removeObjectItem(modification.index);
        break;
    case ObjectDataBase::SubIndexRemoved:
        removeSubIndexItem(modification.index, modification.subIndex);
        refreshOverviewOf(modification.index);
        break;
    default:
        break;
    }
}

// Gathers a burst of sub-index changes into one refresh: the first call sets mOverviewStale and
// queues the refresh, and later calls return until it has run. Twenty changes handled before
// control returns to the event loop thus cost one refresh.
void ObjectDictionaryForm::refreshOverviewOf(quint16 index)
{
    if (index != mCurrentIndex || mPage != mIndexForm || !mIndexForm || mOverviewStale)
        return;
    mOverviewStale = true;
    QTimer::singleShot(0, this, [this] {
        mOverviewStale = false;
        // The page may have been replaced between queueing and running.
        if (mIndexForm && mPage == mIndexForm)
            mIndexForm->refreshOverview();
    });
}

void ObjectDictionaryForm::updateObjectItem(quint16 index)
{
    // Without segment items there has been no build yet, and a full one covers this object too.
    if (!mCommunicationSegmentItem) {
        updateAllTree();
        return;
    }
    // Only the page of this object reloads: edits on another page stay.
    if (auto* page = qobject_cast<BaseTreeForm*>(mPage.data()); page && index == mCurrentIndex)
        page->loadData();
    if (!mDatabase)
        return;
    ObjectDataBase::INDEX_DATA_T object;
    mDatabase->getIndexData(mLine, index, object);
    const QString name = Helper::substituteVariables(mDatabase->getIndexName(mLine, index), index, 0, 0);
    // A known object keeps its item, so its children, expansion and selection are untouched by a
    // new name.
    if (QTreeWidgetItem* item = mObjectItems.value(index)) {
        item->setText(0, QStringLiteral("0x%1 - %2").arg(index, 4, 16, QLatin1Char('0')).arg(name));
        colourItem(item, object.device_class, {QStringLiteral("man")});
        return;
    }
    QTreeWidgetItem* segment = segmentItemOf(index);
    if (!segment)
        return;
    QTreeWidgetItem* item = makeObjectItem(index, name);
    colourItem(item, object.device_class, {QStringLiteral("man"), QStringLiteral("hmi")});
    // Finds the row that keeps the children in ascending order: with 0x2000 and 0x2005 present,
    // 0x2003 stops at row 1 and goes between them.
    int row = 0;
    while (row < segment->childCount() && itemIndex(segment->child(row)) < index)
        ++row;
    segment->insertChild(row, item);
    // The item now sits in a segment that is not in the tree. A delayed full build brings that
    // segment in.
    if (index >= 0xA000 && !segment->treeWidget()) {
        // The count covers the 0x1000 indices of the block: for 0xB010 it is 0xB000 to 0xBFFF.
        // Only the first object of the block gives 1 and starts the timer, so further objects
        // arriving during the 200 ms do not start another build.
        const quint16 first = index < 0xB000 ? 0xA000 : 0xB000;
        if (mDatabase->getIndices(mLine, first, quint16(first + 0xFFF)).size() == 1)
            QTimer::singleShot(200, this, &ObjectDictionaryForm::updateAllTree);
    }
}

void ObjectDictionaryForm::updateSubIndexItem(quint16 index, quint8 subIndex)
{
    QTreeWidgetItem* object = mObjectItems.value(index);
    if (!object)
        return;
    // One walk both finds the item and its insertion row, as the children are in ascending order.
    // With 0, 1 and 4 present, 2 breaks off at row 2 and is inserted before 4.
    int row = 0;
    for (; row < object->childCount(); ++row) {
        const quint8 sub = itemSubIndex(object->child(row));
        if (sub == subIndex) {
            object->child(row)->setText(0, subIndexText(index, subIndex));
            return;
        }
        if (sub > subIndex)
            break;
    }
    object->insertChild(row, makeSubIndexItem(index, subIndex));
}

void ObjectDictionaryForm::removeObjectItem(quint16 index)
{
    // Taken out of the map before the deletion, so no lookup can return the dead item. Deleting it
    // also detaches it from its segment.
    QTreeWidgetItem* item = mObjectItems.take(index);
    if (!item)
        return;
    forgetItemTree(item);
    delete item;
}

void ObjectDictionaryForm::removeSubIndexItem(quint16 index, quint8 subIndex)
{
    if (QTreeWidgetItem* item = subIndexItem(index, subIndex)) {
        mTree->forgetItem(item);
        delete item;
    }
}

// ---- pages ----------------------------------------------------------------------------------

QWidget* ObjectDictionaryForm::currentPage() const
{
    return mPage;
}

// The splitter becomes the parent of the page and shows it as its last pane, so the previous page
// must be gone first.
void ObjectDictionaryForm::setPage(QWidget* page)
{
    mPage = page;
    mSplitter->addWidget(page);
}

QList<int> ObjectDictionaryForm::splitterSizesNow() const
{
    return mSplitter->sizes();
}

// The way to leave a page and keep its edits; discardPage alone loses what has not been saved.
void ObjectDictionaryForm::closePage(bool showEmptyPage)
{
    if (auto* page = qobject_cast<BaseTreeForm*>(mPage.data()))
        page->saveData();
    discardPage(showEmptyPage);
}

void ObjectDictionaryForm::discardPage(bool showEmptyPage)
{
    if (mPage) {
        mPage->hide();
        // The deletion waits for the event loop, so a call that started in the page itself can
        // still return into it. Clearing the parent takes the page out of the splitter right away.
        mPage->deleteLater();
        mPage->setParent(nullptr);
        mPage = nullptr;
    }
    mIndexForm = nullptr;
    mSubIndexForm = nullptr;
    mManufacturerSegmentForm = nullptr;
    // These values mean that no object, sub-index or segment is shown. The early returns of the
    // show methods compare with them, so they must be reset together with the page.
    mCurrentIndex = 0;
    mCurrentSubIndex = 255;
    mShownSegment = -1;
    if (showEmptyPage)
        setPage(new EmtyTreeForm(this));
}

QString ObjectDictionaryForm::shownTabText() const
{
    if (mIndexForm)
        return mIndexForm->currentTabText();
    if (mSubIndexForm)
        return mSubIndexForm->getCurrentTabText();
    return QString();
}

// 0x2100 can be edited in either mode, 0x1018 in expert mode only.
bool ObjectDictionaryForm::editable(quint16 index) const
{
    return mExpertMode || (index >= 0x2000 && index <= 0x5FFF);
}

void ObjectDictionaryForm::showIndexPage(quint16 index)
{
    // The sub-index is 255 while the object's own page is shown, so going from a sub-index page to
    // the page of its object is not taken for a repeat.
    if (index == mCurrentIndex && mCurrentSubIndex == 255)
        return;
    // Sizes and tab text are read before closePage, which removes the pane and clears the form
    // pointers they come from. Both are applied to the new page, so the user stays on the same
    // tab.
    const QList<int> sizes = splitterSizesNow();
    const QString tab = shownTabText();
    closePage(false);
    auto* page = new IndexForm();
    mIndexForm = page;
    page->setObject(mLine, index, mDatabase, editable(index), mReferenceDatabase);
    page->enableMetaData(ToolSettings::settings().value(QStringLiteral("General/metadata"), false).toBool());
    setPage(page);
    page->loadData();
    page->selectTab(tab);
    FocusChain::placeAfter(mTree->parentWidget(), page);
    // Set at the end, because closePage above has reset it.
    mCurrentIndex = index;
    mSplitter->setSizes(sizes);
}

void ObjectDictionaryForm::showSubIndexPage(quint16 index, quint8 subIndex)
{
    if (index == mCurrentIndex && subIndex == mCurrentSubIndex)
        return;
    const QList<int> sizes = splitterSizesNow();
    const QString tab = shownTabText();
    closePage(false);
    auto* page = new SubIndexForm();
    mSubIndexForm = page;
    page->setSubIndex(mLine, index, subIndex, mDatabase, editable(index), mMultiLine);
    QSettings settings = ToolSettings::settings();
    page->enableMetaData(settings.value(QStringLiteral("General/metadata"), false).toBool());
    // The setting says whether to show rarely used entries and the page wants to know whether to
    // hide them, hence the negation: with no setting stored they are hidden.
    page->setHideRarelyUsed(!settings.value(QStringLiteral("General/rarelyused"), false).toBool());
    setPage(page);
    page->loadData();
    page->setCurrentTabText(tab);
    FocusChain::placeAfter(mTree->parentWidget(), page);
    mCurrentIndex = index;
    mCurrentSubIndex = subIndex;
    mSplitter->setSizes(sizes);
}

// Unlike the other show methods this has no early return: choosing the same segment again builds a
// new page. mCurrentIndex stays 0, as reset by closePage.
void ObjectDictionaryForm::showSegmentPage(int segment)
{
    const QList<int> sizes = splitterSizesNow();
    closePage(false);
    auto* page = new ManufacturerSegmentForm();
    mManufacturerSegmentForm = page;
    page->mReferenceObjectsReady = mReferenceObjectsReady;
    page->setData(mLine, mDatabase, mReferenceDatabase, mExpertMode);
    // Segments 0, 1 and 2 start their page at 0x1000, 0x2000 and 0x6000.
    page->setFirstIndex(segment == 0 ? 0x1000 : segment == 1 ? 0x2000 : 0x6000);
    page->loadData();
    setPage(page);
    mShownSegment = segment;
    FocusChain::placeAfter(mTree->parentWidget(), page);
    mSplitter->setSizes(sizes);
}

// ---- slots ------------------------------------------------------------------------------------

void ObjectDictionaryForm::lineHandle(quint8 currentLine)
{
    mLine = currentLine;
    // Must come before the rebuild, which discards the page without saving it.
    saveData();
    updateAllTree();
}

void ObjectDictionaryForm::handleExpertMode(bool exportModeActive)
{
    mExpertMode = exportModeActive;
    // A page is told whether it may edit when it is created, so the open one is saved and closed
    // rather than switched over.
    closePage(true);
}

void ObjectDictionaryForm::saveData()
{
    if (auto* page = qobject_cast<BaseTreeForm*>(mPage.data()))
        page->saveData();
}

void ObjectDictionaryForm::on_treeWidget_itemActivated(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    switch (item->data(0, KindRole).toInt()) {
    case ObjectItem:
        // Index 0 stands for no object and opens nothing.
        if (const quint16 index = itemIndex(item))
            showIndexPage(index);
        break;
    case SubIndexItem:
        showSubIndexPage(itemIndex(item), itemSubIndex(item));
        break;
    case SegmentItem: {
        const int segment = item->data(0, SegmentRole).toInt();
        // The network and gateway segments, 3 and 4, have no page of their own.
        if (segment <= 2)
            showSegmentPage(segment);
        break;
    }
    default:
        break;
    }
}

// A click opens the page as an activation does. When both signals arrive for one object or
// sub-index, the second finds its page already shown and returns.
void ObjectDictionaryForm::on_treeWidget_itemClicked(QTreeWidgetItem* item, int column)
{
    on_treeWidget_itemActivated(item, column);
}

void ObjectDictionaryForm::on_treeWidget_activated(QModelIndex) {}

QTreeWidgetItem* ObjectDictionaryForm::revealObject(quint16 index)
{
    mSplitter->setSizes({100, 100});
    QTreeWidgetItem* item = mObjectItems.value(index);
    // An object in a segment kept outside the tree has an item but cannot be shown, so it counts
    // as not found. The splitter sizes have changed by then in either case.
    if (!item || !item->treeWidget())
        return nullptr;
    mTree->clearSelection();
    mTree->setCurrentItem(nullptr);
    if (item->parent())
        item->parent()->setExpanded(true);
    item->setExpanded(true);
    return item;
}

void ObjectDictionaryForm::gotoIndex(ushort index)
{
    QTreeWidgetItem* item = revealObject(index);
    if (!item)
        return;
    // Current, so that the Edit actions act on it.
    mTree->setCurrentItem(item);
    showIndexPage(index);
    mTree->setFocus();
}

void ObjectDictionaryForm::gotoSubIndex(ushort index, uchar subindex)
{
    if (!revealObject(index))
        return;
    if (QTreeWidgetItem* sub = subIndexItem(index, subindex))
        mTree->setCurrentItem(sub);
    // The page opens even if the sub-index has no item in the tree; then no item becomes current.
    showSubIndexPage(index, subindex);
    mTree->setFocus();
    mTree->setFocusPolicy(Qt::StrongFocus);
}

void ObjectDictionaryForm::on_leFilter_textChanged(QString text)
{
    mTree->setFilter(text);
}

QMenu* ObjectDictionaryForm::contextMenuFor(QTreeWidgetItem* item)
{
    if (!item || !mDatabase)
        return nullptr;
    // Made current first, so that commands working on the current item act on the one under the
    // mouse.
    if (item != mTree->currentItem())
        mTree->setCurrentItem(item);
    switch (item->data(0, KindRole).toInt()) {
    case ObjectItem:
        return objectContextMenu(itemIndex(item));
    case SubIndexItem:
        return subIndexContextMenu(itemIndex(item), itemSubIndex(item));
    case SegmentItem:
        break;
    default:
        return nullptr;
    }
    // The list is read with at(), so mLine must lie within it.
    const qint64 nmtMaster = ProjectOptions::read(mDatabase).canopen.nmtMaster.at(mLine);
    auto* menu = new QMenu(this);
    mSegmentCommands->fillMenu(menu, item->text(0), nmtMaster >= 1);
    return menu;
}

void ObjectDictionaryForm::displayContextMenu(QPoint point)
{
    // The point is in viewport coordinates, as itemAt expects. Over an empty area there is no item
    // and therefore no menu. The pointer deletes the menu after exec returns, instead of leaving
    // it to pile up under the form.
    std::unique_ptr<QMenu> menu(contextMenuFor(mTree->itemAt(point)));
    if (menu)
        menu->exec(mTree->viewport()->mapToGlobal(point));
}

void ObjectDictionaryForm::importSlaveEDS()
{
    MasterMirrorDialog dialog;
    dialog.setDatabase(mDatabase);
    dialog.setReferenceDatabase(mReferenceDatabase);
    dialog.setLine(mLine);
    DialogRunner::exec(&dialog);
}

// ---- view across reloads ----------------------------------------------------------------

quint32 ObjectDictionaryForm::itemKey(const QTreeWidgetItem* item)
{
    if (!item)
        return 0;
    const quint32 kind = quint32(item->data(0, KindRole).toInt());
    if (kind == SegmentItem)
        return kind << 24 | quint32(item->data(0, SegmentRole).toInt());
    return kind << 24 | quint32(itemIndex(item)) << 8 | (kind == SubIndexItem ? itemSubIndex(item) : 0);
}

ObjectDictionaryForm::ViewState ObjectDictionaryForm::captureView() const
{
    ViewState state;
    // Notes the present expansion and, where the tree remembers one from before filtering, that as
    // well. Segments and objects are enough, since sub-index items have no children.
    const auto note = [&](QTreeWidgetItem* item) {
        const quint32 key = itemKey(item);
        state.expanded.insert(key, item->isExpanded());
        if (mTree->remembersExpansion(item))
            state.expandedBeforeFilter.insert(key, mTree->rememberedExpansion(item));
    };
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = mTree->topLevelItem(i);
        note(top);
        for (int c = 0; c < top->childCount(); ++c)
            note(top->child(c));
    }
    for (const QTreeWidgetItem* item : mTree->selectedItems())
        state.selected << itemKey(item);
    state.current = itemKey(mTree->currentItem());
    if (mIndexForm) {
        state.pageKind = ObjectItem;
    } else if (mSubIndexForm) {
        state.pageKind = SubIndexItem;
    } else if (mManufacturerSegmentForm) {
        state.pageKind = SegmentItem;
        state.pageSegment = mShownSegment;
    }
    state.pageIndex = mCurrentIndex;
    state.pageSubIndex = mCurrentSubIndex;
    state.tab = shownTabText();
    state.splitterSizes = splitterSizesNow();
    state.verticalScroll = mTree->verticalScrollBar()->value();
    state.horizontalScroll = mTree->horizontalScrollBar()->value();
    return state;
}

void ObjectDictionaryForm::restoreExpansion(const ViewState& state)
{
    const auto apply = [&](QTreeWidgetItem* item) {
        const quint32 key = itemKey(item);
        const auto expanded = state.expanded.constFind(key);
        // An item that is new since the capture has no entry and keeps its default state.
        if (expanded != state.expanded.constEnd())
            item->setExpanded(*expanded);
        const auto before = state.expandedBeforeFilter.constFind(key);
        if (before != state.expandedBeforeFilter.constEnd())
            mTree->rememberExpansion(item, *before);
    };
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = mTree->topLevelItem(i);
        apply(top);
        for (int c = 0; c < top->childCount(); ++c)
            apply(top->child(c));
    }
    // The rebuilt items have not been filtered yet. This comes last, after their present and
    // remembered expansion has been put back.
    if (!mFilter->text().isEmpty())
        mTree->setFilter(mFilter->text());
}

void ObjectDictionaryForm::restoreSelectionAndPage(const ViewState& state)
{
    // Undoes itemKey: the shifts and casts cut out kind, index and sub-index. Objects and
    // sub-indices are looked up through the map, segments by comparing keys. An item that no
    // longer exists gives a null pointer.
    const auto itemOf = [this](quint32 key) -> QTreeWidgetItem* {
        const int kind = int(key >> 24);
        const quint16 index = quint16(key >> 8);
        if (kind == ObjectItem)
            return mObjectItems.value(index);
        if (kind == SubIndexItem)
            return subIndexItem(index, quint8(key));
        for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
            if (itemKey(mTree->topLevelItem(i)) == key)
                return mTree->topLevelItem(i);
        }
        return nullptr;
    };
    // NoUpdate moves the current item without changing the selection, which the loop below
    // restores by itself.
    if (QTreeWidgetItem* current = itemOf(state.current))
        mTree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (quint32 key : state.selected) {
        if (QTreeWidgetItem* item = itemOf(key))
            item->setSelected(true);
    }
    switch (state.pageKind) {
    case ObjectItem:
        // If the object has gone in the meantime, the empty page stays.
        if (mObjectItems.contains(state.pageIndex)) {
            showIndexPage(state.pageIndex);
            // The rebuild has already discarded the old page, so showIndexPage found no tab text
            // to carry over; the saved one is applied here.
            if (mIndexForm)
                mIndexForm->selectTab(state.tab);
        }
        break;
    case SubIndexItem:
        if (subIndexItem(state.pageIndex, state.pageSubIndex)) {
            showSubIndexPage(state.pageIndex, state.pageSubIndex);
            if (mSubIndexForm)
                mSubIndexForm->setCurrentTabText(state.tab);
        }
        break;
    case SegmentItem:
        if (state.pageSegment >= 0)
            showSegmentPage(state.pageSegment);
        break;
    default:
        break;
    }
    // The empty page the rebuild showed meanwhile has sizes of its own, and
    // the rebuilt tree starts at its top.
    if (!state.splitterSizes.isEmpty())
        mSplitter->setSizes(state.splitterSizes);
    // Lays the items out now, so the scroll bars get their new range. Otherwise setValue would cut
    // the saved positions down to the old range.
    mTree->doItemsLayout();
    mTree->verticalScrollBar()->setValue(state.verticalScroll);
    mTree->horizontalScrollBar()->setValue(state.horizontalScroll);
}

QWidget* ObjectDictionaryForm::editTree() const
{
    return mTree;
}

bool ObjectDictionaryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mTree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Returning true consumes the key press, so the tree does not handle it a second time.
        handleEditAction(3);
        return true;
    }
    return BaseMainForm::eventFilter(watched, event);
}
