/*
 * Keeps a list object in a table whose shape, bit fields and texts come from a Layout. loadData
 * turns entries into rows; user edits are clamped and then passed to cellEdited; saveData numbers
 * the rows from 1 and writes them back. Adding or removing rows changes only the table until that
 * save. Code that fills or changes the table sets mUpdating first, so that the cellChanged handler
 * ignores it, and calls updateButtons afterwards.
 */
#include "masks/mpdolistmask.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Layout texts are translated with this class's tr(), so derived masks must mark them under the
// context "MpdoListMask".
MpdoListMask::MpdoListMask(const Layout& layout, QWidget* parent)
    : BaseObjectMask(parent), mLayout(layout), mFields(layout.fields)
{
    setObjectName(QLatin1String(layout.objectName));
    QVBoxLayout* vertical = setUpForm(layout.width, layout.height);
    label = addTitle(vertical, tr(layout.title), 14, true);

    table = new QTableWidget(0, layout.headers.size(), this);
    table->setObjectName(QLatin1String(layout.tableName));
    QStringList headers;
    for (const char* header : layout.headers)
        headers << tr(header);
    table->setHorizontalHeaderLabels(headers);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setMinimumSectionSize(100);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setStretchLastSection(false);
    vertical->addWidget(table);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    btnAdd = named(new QPushButton(tr("Add Entry"), this), "btnAdd");
    btnRemove = named(new QPushButton(tr("Remove Entry"), this), "btnRemove");
    btnRemoveAll = named(new QPushButton(tr("Remove All"), this), "btnRemoveAll");
    for (QPushButton* button : {btnAdd, btnRemove, btnRemoveAll})
        button->setMinimumWidth(100);
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    buttons->addWidget(btnRemoveAll);
    vertical->addLayout(buttons);

    connect(table, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (mUpdating)
            return;
        mUpdating = true;
        // Clamping comes first so that cellEdited reads the final cell text; the flag stops the
        // cell changes made by both from re-entering.
        mFields.clampCell(table, row, column);
        cellEdited(row, column);
        mUpdating = false;
    });
    connect(table, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    table->installEventFilter(this);
    // Connects the on_<name>_clicked slots by object name, so the buttons must exist and be named
    // by now, and renaming one would cut it off from its slot.
    QMetaObject::connectSlotsByName(this);
    updateButtons();
}

// A cellChanged raised during teardown now returns before it reaches mFields or cellEdited.
MpdoListMask::~MpdoListMask()
{
    mUpdating = true;
}

void MpdoListMask::cellEdited(int, int) {}

bool MpdoListMask::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the table removes the current entry, as "Remove Entry" does.
    if (watched == table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        on_btnRemove_clicked();
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}

void MpdoListMask::updateButtons()
{
    btnAdd->setEnabled(table->rowCount() < maxEntries());
    btnRemove->setEnabled(table->currentRow() >= 0);
    btnRemoveAll->setEnabled(table->rowCount() > 0);
}

// Gives every column an item before the fields are shown; a null value leaves the cells empty. The
// name cell is enabled only, so the user can neither select nor edit it. Callers set mUpdating,
// because setItem raises cellChanged.
void MpdoListMask::appendEntryRow(int row, const quint64* value)
{
    table->insertRow(row);
    for (int column = 0; column < table->columnCount(); ++column) {
        auto* item = new QTableWidgetItem;
        if (column == mLayout.nameColumn)
            item->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    }
    if (value)
        mFields.show(table, row, *value);
}

// Inserts below the current row, or at the end if there is none. With row 2 current the new row is
// 3, and the rows after it move up one sub-index at the next save.
void MpdoListMask::on_btnAdd_clicked()
{
    if (table->rowCount() >= maxEntries())
        return;
    mUpdating = true;
    const int current = table->currentRow();
    appendEntryRow(current < 0 ? table->rowCount() : current + 1, nullptr);
    mUpdating = false;
    updateButtons();
}

void MpdoListMask::on_btnRemove_clicked()
{
    const int current = table->currentRow();
    // The Delete key also leads here, even when no row is current and the button is disabled.
    if (current < 0)
        return;
    mUpdating = true;
    table->removeRow(current);
    mUpdating = false;
    updateButtons();
}

void MpdoListMask::on_btnRemoveAll_clicked()
{
    mUpdating = true;
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    mUpdating = false;
    updateButtons();
}

// Rows are packed without gaps: sub-indices 1, 2 and 4 become rows 0, 1 and 2, and the last is
// saved as sub-index 3.
bool MpdoListMask::loadData()
{
    if (!mDatabase)
        return false;
    mUpdating = true;
    table->setRowCount(0);
    for (quint8 sub : mDatabase->getSubIndices(mLine, mObjectIndex, 1)) {
        const quint64 value = parseNumber64(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub));
        const int row = table->rowCount();
        appendEntryRow(row, &value);
        // One call per row is enough, made after its cells are filled so that an override can read
        // them all.
        cellEdited(row, 0);
    }
    mUpdating = false;
    updateButtons();
    return true;
}

bool MpdoListMask::saveData()
{
    if (!mDatabase)
        return false;
    mUpdating = true;
    // New entries copy the attributes of sub-index 1, read before the loop writes anything. If it
    // is missing, a fresh record gets the layout's data type.
    ObjectDataBase::SUBINDEX_DATA_T entryTemplate;
    if (!mDatabase->getSubIndexData(mLine, mObjectIndex, 1, entryTemplate))
        entryTemplate.datatype = mLayout.entryDataType;
    const int rows = qMin(table->rowCount(), maxEntries());
    for (int row = 0; row < rows; ++row) {
        const quint8 sub = quint8(row + 1);
        const quint64 value = mFields.value(table, row);
        const QString text = hexText(value, 8);
        if (mDatabase->existsSubIndex(mLine, mObjectIndex, sub)) {
            writeNumber(sub, value, text);
            continue;
        }
        // Copies the template so that value and name change for this entry alone; sub-index 5 of
        // the scanner list becomes "Scan 5" when untranslated.
        ObjectDataBase::SUBINDEX_DATA_T record = entryTemplate;
        record.defaultvalue = text;
        record.name = tr(mLayout.entryName).arg(sub);
        mDatabase->addSubIndex(mLine, mObjectIndex, sub, record);
    }
    writeEntryCount(rows);
    mUpdating = false;
    return true;
}
