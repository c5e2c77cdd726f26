// The property tables beside the trees (one entry of both sides, each
// differing property marked) and the take-over of a general setting.
#include "compare/projectdiffdialog.h"

#include "cohelper.h"
#include "compare/projectdiffdialogform.h"

#include <QCoreApplication>
#include <QTableWidget>

namespace {

// One row of a property table: its label, the value text of one side, and
// whether the two sides differ in it.
template <typename Record>
struct PropertyRow
{
    // Held as untranslated source text; fillTable() translates it in the context
    // "ProjectDiffDialog" whenever it fills a table, so the tables can be constant data.
    const char* label;
    // A plain function pointer, so the lambdas that fill it must not capture anything.
    QString (*text)(const Record&);
    // Compares the stored fields and not the shown texts, so a row can be marked although both
    // cells read the same.
    bool (*differs)(const Record&, const Record&);
};

// For fields that convert to QString. The field name is pasted into both lambdas, which keeps the
// shown value and the compared value on the same field.
#define TEXT_ROW(Record, label, field)                                                                 \
    PropertyRow<Record>                                                                                \
    {                                                                                                  \
        label, [](const Record& r) { return QString(r.field); },                                       \
            [](const Record& a, const Record& b) { return a.field != b.field; }                        \
    }
// The cast to qulonglong selects one overload of QString::number() for fields of different integer
// widths. A flag therefore shows as 0 or 1, and a negative value would show as a very large
// number.
#define NUMBER_ROW(Record, label, field)                                                               \
    PropertyRow<Record>                                                                                \
    {                                                                                                  \
        label, [](const Record& r) { return QString::number(qulonglong(r.field)); },                    \
            [](const Record& a, const Record& b) { return a.field != b.field; }                        \
    }
// The toText argument is an expression, not a function, and is pasted into a lambda whose
// parameter is called r, so it must refer to the record by that name. The comparison ignores the
// expression and looks at the field alone.
#define CODED_ROW(Record, label, field, toText)                                                        \
    PropertyRow<Record>                                                                                \
    {                                                                                                  \
        label, [](const Record& r) { return toText; }, [](const Record& a, const Record& b) {          \
            return a.field != b.field;                                                                 \
        }                                                                                              \
    }

using CanIdRecord = ObjectDataBase::CANID;
using ElementRecord = ObjectDataBase::DataElement;
using SpnRecord = ObjectDataBase::SPN;
using PgnRecord = ObjectDataBase::PGN;
using ObjectRecord = ObjectDataBase::INDEX_DATA_T;
using SubRecord = ObjectDataBase::SUBINDEX_DATA_T;

// The position in this array is the row in the table widget. These are four rows, fewer than the
// widget has, so the rest stay blank after a fill.
const PropertyRow<CanIdRecord> kCanIdRows[] = {
    TEXT_ROW(CanIdRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Name"), name),
    NUMBER_ROW(CanIdRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Cycle Time"), cycletime_ms),
    NUMBER_ROW(CanIdRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Inhibit Time"), inhibittime_ms),
    TEXT_ROW(CanIdRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Description"), desc),
};

// SPNs and data elements show the same five rows.
template <typename Record>
struct SignalRows
{
    // A template can serve both record types because the two use the same field names; a field
    // renamed in one of them breaks the instantiation for that type at compile time.
    static constexpr PropertyRow<Record> rows[] = {
        TEXT_ROW(Record, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Name"), name),
        CODED_ROW(Record, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Data Type"), datatype,
                  COHelper::index2DataTypeString(r.datatype)),
        CODED_ROW(Record, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Implementation Type"), implementation,
                  COHelper::implementation2String(r.implementation)),
        TEXT_ROW(Record, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Variable Name"), varname),
        TEXT_ROW(Record, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Description"), desc),
    };
};

// The order matters beyond the display: kObjectInternalRow addresses Device Class by its position,
// 4, counted from Name as 0. For two RECORDs whose data type codes differ, both DataType cells are
// empty and the label is still marked.
const PropertyRow<ObjectRecord> kObjectRows[] = {
    TEXT_ROW(ObjectRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Name"), name),
    // A RECORD has no data type of its own to show; the codes still count.
    CODED_ROW(ObjectRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "DataType"), datatype,
              r.objecttype == CANopen::Record ? QString() : COHelper::index2DataTypeString(r.datatype)),
    CODED_ROW(ObjectRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "ObjectType"), objecttype,
              COHelper::objectCode2String(int(r.objecttype))),
    NUMBER_ROW(ObjectRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Category"), category),
    TEXT_ROW(ObjectRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Device Class"), device_class),
    TEXT_ROW(ObjectRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Description"), description),
};

// No row of this table is addressed by number elsewhere, so its order affects the display alone,
// unlike the object and subindex tables.
const PropertyRow<PgnRecord> kPgnRows[] = {
    TEXT_ROW(PgnRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Name"), name),
    NUMBER_ROW(PgnRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Prority"), priority),
    NUMBER_ROW(PgnRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Cycle Time"), cycletime_ms),
    NUMBER_ROW(PgnRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Inhibit Time"), inhibittime_ms),
    TEXT_ROW(PgnRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Description"), desc),
};

// Position of DefaultValue in kSubRows: Name 0, DataType 1, AccessType 2, DefaultValue 3. It must
// follow if a row is inserted above, or the softer mark lands on another property.
constexpr int kSubDefaultValueRow = 3;
// Twenty rows, the longest of these tables, and it has to fit into the 25 rows the form creates
// because fillTable() does not resize the widget. kSubDefaultValueRow and kSubInternalRows index
// into it, so new rows are least trouble at the end.
const PropertyRow<SubRecord> kSubRows[] = {
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Name"), name),
    CODED_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "DataType"), datatype,
              COHelper::index2DataTypeString(r.datatype)),
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "AccessType"), accesstype),
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "DefaultValue"), defaultvalue),
    CODED_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "PdoMapping"), pdomapping,
              COHelper::pdoMapping2String(r.pdomapping)),
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "LowerLimit"), lowlimit),
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "UpperLimit"), uplimit),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Size"), size),
    CODED_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Implementation"), implementation,
              COHelper::implementation2String(r.implementation)),
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "VariableName"), varname),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Category"), category),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "WizardSource"), wizardsource),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "ChangedByUser"), changedbyuser),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "HasDefault"), defaultineds),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "DefaultInEDS"), writedefaulttoeds),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "LimitCheck"), limitineds),
    TEXT_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Description"), description),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "Managed by TQL"), managedbytql),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "In all lines"), sharedlines),
    NUMBER_ROW(SubRecord, QT_TRANSLATE_NOOP("ProjectDiffDialog", "non-volatile storage"), nvstorage),
};

#undef TEXT_ROW
#undef NUMBER_ROW
#undef CODED_ROW

// The internal rows shown only with "internal properties".
constexpr int kObjectInternalRow = 4;
// Positions in kSubRows, counted from 0: 11 is WizardSource, 12 ChangedByUser, 17 Managed by TQL
// and 18 In all lines. Inserting a row before one of them shifts the numbers.
constexpr int kSubInternalRows[] = {11, 12, 17, 18};

// The item belongs to the caller until setItem() hands it to the table. Leaving out the editable
// flag keeps the value read-only, whatever edit triggers the table has.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Both sides of one entry: labels always, a side's values when it holds the
// entry, marks only when both do. `mark` gives the colour of a row's mark.
template <typename Record, std::size_t N, typename Mark>
void fillTable(QTableWidget* table, const PropertyRow<Record> (&rows)[N], const Record& current, bool hasCurrent,
               const Record& other, bool hasOther, Mark&& mark)
{
    // Drops the old items but keeps headers and row count. Without it a short entry would leave
    // values of a longer one standing: a subindex fills rows 0 to 19, an object only 0 to 5.
    table->clearContents();
    for (int r = 0; r < int(N); ++r) {
        const PropertyRow<Record>& row = rows[r];
        QTableWidgetItem* label = cell(QCoreApplication::translate("ProjectDiffDialog", row.label));
        table->setItem(r, 0, label);
        // Column 1 is the current project and column 2 the other one. A side without the entry
        // gets no items, so its column stays empty instead of showing the values of an unread
        // record.
        if (hasCurrent)
            table->setItem(r, 1, cell(row.text(current)));
        if (hasOther)
            table->setItem(r, 2, cell(row.text(other)));
        // An entry found on one side only gets no marks, since there is nothing to compare it
        // with. The mark colours the label in column 0 and leaves the two values as they are.
        if (hasCurrent && hasOther && row.differs(current, other))
            label->setForeground(QBrush(mark(r)));
    }
}

// The unnamed row parameter is there only to match the call mark(r) in fillTable(); the colour is
// the same for every row.
QColor red(int)
{
    return QColor(255, 0, 0, 255);
}

// Reads one record of each side; a side that is gone holds nothing.
template <typename Record, typename Read>
void readBoth(ObjectDataBase* current, ObjectDataBase* other, Record& mine, bool& hasMine, Record& theirs,
              bool& hasTheirs, Read&& read)
{
    // The null test comes first, so the read function is not called without a database. When a
    // flag is false its record must not be used, and fillTable() keeps to that.
    hasMine = current && read(current, mine);
    hasTheirs = other && read(other, theirs);
}

}  // namespace

// Looks up the same line, CAN-ID and direction in both databases. A lookup that returns false
// counts as an entry missing on that side.
void ProjectDiffDialog::updateCANIDProperties(quint8 line, quint32 canId, quint8 direction)
{
    CanIdRecord mine, theirs;
    bool hasMine = false, hasTheirs = false;
    readBoth(mDatabase, mOtherDatabase, mine, hasMine, theirs, hasTheirs,
             [&](ObjectDataBase* db, CanIdRecord& record) { return db->getCANIDData(line, canId, direction, record); });
    fillTable(ui->tblCANID, kCanIdRows, mine, hasMine, theirs, hasTheirs, red);
}

// Writes into the same table as updateCANIDProperties(), so the later call replaces what the
// earlier one showed. That works because each fill starts by clearing the table.
void ProjectDiffDialog::updateDataElementProperties(quint8 line, quint32 canId, quint32 number, quint8 direction)
{
    ElementRecord mine, theirs;
    bool hasMine = false, hasTheirs = false;
    // The lookup takes the direction before the element number, while this method receives them
    // the other way round. Both are integers, so a swap would compile unnoticed.
    readBoth(mDatabase, mOtherDatabase, mine, hasMine, theirs, hasTheirs, [&](ObjectDataBase* db, ElementRecord& record) {
        return db->getDataElementData(line, canId, direction, number, record);
    });
    fillTable(ui->tblCANID, SignalRows<ElementRecord>::rows, mine, hasMine, theirs, hasTheirs, red);
}

// Shares its table with updateSPNProperties(): the PGN and its SPNs are shown in turn, not
// together.
void ProjectDiffDialog::updatePGNProperties(quint8 line, quint32 pgn, quint8 direction)
{
    PgnRecord mine, theirs;
    bool hasMine = false, hasTheirs = false;
    readBoth(mDatabase, mOtherDatabase, mine, hasMine, theirs, hasTheirs,
             [&](ObjectDataBase* db, PgnRecord& record) { return db->getPGNData(line, pgn, direction, record); });
    fillTable(ui->tblPGN, kPgnRows, mine, hasMine, theirs, hasTheirs, red);
}

// Here too the lookup wants the direction before the SPN, in contrast to the order of the
// parameters above.
void ProjectDiffDialog::updateSPNProperties(quint8 line, quint32 pgn, quint32 spn, quint8 direction)
{
    SpnRecord mine, theirs;
    bool hasMine = false, hasTheirs = false;
    readBoth(mDatabase, mOtherDatabase, mine, hasMine, theirs, hasTheirs, [&](ObjectDataBase* db, SpnRecord& record) {
        return db->getSPNData(line, pgn, direction, spn, record);
    });
    fillTable(ui->tblPGN, SignalRows<SpnRecord>::rows, mine, hasMine, theirs, hasTheirs, red);
}

// The table is shared with subindices, so row visibility has to be set again after each fill; a
// row hidden for one kind of entry may hold an ordinary property of the other.
void ProjectDiffDialog::updateIndexProperties(quint8 line, quint16 index)
{
    ObjectRecord mine, theirs;
    bool hasMine = false, hasTheirs = false;
    readBoth(mDatabase, mOtherDatabase, mine, hasMine, theirs, hasTheirs,
             [&](ObjectDataBase* db, ObjectRecord& record) { return db->getIndexData(line, index, record); });
    fillTable(ui->tableWidget, kObjectRows, mine, hasMine, theirs, hasTheirs, red);
    setInternalRowsVisible(false);
}

void ProjectDiffDialog::updateSubIndexProperties(quint8 line, quint16 index, quint8 subIndex)
{
    SubRecord mine, theirs;
    bool hasMine = false, hasTheirs = false;
    readBoth(mDatabase, mOtherDatabase, mine, hasMine, theirs, hasTheirs, [&](ObjectDataBase* db, SubRecord& record) {
        return db->getSubIndexData(line, index, subIndex, record);
    });
    // The wizard's reduced rule leaves default values aside: a softer mark.
    const bool softDefault = mWizardMode && !mExpertMode;
    // The colour depends on the row. In wizard mode without expert mode, differing default values
    // give QColor(230, 100, 110) on row 3, while a differing name on row 0 still gets full red; in
    // the other modes both are full red.
    fillTable(ui->tableWidget, kSubRows, mine, hasMine, theirs, hasTheirs, [softDefault](int row) {
        return softDefault && row == kSubDefaultValueRow ? QColor(230, 100, 110, 255) : QColor(255, 0, 0, 255);
    });
    setInternalRowsVisible(true);
}

// Hides or shows the internal rows of the shared table for the kind of entry just filled in.
// Hiding does not touch the contents, so a hidden row still carries its values and its mark.
void ProjectDiffDialog::setInternalRowsVisible(bool subObject)
{
    QTableWidget* table = ui->tableWidget;
    if (!subObject) {
        // The subindex rows 11, 12, 17 and 18 may stay hidden here, because an object fills
        // nothing beyond row 5.
        table->setRowHidden(kObjectInternalRow, !mShowInternal);
        return;
    }
    // Row 4 is Device Class for an object but PdoMapping for a subindex, which must be visible
    // even if the object shown before had hidden it.
    table->setRowHidden(kObjectInternalRow, false);
    for (const int row : kSubInternalRows)
        table->setRowHidden(row, !mShowInternal);
}

// Copies the other project's value of the current row into the current database and compares
// again. A blocked database is refused before the write is tried, because the second half of the
// condition is then not evaluated.
void ProjectDiffDialog::takeOverSetting()
{
    QTableWidget* table = ui->tblGeneralSettings;
    // Is -1 when the table has no current row.
    const int row = table->currentRow();
    if (row < 0)
        return;
    // The shown text is only a label; the key passed to setGeneralSetting() is stored in this item
    // under Qt::UserRole.
    const QTableWidgetItem* name = table->item(row, 0);
    const QTableWidgetItem* theirs = table->item(row, 2);
    if (!name || !theirs)
        return;
    // Without a current database there is nothing to write to, so this refusal returns without a
    // new comparison, unlike a refused write further down.
    if (!mDatabase) {
        reportRefusal();
        return;
    }
    // The GeneralSettings writers do not look at the generation's lock
    // themselves.
    if (mDatabase->isBlocked() || !mDatabase->setGeneralSetting(name->data(Qt::UserRole).toString(), theirs->text()))
        reportRefusal();
    // Reached after a refused write as well as after a successful one. The count goes back to zero
    // before the passes start, so it does not carry over the result of the previous comparison.
    mDifferenceCount = 0;
    runPasses();
}
