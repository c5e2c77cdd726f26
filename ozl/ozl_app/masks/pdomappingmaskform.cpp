/*
 * Edits the mapping object of an RPDO, TPDO or SRDO with two tables: the objects that can be
 * mapped and those that are. loadData reads one snapshot of the object list, fills both tables and
 * derives the mode from sub-index 0: static, dynamic or MPDO. From then on the cell texts of the
 * mapped table are the working data, which the editing methods change and saveData packs back into
 * 32-bit entries. The count box, the mode combo and the enabled state of the tables steer which
 * edits are possible.
 */
#include "masks/pdomappingmaskform.h"

#include "cohelper.h"
#include "guihelper.h"
#include "helper.h"
#include "projectoptions.h"
#include "scriptbudget.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Also the border between a count and a mode: a sub-index 0 value above it is treated as an MPDO
// mode.
constexpr int kMaxEntries = 64;
// Script expressions in the names of one table fill share this time.
constexpr int kNameScriptMs = 1000;

// The mapped table: a row dragged inside it moves as a whole, in front of
// the row it is dropped on (behind the last one below the rows).
class MappedTable : public QTableWidget
{
public:
    explicit MappedTable(QWidget* parent) : QTableWidget(parent) {}

protected:
    void dropEvent(QDropEvent* event) override
    {
        // Accepts only drags that began in this table; anything else would bring rows that
        // moveRows cannot take.
        if (event->source() != this) {
            event->ignore();
            return;
        }
        QList<int> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows << index.row();
        if (rows.isEmpty()) {
            event->ignore();
            return;
        }
        const QModelIndex at = indexAt(event->position().toPoint());
        int target = at.isValid() ? at.row() : rowCount();
        // The indicator below a row means behind it, so the target becomes the next row. The
        // number still counts the dragged rows, which moveRows corrects.
        if (at.isValid() && dropIndicatorPosition() == QAbstractItemView::BelowItem)
            ++target;
        PdoMappingMaskForm::moveRows(this, rows, target);
        // The rows have already been moved. If the drag ended as a move action, the view would
        // remove the selected rows itself afterwards and entries would be lost.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
};

void setUpTable(QTableWidget* table, const QString& name)
{
    table->setObjectName(name);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({QObject::tr("Index"), QObject::tr("Sub"), QObject::tr("Size"), QObject::tr("Name")});
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = table->horizontalHeader();
    header->setMinimumSectionSize(30);
    header->setDefaultSectionSize(70);
    header->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(22);
}

// The index, sub-index and size columns: their default widths, wider where
// the texts of the rows in view need it.
void fitNumberColumns(QTableWidget* table)
{
    const int widths[] = {52, 33, 35};
    // QTableView declares sizeHintForColumn as protected, while it is public in QAbstractItemView,
    // hence the call through the base class.
    const QAbstractItemView* view = table;
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, qMax(widths[column], view->sizeHintForColumn(column)));
}

QTableWidgetItem* mappingCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Cells are neither editable nor drop targets, so a drop lands between rows and not on a cell.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    return item;
}

// The name with its placeholders replaced; a name whose script expressions
// fail or run out of time is shown as it is stored.
QString displayName(const QString& name, quint16 index, quint8 sub)
{
    QString error;
    const QString substituted = Helper::substituteVariables(name, index, sub, 0, &error);
    return error.isEmpty() ? substituted : name;
}

// Builds a key such as "0x6040:00" for the menu texts. The sub-index is hexadecimal here but
// decimal in the tables: 16 appears as "10" in the key.
QString entryKey(quint16 index, quint8 sub)
{
    return QStringLiteral("0x%1:%2").arg(index, 4, 16, QLatin1Char('0')).arg(sub, 2, 16, QLatin1Char('0'));
}

// An object marked for RPDOs only is refused by a TPDO and the other way round. An SRDO takes both
// directions.
bool mappingTypeSuits(const PDOMapping& mapping, int kind)
{
    if (mapping.isEqualToType(PDOMapping::Optional) || mapping.isEqualToType(PDOMapping::Default))
        return true;
    if (mapping.isEqualToType(PDOMapping::RPDO))
        return kind != PdoMappingMaskForm::TpdoMapping;
    if (mapping.isEqualToType(PDOMapping::TPDO))
        return kind != PdoMappingMaskForm::RpdoMapping;
    return false;
}

// What an RPDO receives must be writable, and what a TPDO sends must be readable. Constants are
// refused for every kind, even for an SRDO, which accepts all other access types.
bool accessTypeSuits(const QString& access, int kind)
{
    if (access == QLatin1String("const"))
        return false;
    switch (kind) {
    case PdoMappingMaskForm::RpdoMapping:
        return access != QLatin1String("ro") && access != QLatin1String("rwr");
    case PdoMappingMaskForm::TpdoMapping:
        return access != QLatin1String("wo") && access != QLatin1String("rww");
    default:
        return true;
    }
}

struct Dummy
{
    quint8 bits;
    const char* name;
};

// The order matters: collectMappable gives the entry at position i the index i + 1, so "Dummy
// UNSIGNED8" at position 4 becomes index 5.
const Dummy kDummies[] = {{1, "Dummy BOOLEAN"},    {8, "Dummy INTEGER8"},   {16, "Dummy INTEGER16"},
                          {32, "Dummy INTEGER32"}, {8, "Dummy UNSIGNED8"},  {16, "Dummy UNSIGNED16"},
                          {32, "Dummy UNSIGNED32"}};

// A binary search, so the list must be sorted by ascending index; in an unsorted list existing
// objects could be missed.
const ObjectDataBase::LineObject* findObject(const QList<ObjectDataBase::LineObject>& objects, quint16 index)
{
    const auto it = std::lower_bound(objects.cbegin(), objects.cend(), index,
                                     [](const ObjectDataBase::LineObject& o, quint16 i) { return o.index < i; });
    return it != objects.cend() && it->index == index ? &*it : nullptr;
}

const ObjectDataBase::SUBINDEX_DATA_T* findSub(const ObjectDataBase::LineObject* object, quint8 sub)
{
    // Accepting null lets callers pass the result of findObject straight on, so a missing object
    // and a missing sub-index look the same.
    if (!object)
        return nullptr;
    for (const auto& entry : object->subs) {
        if (entry.first == sub)
            return &entry.second;
    }
    return nullptr;
}

}  // namespace

PdoMappingMaskForm::PdoMappingMaskForm(int kind, QWidget* parent) : BaseObjectMask(parent), mKind(kind)
{
    setObjectName(QStringLiteral("PdoMappingMaskForm"));
    QVBoxLayout* layout = setUpForm(676, 517);
    label = named(new QLabel(tr("Mapping Configuration"), this), "label");
    layout->addWidget(label);

    auto* head = new QHBoxLayout;
    label_2 = named(new QLabel(tr("Index:"), this), "label_2");
    edtIndex = named(new QLineEdit(this), "edtIndex");
    edtIndex->setReadOnly(true);
    label_3 = named(new QLabel(tr("Type:"), this), "label_3");
    cbPdoType = named(new QComboBox(this), "cbPdoType");
    label_4 = named(new QLabel(tr("# "), this), "label_4");
    edtPdoNum = named(new QLineEdit(this), "edtPdoNum");
    edtPdoNum->setReadOnly(true);
    label_7 = named(new QLabel(tr("Mapping:"), this), "label_7");
    comboBox = named(new QComboBox(this), "comboBox");
    comboBox->addItem(tr("static"));
    comboBox->addItem(tr("dynamic"));
    for (QWidget* widget : {static_cast<QWidget*>(label_2), static_cast<QWidget*>(edtIndex),
                            static_cast<QWidget*>(label_3), static_cast<QWidget*>(cbPdoType),
                            static_cast<QWidget*>(label_4), static_cast<QWidget*>(edtPdoNum),
                            static_cast<QWidget*>(label_7), static_cast<QWidget*>(comboBox)})
        head->addWidget(widget);
    label_2->setBuddy(edtIndex);
    label_3->setBuddy(cbPdoType);
    label_4->setBuddy(edtPdoNum);
    label_7->setBuddy(comboBox);
    layout->addLayout(head);

    splitter = named(new QSplitter(Qt::Horizontal, this), "splitter");
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    label_5 = named(new QLabel(tr("Mappable Objects "), left), "label_5");
    tblMappableObjects = new QTableWidget(left);
    setUpTable(tblMappableObjects, QStringLiteral("tblMappableObjects"));
    label_5->setBuddy(tblMappableObjects);
    leftLayout->addWidget(label_5);
    leftLayout->addWidget(tblMappableObjects);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    label_6 = named(new QLabel(tr("Objects mapped into PDO"), right), "label_6");
    tblMappedObjects = new MappedTable(right);
    setUpTable(tblMappedObjects, QStringLiteral("tblMappedObjects"));
    tblMappedObjects->setDragEnabled(true);
    tblMappedObjects->setAcceptDrops(true);
    tblMappedObjects->setDragDropMode(QAbstractItemView::InternalMove);
    tblMappedObjects->setDropIndicatorShown(true);
    label_6->setBuddy(tblMappedObjects);
    rightLayout->addWidget(label_6);
    rightLayout->addWidget(tblMappedObjects);
    layout->addWidget(splitter, 1);

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    lblMappingCnt = named(new QLabel(tr("Number of active entries:"), this), "lblMappingCnt");
    spActiveMapping = named(new QSpinBox(this), "spActiveMapping");
    // A mode value such as 254 is therefore shown as 64 here, and saveData must not take this box
    // as the source for sub-index 0 in that case.
    spActiveMapping->setRange(0, kMaxEntries);
    lblMappingCnt->setBuddy(spActiveMapping);
    lblMappingCnt->setEnabled(false);
    spActiveMapping->setEnabled(false);
    foot->addWidget(lblMappingCnt);
    foot->addWidget(spActiveMapping);
    layout->addLayout(foot);

    connect(tblMappedObjects, &QWidget::customContextMenuRequested, this,
            &PdoMappingMaskForm::displayMappedContextMenu);
    connect(tblMappableObjects, &QWidget::customContextMenuRequested, this,
            &PdoMappingMaskForm::displayMappableContextMenu);
    // Mouse events go to the viewport of a table and key presses to the table itself, so the
    // mapped table needs the filter on both.
    tblMappableObjects->viewport()->installEventFilter(this);
    tblMappedObjects->viewport()->installEventFilter(this);
    tblMappedObjects->installEventFilter(this);

    mMoveUpAction = new QAction(tr("Move up"), this);
    mMoveUpAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    // Limits the shortcut to the time when the focus is inside this mask.
    mMoveUpAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    mMoveDownAction = new QAction(tr("Move down"), this);
    mMoveDownAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    mMoveDownAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The actions belong to the mask and not to a menu, so the shortcuts work without the context
    // menu ever being opened.
    addAction(mMoveUpAction);
    addAction(mMoveDownAction);
    connect(mMoveUpAction, &QAction::triggered, this, &PdoMappingMaskForm::upMappedObject);
    connect(mMoveDownAction, &QAction::triggered, this, &PdoMappingMaskForm::downMappedObject);
    // Connects on_comboBox_currentIndexChanged by its name, so comboBox must exist by now and keep
    // that object name.
    QMetaObject::connectSlotsByName(this);
}

bool PdoMappingMaskForm::eventFilter(QObject* watched, QEvent* event)
{
    // Double clicks map or unmap the selection. Returning true consumes the event, so the table
    // does not handle it as well.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == tblMappableObjects->viewport()) {
            addMappableObject();
            return true;
        }
        if (watched == tblMappedObjects->viewport()) {
            deleteMappedObject();
            return true;
        }
    }
    if (watched == tblMappedObjects && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteMappedObject();
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}

// ---- loading -----------------------------------------------------------------

bool PdoMappingMaskForm::loadData()
{
    if (!mDatabase)
        return false;
    mMaxBits = quint16(ProjectOptions::readMaxPdoBits(mDatabase));
    edtIndex->setText(QStringLiteral("0x%1").arg(mObjectIndex, 4, 16, QLatin1Char('0')));
    QString kindText;
    int number = 0;
    switch (mKind) {
    case RpdoMapping:
        kindText = QStringLiteral("RPDO");
        // The first object of each range gets number 1: 0x1600 - 0x15FF = 1. The other kinds
        // follow the same pattern.
        number = int(mObjectIndex) - 0x15FF;
        break;
    case TpdoMapping:
        kindText = QStringLiteral("TPDO");
        number = int(mObjectIndex) - 0x19FF;
        break;
    default:
        kindText = QStringLiteral("SRDO");
        number = int(mObjectIndex) - 0x1380;
        break;
    }
    cbPdoType->clear();
    cbPdoType->addItem(kindText);
    edtPdoNum->setText(QString::number(number));

    // Both tables and the sub-index 0 check work on this one snapshot.
    QList<ObjectDataBase::LineObject> objects;
    mDatabase->getLineObjects(mLine, objects);
    // Stays in scope until the method ends, so the names of both tables are resolved while it
    // exists.
    const ScriptBudget budget(kNameScriptMs);
    fillMappedTable(objects);
    collectMappable(objects);

    const ObjectDataBase::SUBINDEX_DATA_T* subZero = findSub(findObject(objects, mObjectIndex), 0);
    mSubZeroWritable = subZero && subZero->accesstype == QLatin1String("rw");
    // A missing sub-index 0 counts as 0, which means no active entries.
    const quint8 v = subZero ? quint8(parseNumber(subZero->defaultvalue) % 256) : 0;
    // An SRDO is never treated as dynamic, even if its sub-index 0 is writable.
    mLoadedDynamic = mSubZeroWritable && mKind != SrdoMapping;
    mMpdoMode = v > kMaxEntries;

    // The same mask can be loaded again, and an earlier MPDO object may have left disabled tables
    // and changed labels behind.
    resetModeWidgets();
    {
        // The change handler would fill the mappable table now, before the remaining widgets are
        // set; the lines below do its work in the right order.
        const QSignalBlocker blocker(comboBox);
        comboBox->setCurrentIndex(mLoadedDynamic && !mMpdoMode ? 1 : 0);
    }
    spActiveMapping->setValue(v);
    const bool dynamic = comboBox->currentIndex() == 1;
    spActiveMapping->setEnabled(dynamic);
    lblMappingCnt->setEnabled(dynamic);
    if (mKind == SrdoMapping)
        comboBox->setEnabled(false);
    if (mMpdoMode) {
        // DAM keeps the tables usable but limits them to one entry through mDamMode. SAM and CSAM
        // disable both tables, and the editing methods check that state before they change rows.
        if (v == 255) {
            comboBox->setItemText(0, QStringLiteral("DAM"));
            mDamMode = true;
        } else if (v == 254 || v == 253) {
            comboBox->setItemText(0, v == 254 ? QStringLiteral("SAM") : QStringLiteral("CSAM"));
            tblMappableObjects->setEnabled(false);
            tblMappedObjects->setEnabled(false);
        }
        label_7->setText(QStringLiteral("MPDO Mode:"));
        comboBox->setEnabled(false);
    }
    // Has to come last, since it reads the enabled state of the count label to decide on the empty
    // entry.
    fillMappableTable();
    return true;
}

// Undoes what the MPDO branch of loadData changes, so that the branch only has to handle the
// special modes.
void PdoMappingMaskForm::resetModeWidgets()
{
    mDamMode = false;
    comboBox->setItemText(0, tr("static"));
    comboBox->setEnabled(true);
    label_7->setText(tr("Mapping:"));
    tblMappableObjects->setEnabled(true);
    tblMappedObjects->setEnabled(true);
}

void PdoMappingMaskForm::fillMappedTable(const QList<ObjectDataBase::LineObject>& objects)
{
    tblMappedObjects->setRowCount(0);
    const ObjectDataBase::LineObject* own = findObject(objects, mObjectIndex);
    // An object that is not in the list leaves an empty table.
    if (!own) {
        fitNumberColumns(tblMappedObjects);
        return;
    }
    for (const auto& sub : own->subs) {
        // Sub-index 0 holds the count or mode and is not a mapping entry.
        if (sub.first == 0)
            continue;
        const quint32 value = parseNumber(sub.second.defaultvalue);
        Entry entry;
        // The value holds the index in the upper 16 bits, then the sub-index and the length in
        // bits with 8 each: 0x60400010 is 0x6040, sub-index 0, 16 bits.
        entry.index = quint16(value >> 16);
        entry.sub = quint8(value >> 8);
        entry.bits = quint8(value);
        const ObjectDataBase::LineObject* mapped = findObject(objects, entry.index);
        const ObjectDataBase::SUBINDEX_DATA_T* record = findSub(mapped, entry.sub);
        QString name;
        if (record)
            name = record->denotation.isEmpty() ? record->name : record->denotation;
        // A target without a name still gets a row, because the row position decides the sub-index
        // on saving. Index 0 is an empty entry, 1 to 7 are dummies, and the rest is reported as
        // not found.
        if (name.isEmpty()) {
            if (entry.index == 0)
                name = tr("Empty Mapping Entry");
            else if (entry.index <= 7)
                name = tr("Dummy Mapping");
            else
                name = tr("Object NOT found");
        } else {
            name = displayName(name, entry.index, entry.sub);
        }
        // Sub-index 0 shows its own name alone; others get the object name in front, as in
        // "Object:Sub". If the object is missing, the text starts with the colon.
        if (entry.sub != 0)
            name = (mapped ? mapped->data.name : QString()) + QLatin1Char(':') + name;
        entry.name = name;
        const int row = tblMappedObjects->rowCount();
        tblMappedObjects->insertRow(row);
        setEntry(tblMappedObjects, row, entry);
    }
    fitNumberColumns(tblMappedObjects);
}

void PdoMappingMaskForm::collectMappable(const QList<ObjectDataBase::LineObject>& objects)
{
    mMappable.clear();
    for (const auto& object : objects) {
        // Indices below 0x1000 are data types in CANopen, not process data. Those usable as
        // dummies are added separately below.
        if (object.index < 0x1000)
            continue;
        for (const auto& sub : object.subs) {
            const ObjectDataBase::SUBINDEX_DATA_T& record = sub.second;
            if (!record.pdomapping.isMappable())
                continue;
            // Both the mapping attribute and the access type must fit the direction of this PDO.
            if (!mappingTypeSuits(record.pdomapping, mKind) || !accessTypeSuits(record.accesstype, mKind))
                continue;
            Entry entry;
            entry.index = object.index;
            entry.sub = sub.first;
            entry.bits = COHelper::getDataLengthBits(record.datatype);
            entry.name = displayName(record.name, object.index, sub.first);
            if (sub.first != 0)
                entry.name = object.data.name + QLatin1Char(':') + entry.name;
            mMappable << entry;
        }
    }
    // Dummy entries fill gaps in received data, so only an RPDO offers them.
    if (mKind != RpdoMapping)
        return;
    // The description line is a setting of the database itself, so it is remembered and put back
    // for other users of the database.
    const quint8 previousLine = mDatabase->descriptionLine();
    mDatabase->setDescriptionLine(mLine);
    for (int i = 0; i < 7; ++i) {
        // The keys run from "Dummy0001" to "Dummy0007", and only the value "1" enables an entry.
        if (mDatabase->getDescriptionSetting(QStringLiteral("Dummy%1").arg(i + 1, 4, 10, QLatin1Char('0')))
            == QLatin1String("1"))
            mMappable << Entry{quint16(i + 1), 0, kDummies[i].bits, tr(kDummies[i].name)};
    }
    mDatabase->setDescriptionLine(previousLine);
}

void PdoMappingMaskForm::fillMappableTable()
{
    tblMappableObjects->setRowCount(0);
    for (const Entry& entry : qAsConst(mMappable))
        addMappableRow(entry.index, entry.sub, entry.bits, entry.name, tblMappableObjects->rowCount());
    // The empty entry is offered if the stored sub-index 0 is writable or the user has switched to
    // dynamic mapping, which enables the label.
    if (mSubZeroWritable || lblMappingCnt->isEnabled())
        addMappableRow(0, 0, 0, tr("Empty Mapping Entry"), tblMappableObjects->rowCount());
    fitNumberColumns(tblMappableObjects);
}

void PdoMappingMaskForm::addMappableRow(quint16 index, quint8 sub, quint8 bits, QString name, int row)
{
    tblMappableObjects->insertRow(row);
    setEntry(tblMappableObjects, row, Entry{index, sub, bits, name});
}

// ---- rows --------------------------------------------------------------------

void PdoMappingMaskForm::moveRows(QTableWidget* table, QList<int> rows, int target)
{
    // Sorted and without duplicates, so that each row is taken once and the moved rows keep their
    // relative order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    target = qBound(0, target, table->rowCount());
    QList<QList<QTableWidgetItem*>> moved;
    // Works from the bottom up, so that removing a row does not shift the ones still to be taken;
    // prepend restores the original order.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (rows[i] < 0 || rows[i] >= table->rowCount())
            continue;
        // The items are taken out first, because removeRow deletes whatever is still in the row.
        moved.prepend(takeRow(table, rows[i]));
        table->removeRow(rows[i]);
        // Each row removed in front of the target shifts it up by one. Moving rows 1 and 3 of five
        // to the end starts with target 5, ends with 3 and puts them at 3 and 4.
        if (rows[i] < target)
            --target;
    }
    table->clearSelection();
    for (int i = 0; i < moved.size(); ++i) {
        table->insertRow(target + i);
        for (int column = 0; column < moved[i].size(); ++column)
            table->setItem(target + i, column, moved[i][column]);
    }
    for (int i = 0; i < moved.size(); ++i)
        table->selectRow(target + i);
}

// Reads an entry back from the cell texts, so it depends on the formats setEntry writes: the index
// as "0x" text, sub-index and size as decimal numbers. A missing cell counts as empty text and
// gives 0.
PdoMappingMaskForm::Entry PdoMappingMaskForm::entryOf(QTableWidget* table, int row)
{
    Entry entry;
    const auto text = [table, row](int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    entry.index = quint16(parseNumber(text(0)));
    entry.sub = quint8(text(1).toUInt());
    entry.bits = quint8(text(2).toUInt());
    entry.name = text(3);
    return entry;
}

// setItem passes ownership to the table and deletes the item that was in the cell, so this also
// serves to overwrite a row.
void PdoMappingMaskForm::setEntry(QTableWidget* table, int row, const Entry& entry)
{
    table->setItem(row, 0, mappingCell(QStringLiteral("0x%1").arg(entry.index, 4, 16, QLatin1Char('0'))));
    table->setItem(row, 1, mappingCell(QString::number(entry.sub)));
    table->setItem(row, 2, mappingCell(QString::number(entry.bits)));
    QTableWidgetItem* name = mappingCell(entry.name);
    name->setToolTip(entry.name);
    table->setItem(row, 3, name);
}

// The items leave the table and belong to the caller, who has to put them into a table again or
// delete them. Empty cells appear as null pointers.
QList<QTableWidgetItem*> PdoMappingMaskForm::takeRow(QTableWidget* table, int row)
{
    QList<QTableWidgetItem*> items;
    for (int column = 0; column < table->columnCount(); ++column)
        items << table->takeItem(row, column);
    return items;
}

void PdoMappingMaskForm::swapRows(QTableWidget* table, int first, int second)
{
    // Taking the same row twice would give only null pointers the second time, and the row would
    // end up empty.
    if (first == second)
        return;
    // Both rows are emptied before either is filled, because setItem on an occupied cell would
    // delete the item still needed.
    const QList<QTableWidgetItem*> a = takeRow(table, first);
    const QList<QTableWidgetItem*> b = takeRow(table, second);
    for (int column = 0; column < a.size(); ++column) {
        table->setItem(first, column, b[column]);
        table->setItem(second, column, a[column]);
    }
}

// The selection has one index per cell, so rows are filtered to appear once. The order is that of
// the selection model, and callers that need sorted rows sort them themselves.
QList<int> PdoMappingMaskForm::selectedRows(QTableWidget* table)
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    return rows;
}

// Adds up every row, including entries beyond the active count.
int PdoMappingMaskForm::mappedBits() const
{
    int bits = 0;
    for (int row = 0; row < tblMappedObjects->rowCount(); ++row)
        bits += int(entryOf(tblMappedObjects, row).bits);
    return bits;
}

bool PdoMappingMaskForm::dynamicMapping() const
{
    // In MPDO mode the combo shows the mode at position 0 and says nothing about the mapping, so
    // the kind found on loading is used.
    return mMpdoMode ? mLoadedDynamic : comboBox->currentIndex() == 1;
}

// ---- editing -----------------------------------------------------------------

void PdoMappingMaskForm::showLimitWarning(const QString& text, const QString& informativeText)
{
    GuiHelper::showMessageBox(this, tr("PDO Mapping"), text, informativeText, QMessageBox::Ok,
                              QMessageBox::Warning);
}

// Returns true after telling the user why the entry does not fit. The checks run against the table
// as it is now, so a caller that adds several entries must ask again before each one.
bool PdoMappingMaskForm::refuseAdding(const Entry& entry)
{
    const int present = tblMappedObjects->rowCount();
    if (mDamMode && present >= 1) {
        showLimitWarning(tr("Number of mapped objects exceeds limit."),
                         tr("Only 1 mapped objects is supported by an MPDO."));
        return true;
    }
    if (present >= kMaxEntries) {
        showLimitWarning(tr("Number of mapped objects exceeds limit."), QString());
        return true;
    }
    // The limit itself is still allowed: with a limit of 64 and 48 bits mapped, a 16-bit entry
    // fits and a 32-bit one is refused. SRDOs are not checked against it.
    if (mKind != SrdoMapping && mappedBits() + int(entry.bits) > int(mMaxBits)) {
        showLimitWarning(tr("Size of mapped objects exceeds limit."),
                         tr("Only %1 bits are allowed for a PDO.").arg(mMaxBits));
        return true;
    }
    return false;
}

void PdoMappingMaskForm::addMappableObject()
{
    if (!tblMappableObjects->isEnabled() || !tblMappedObjects->isEnabled())
        return;
    for (int row : selectedRows(tblMappableObjects)) {
        const Entry entry = entryOf(tblMappableObjects, row);
        // Stops at the first entry that does not fit, which gives one warning instead of several.
        // Rows added before it stay.
        if (refuseAdding(entry))
            return;
        const int at = tblMappedObjects->rowCount();
        tblMappedObjects->insertRow(at);
        for (int column = 0; column < 4; ++column) {
            const QTableWidgetItem* source = tblMappableObjects->item(row, column);
            // Makes new cells from the texts, since an item can belong to one table only and the
            // source row has to stay.
            tblMappedObjects->setItem(at, column, mappingCell(source ? source->text() : QString()));
        }
        // With a disabled count box the count follows the number of rows. In dynamic mapping the
        // user sets it, and a new row is inactive until the count includes it.
        if (!spActiveMapping->isEnabled())
            spActiveMapping->setValue(spActiveMapping->value() + 1);
        fitNumberColumns(tblMappedObjects);
    }
}

void PdoMappingMaskForm::deleteMappedObject()
{
    if (!tblMappedObjects->isEnabled())
        return;
    QList<int> rows = selectedRows(tblMappedObjects);
    // Descending, so that each removal leaves the numbers of the remaining rows valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Dynamic mapping lowers the count by the active entries removed: the
    // entries behind them move up, and a count kept as it was would make
    // active what was not (an empty entry, which the check refuses).
    const int active = spActiveMapping->value();
    int removed = 0;
    for (int row : qAsConst(rows)) {
        tblMappedObjects->removeRow(row);
        if (row < active)
            ++removed;
    }
    // Example with dynamic mapping: of five rows three are active, and removing rows 1 and 4
    // lowers the count to 2, as only row 1 was active. With static mapping five rows and a count
    // of 5 become 3.
    spActiveMapping->setValue(active - (spActiveMapping->isEnabled() ? removed : int(rows.size())));
}

// Moves one row by swapping it with its neighbour, -1 for up and 1 for down. With several rows
// selected only the first index of the selection counts; at the ends of the table nothing happens.
void PdoMappingMaskForm::moveMappedObject(int step)
{
    if (!tblMappedObjects->isEnabled())
        return;
    const QModelIndexList selected = tblMappedObjects->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    const int other = row + step;
    if (other < 0 || other >= tblMappedObjects->rowCount())
        return;
    swapRows(tblMappedObjects, row, other);
    // The selection follows the moved row, so repeating the shortcut carries the same entry
    // further.
    tblMappedObjects->clearSelection();
    tblMappedObjects->selectRow(other);
}

void PdoMappingMaskForm::upMappedObject()
{
    moveMappedObject(-1);
}

void PdoMappingMaskForm::downMappedObject()
{
    moveMappedObject(1);
}

// Gives the first and last selected row, both inclusive. Unselected rows between them belong to
// the span too, so reversing and shuffling move them as well. On false the outputs are unchanged.
bool PdoMappingMaskForm::selectedSpan(int* lo, int* hi) const
{
    if (!tblMappedObjects->isEnabled())
        return false;
    const QList<int> rows = selectedRows(tblMappedObjects);
    if (rows.isEmpty())
        return false;
    *lo = *std::min_element(rows.cbegin(), rows.cend());
    *hi = *std::max_element(rows.cbegin(), rows.cend());
    return true;
}

void PdoMappingMaskForm::reverseMappedObjects()
{
    int lo = 0;
    int hi = 0;
    if (!selectedSpan(&lo, &hi))
        return;
    // Swaps from the outside inwards: for rows 2 to 6 these are 2 with 6 and 3 with 5, and the
    // middle row stays in place.
    for (int i = 0; i < (hi - lo + 1) / 2; ++i)
        swapRows(tblMappedObjects, lo + i, hi - i);
}

void PdoMappingMaskForm::shuffleMappedObjects()
{
    int lo = 0;
    int hi = 0;
    if (!selectedSpan(&lo, &hi))
        return;
    int span = (hi - lo) / 2;
    // Two neighbouring rows give (1 - 0) / 2 = 0, and a modulo by zero must be avoided. With 1 the
    // offset is always 0.
    if (span == 0)
        span = 1;
    for (int round = 0; round < 3; ++round) {
        QRandomGenerator generator = QRandomGenerator::securelySeeded();
        const int r = int(generator.generate() % quint32(span));
        // Each round swaps one random pair that lies at equal distance from both ends. For a
        // single row both numbers are the same and swapRows does nothing.
        swapRows(tblMappedObjects, lo + r, hi - r);
    }
}

// Called through connectSlotsByName when the user switches between static and dynamic. The label
// is updated before the refill, because fillMappableTable reads its state to decide on the empty
// entry.
void PdoMappingMaskForm::on_comboBox_currentIndexChanged(int index)
{
    spActiveMapping->setEnabled(index != 0);
    lblMappingCnt->setEnabled(index != 0);
    fillMappableTable();
}

// ---- context menus -------------------------------------------------------------

void PdoMappingMaskForm::addMenuAction(QMenu* menu, const QString& text, void (PdoMappingMaskForm::*slot)())
{
    connect(menu->addAction(text), &QAction::triggered, this, slot);
}

// Builds the menu without showing it and returns null when there is nothing to act on. The mask is
// its parent, but the caller should arrange for earlier deletion, as each call creates a new menu.
QMenu* PdoMappingMaskForm::createMappedContextMenu()
{
    if (!tblMappedObjects->isEnabled())
        return nullptr;
    const QList<int> rows = selectedRows(tblMappedObjects);
    if (rows.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    if (rows.size() == 1) {
        mContextRow = tblMappedObjects->currentRow();
        if (mContextRow < 0 || !tblMappedObjects->item(mContextRow, 0)) {
            delete menu;
            return nullptr;
        }
        const Entry entry = entryOf(tblMappedObjects, mContextRow);
        const QString key = entryKey(entry.index, entry.sub);
        addMenuAction(menu, tr("Remove mapped object (%1)").arg(key), &PdoMappingMaskForm::deleteMappedObject);
        if (rows.first() > 0) {
            // These are the shared shortcut actions with a new text. Adding them does not pass
            // ownership to the menu, so they survive its deletion.
            mMoveUpAction->setText(tr("Move up object (%1)").arg(key));
            menu->addAction(mMoveUpAction);
        }
        if (rows.first() < tblMappedObjects->rowCount() - 1) {
            mMoveDownAction->setText(tr("Move down object (%1)").arg(key));
            menu->addAction(mMoveDownAction);
        }
        return menu;
    }
    addMenuAction(menu, tr("Remove selected objects"), &PdoMappingMaskForm::deleteMappedObject);
    menu->addSeparator();
    addMenuAction(menu, tr("Reverse order of selected objects"), &PdoMappingMaskForm::reverseMappedObjects);
    addMenuAction(menu, tr("Shuffle order of selected objects"), &PdoMappingMaskForm::shuffleMappedObjects);
    return menu;
}

// Follows the rules of the mapped menu, with adding as its only action; for a single row the text
// names the object.
QMenu* PdoMappingMaskForm::createMappableContextMenu()
{
    if (!tblMappableObjects->isEnabled())
        return nullptr;
    const QList<int> rows = selectedRows(tblMappableObjects);
    if (rows.isEmpty())
        return nullptr;
    if (rows.size() == 1) {
        mContextRow = tblMappableObjects->currentRow();
        if (mContextRow < 0 || !tblMappableObjects->item(mContextRow, 0))
            return nullptr;
        const Entry entry = entryOf(tblMappableObjects, mContextRow);
        auto* menu = new QMenu(this);
        addMenuAction(menu, tr("Add mappable object (%1)").arg(entryKey(entry.index, entry.sub)),
                      &PdoMappingMaskForm::addMappableObject);
        return menu;
    }
    auto* menu = new QMenu(this);
    addMenuAction(menu, tr("Add mappable objects"), &PdoMappingMaskForm::addMappableObject);
    return menu;
}

void PdoMappingMaskForm::displayMappedContextMenu(QPoint point)
{
    if (QMenu* menu = createMappedContextMenu()) {
        // popup returns at once, so the menu cannot be deleted here and has to delete itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(tblMappedObjects->viewport()->mapToGlobal(point));
    }
}

void PdoMappingMaskForm::displayMappableContextMenu(QPoint point)
{
    if (QMenu* menu = createMappableContextMenu()) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(tblMappableObjects->viewport()->mapToGlobal(point));
    }
}

// ---- saving ------------------------------------------------------------------

bool PdoMappingMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    // The row position decides the sub-index: row 0 is written to sub-index 1, and so on.
    const int n = tblMappedObjects->rowCount();
    const bool dynamic = dynamicMapping();
    const QString access = dynamic ? QStringLiteral("rw") : QStringLiteral("const");
    const quint8 implementation = dynamic ? 0 : 1;
    ObjectDataBase::SUBINDEX_DATA_T entryTemplate;
    // New entries start as a copy of sub-index 1, so that the fields not set below match the
    // existing entries. It is read before the loop, which may create sub-index 1 itself.
    mDatabase->getSubIndexData(mLine, mObjectIndex, 1, entryTemplate);
    for (int row = 0; row < n; ++row) {
        const quint8 sub = quint8(row + 1);
        const Entry entry = entryOf(tblMappedObjects, row);
        // The reverse of the unpacking in fillMappedTable: 0x6041, sub-index 0 and 16 bits give
        // 0x60410010.
        const quint32 value = (quint32(entry.index) << 16) | (quint32(entry.sub) << 8) | entry.bits;
        const QString text = hexText(value, 4);
        // For an existing sub-object only the value is written, which keeps its name, access type
        // and other fields.
        if (mDatabase->existsSubIndex(mLine, mObjectIndex, sub)) {
            writeNumber(sub, value, text);
            continue;
        }
        ObjectDataBase::SUBINDEX_DATA_T record = entryTemplate;
        record.datatype = 7;
        record.defaultvalue = text;
        record.defaultineds = true;
        record.name = tr("Mapping Entry %1").arg(sub);
        record.accesstype = access;
        record.implementation = implementation;
        mDatabase->addSubIndex(mLine, mObjectIndex, sub, record);
    }

    ObjectDataBase::SUBINDEX_DATA_T subZero;
    // A stored value above 64 is an MPDO mode and must not be overwritten by a count.
    if (mDatabase->getSubIndexData(mLine, mObjectIndex, 0, subZero) && parseNumber(subZero.defaultvalue) <= kMaxEntries) {
        // The count cannot exceed the rows: 8 set with five rows is stored as 5. Static mapping
        // always activates every row.
        const int active = dynamic ? qMin(spActiveMapping->value(), n) : n;
        writeNumber(0, quint64(active), QString::number(active));
    }
    // Rows fill sub-indices 1 to n, so what lies above is left over from a longer mapping.
    deleteSubIndicesAbove(quint8(n));

    // The access of every sub-object follows the mapping kind once the user
    // switched it; otherwise the stored access types stay as they are.
    if (dynamic == mLoadedDynamic)
        return true;
    for (quint8 sub : mDatabase->getSubIndices(mLine, mObjectIndex, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (!mDatabase->getSubIndexData(mLine, mObjectIndex, sub, record))
            continue;
        ObjectDataBase::SUBINDEX_DATA_T changed = record;
        changed.accesstype = access;
        changed.implementation = implementation;
        // Records that already have the right access are not written again.
        if (!(changed == record))
            mDatabase->addSubIndex(mLine, mObjectIndex, sub, changed);
    }
    // From here on the new kind counts as the stored one, so another save without a switch stops
    // before the access types.
    mLoadedDynamic = dynamic;
    mSubZeroWritable = dynamic;
    return true;
}
