/*
 * Carries out the commands offered on a segment of the object dictionary tree. The constructor
 * builds the actions once, fillMenu puts them into a menu and decides whether clearing is enabled,
 * and the slots act on the line the form shows at that moment. The slots here let the form save
 * its page before they write to the database, so the command has the last word. The static runBulk
 * and clearPdos do their work without a form.
 */
#include "objectdictionary/segmentcommands.h"

#include "framework/brisaltreewidget.h"
#include "guihelper.h"
#include "objectdatabase.h"
#include "objectdictionary/objectdictionaryform.h"
#include "objectdictionary/odsegments.h"
#include "subobjectbulkedit.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidgetItem>

namespace {

// The position of a row is its command number: runBulk indexes the table with the Bulk value, and
// the constructor creates the actions in the same order. A new command needs its row and its
// enumerator at the same place.
struct BulkCommandRow
{
    const char* text;
    SubObjectBulkEdit::Field field;
    // Passed on unchanged to setForLine; 0 clears an attribute but, for the Implementation field,
    // selects the managed variable.
    int value;
};
// In the order of SegmentCommands::Bulk.
const BulkCommandRow kBulkCommandRows[] = {
    {QT_TR_NOOP("Set 'default' attribute for all objects"), SubObjectBulkEdit::Field::DefaultInEds, 1},
    {QT_TR_NOOP("Clear 'default' attribute for all objects"), SubObjectBulkEdit::Field::DefaultInEds, 0},
    {QT_TR_NOOP("Set 'limit check' attribute for all objects"), SubObjectBulkEdit::Field::LimitInEds, 1},
    {QT_TR_NOOP("Clear 'limit check' attribute for all objects"), SubObjectBulkEdit::Field::LimitInEds, 0},
    {QT_TR_NOOP("Set 'default in EDS' attribute for all objects to 'as defaultvalue'"),
     SubObjectBulkEdit::Field::WriteDefaultToEds, 1},
    {QT_TR_NOOP("Clear 'default EDS' attribute for all objects"), SubObjectBulkEdit::Field::WriteDefaultToEds, 0},
    {QT_TR_NOOP("Implementation type 'managed variables' for all objects"),
     SubObjectBulkEdit::Field::Implementation, 0},
};

QString segmentCommandBoxTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

} // namespace

SegmentCommands::SegmentCommands(ObjectDictionaryForm* form) : QObject(form), mForm(form)
{
    // The table only marks its texts for translation; tr() looks them up here, once per form.
    for (const BulkCommandRow& row : kBulkCommandRows) {
        auto* action = new QAction(tr(row.text), form);
        connect(action, &QAction::triggered, this, &SegmentCommands::handleHiddenExtraCommand);
        mBulkActions << action;
    }
    mClearSegment = new QAction(tr("Clear segment (delete all objects)"), form);
    connect(mClearSegment, &QAction::triggered, this, &SegmentCommands::clearSegment);
    mImportSlave = new QAction(tr("Import slave EDS/DCF file"), form);
    connect(mImportSlave, &QAction::triggered, form, &ObjectDictionaryForm::importSlaveEDS);
    mClearPdos = new QAction(tr("Clear PDOs"), form);
    connect(mClearPdos, &QAction::triggered, this, &SegmentCommands::clearPDOs);
}

ObjectDataBase* SegmentCommands::database() const
{
    // The QPointer turns null when the form is destroyed, so a null result also covers a missing
    // form.
    return mForm ? mForm->database() : nullptr;
}

void SegmentCommands::fillMenu(QMenu* menu, const QString& segmentText, bool nmtMaster)
{
    for (int i = 0; i < mBulkActions.size(); ++i) {
        // Pairs of set and clear, then the implementation type.
        if (i > 0 && i % 2 == 0)
            menu->addSeparator();
        menu->addAction(mBulkActions.at(i));
    }
    menu->addSeparator();
    quint16 first = 0;
    quint16 last = 0;
    // For an unknown text first and last stay 0 and ranged is false, which keeps the clear action
    // disabled.
    const bool ranged = segmentRange(segmentText, &first, &last);
    const bool allowed = mForm && (mForm->expertMode() || first == 0x2000);
    ObjectDataBase* db = database();
    mClearSegment->setEnabled(ranged && allowed && db && !db->getIndices(mForm->currentLine(), first, last).isEmpty());
    // Leaves the segment for clearSegment, because the tree's current item may be another one than
    // the item whose menu is open.
    mClearSegment->setData(segmentText);
    menu->addAction(mClearSegment);
    if (nmtMaster) {
        menu->addSeparator();
        menu->addAction(mImportSlave);
        menu->addAction(mClearPdos);
    }
}

// Compares translated texts, so the item text must be in the language now in use. On false the two
// outputs are left untouched.
bool SegmentCommands::segmentRange(const QString& segmentText, quint16* first, quint16* last)
{
    for (const OdSegment& range : kOdSegments) {
        if (segmentText == QCoreApplication::translate("ObjectDictionaryForm", range.text)) {
            *first = range.first;
            *last = range.last;
            return true;
        }
    }
    return false;
}

int SegmentCommands::runBulk(ObjectDataBase* database, quint8 line, Bulk command)
{
    // The check guards the table access below, since handleHiddenExtraCommand casts a plain int to
    // Bulk.
    if (!database || command < SetDefault || command > ManagedVariables)
        return -1;
    const BulkCommandRow& row = kBulkCommandRows[command];
    return SubObjectBulkEdit::setForLine(database, line, row.field, row.value);
}

void SegmentCommands::handleHiddenExtraCommand()
{
    // The sender's position in the list is the command: the action at index 2 is SetLimitCheck. A
    // call that no action sent yields -1 and ends here.
    const int command = mBulkActions.indexOf(qobject_cast<QAction*>(sender()));
    if (command < 0 || !mForm || !database())
        return;
    // The page shown writes its edits first; the change notice rebuilds the
    // tree once.
    mForm->saveData();
    runBulk(database(), mForm->currentLine(), Bulk(command));
}

void SegmentCommands::clearSegment()
{
    ObjectDataBase* db = database();
    if (!db)
        return;
    // The segment whose menu offered the action, else the current item.
    QString segment = mClearSegment->data().toString();
    // The note is used up by one run; left in place, it would make a later trigger act on the
    // segment of an old menu.
    mClearSegment->setData(QVariant());
    if (segment.isEmpty()) {
        const QTreeWidgetItem* item = mForm->tree()->currentItem();
        if (!item)
            return;
        segment = item->text(0);
    }
    quint16 first = 0;
    quint16 last = 0;
    // Repeats the rule of fillMenu, because the action can also be triggered without that menu.
    if (!segmentRange(segment, &first, &last) || (!mForm->expertMode() && first != 0x2000))
        return;
    const quint8 line = mForm->currentLine();
    // This one list serves the number in the question and the loop below, so deleting does not
    // disturb the iteration.
    const QList<quint16> indices = db->getIndices(line, first, last);
    if (indices.isEmpty())
        return;
    const int answer = GuiHelper::showMessageBox(
        nullptr, segmentCommandBoxTitle(),
        tr("Do you really want to delete all %1 objects of the %2 of line %3?")
            .arg(indices.size())
            .arg(segment)
            .arg(line),
        QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes)
        return;
    mForm->saveData();
    for (quint16 index : indices)
        db->deleteIndex(line, index, false);
}

void SegmentCommands::clearPdos(ObjectDataBase* database, quint8 line)
{
    const auto objects = [database, line](quint16 first, quint16 last) { return database->getIndices(line, first, last); };
    for (const auto& range : {qMakePair(0x1400, 0x15FF), qMakePair(0x1800, 0x19FF)}) {
        for (quint16 index : objects(quint16(range.first), quint16(range.second))) {
            ObjectDataBase::SUBINDEX_DATA_T cobId;
            // An object without sub-index 1 is passed over; nothing is created for it.
            if (!database->getSubIndexData(line, index, 1, cobId))
                continue;
            // Bit 31 of the COB-ID marks a PDO as not valid. The whole value is replaced, so a
            // default of 0x181 loses its identifier as well.
            cobId.defaultvalue = QStringLiteral("0x80000000");
            database->addSubIndex(line, index, 1, cobId);
        }
    }
    for (const auto& range : {qMakePair(0x1600, 0x17FF), qMakePair(0x1A00, 0x1BFF)}) {
        for (quint16 index : objects(quint16(range.first), quint16(range.second))) {
            // If the list holds sub-index 0, the number of mapped objects drops to 0 together with
            // the entries.
            for (quint8 sub : database->getSubIndices(line, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T entry;
                if (!database->getSubIndexData(line, index, sub, entry))
                    continue;
                entry.defaultvalue = QStringLiteral("0x0");
                entry.accesstype = QStringLiteral("rw");
                database->addSubIndex(line, index, sub, entry);
            }
        }
    }
}

void SegmentCommands::clearPDOs()
{
    if (!mForm || !database())
        return;
    mForm->saveData();
    clearPdos(database(), mForm->currentLine());
    // clearPdos knows no form, so the tree is refreshed here, after its last write.
    mForm->updateAllTree();
}
