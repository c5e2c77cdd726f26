/*
 * Lets the user pick a predefined group from a filtered list and copies it into one line of the
 * project. buildList() merges both reference tables into mReference and fills mModel from it; the
 * view shows that model through mFilterModel. OK maps the chosen row back to mModel, reads the
 * group number from the row's text, refuses groups that the stack handles or the project already
 * has, and leaves the copying to import(). Both setDatabase() and buildList() must have run before
 * OK can import anything.
 */
#include "j1939/pgnimportdialog.h"

#include "guihelper.h"
#include "j1939/directionbuttons.h"
#include "j1939/pgnfiltermodel.h"
#include "j1939dbcimporter.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr quint8 kReferenceLine = 0;
constexpr quint32 kImportMaxPgn = 0x3FFFF;
}

PGNImportDialog::PGNImportDialog(QWidget* parent)
    : QDialog(parent),
      mJ1939File(QStringLiteral(":/databases/data/j1939.pxap")),
      mNmea2000File(QStringLiteral(":/databases/data/nmea2000.pxap"))
{
    setObjectName(QStringLiteral("PGNImportDialog"));
    resize(677, 427);
    setWindowOpacity(0.95);
    setWindowTitle(tr("PGN Import"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* filterRow = new QHBoxLayout;
    filterRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* label = new QLabel(tr("Filter:"), this);
    label->setObjectName(QStringLiteral("label"));
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setClearButtonEnabled(true);
    label->setBuddy(edtFilter);
    filterRow->addWidget(label);
    filterRow->addWidget(edtFilter);
    layout->addLayout(filterRow);

    listView = new QListView(this);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setAlternatingRowColors(true);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(listView);

    DirectionButtons::add(this, layout, rbTx, rbRx, buttonBox);

    mModel.setColumnCount(1);
    mFilterModel = new PgnFilterModel(this);
    mFilterModel->setSourceModel(&mModel);
    listView->setModel(mFilterModel);
    // Connects the slots by object name and signal, so the widgets must exist and be named by now;
    // renaming one would cut off its slot.
    QMetaObject::connectSlotsByName(this);
}

PGNImportDialog::~PGNImportDialog()
{
    // The view lets go of the models before they go.
    listView->setModel(nullptr);
}

void PGNImportDialog::setDatabase(ObjectDataBase* database)
{
    mDatabase = database;
}

void PGNImportDialog::setTransmit(bool transmit)
{
    DirectionButtons::choose(rbTx, rbRx, transmit);
}

void PGNImportDialog::setReferenceFiles(const QString& j1939, const QString& nmea2000)
{
    mJ1939File = j1939;
    mNmea2000File = nmea2000;
}

void PGNImportDialog::buildList()
{
    if (mReference)
        return;
    // Set before the files are opened, so listBuilt() is true and later calls return at once even
    // if an opening failed and was only logged.
    mReference = new ObjectDataBase(this);
    if (!mReference->openDataBase(mJ1939File, true))
        qDebug() << "PGN import: the reference table" << mJ1939File << "could not be opened";
    {
        // The NMEA 2000 groups join the J1939 ones on line 0; the second
        // working copy is not needed afterwards.
        ObjectDataBase nmea2000;
        if (nmea2000.openDataBase(mNmea2000File, true))
            mReference->copyPGNs(&nmea2000, kReferenceLine, kReferenceLine, 0, kImportMaxPgn,
                                 ObjectDataBase::DirectionTransmit);
        else
            qDebug() << "PGN import: the reference table" << mNmea2000File << "could not be opened";
    }
    mModel.clear();
    // clear() also drops the columns, so the count is set again.
    mModel.setColumnCount(1);
    // The cache is filled before appendGroups() asks for the parameters of every group, and
    // released once both directions are listed.
    mReference->cacheAllSPNs(kReferenceLine);
    appendGroups(ObjectDataBase::DirectionReceive);
    appendGroups(ObjectDataBase::DirectionTransmit);
    mReference->clearSPNCache();
}

// A group without parameters passes the type test, because the inner loop never runs. A group
// stored in both directions gets two rows, one from each call.
void PGNImportDialog::appendGroups(quint8 direction)
{
    for (quint32 pgn : mReference->getPGNs(kReferenceLine, direction, false)) {
        ObjectDataBase::PGN group;
        mReference->getPGNData(kReferenceLine, pgn, direction, group);
        const QList<quint32> spns = mReference->getSPNs(kReferenceLine, pgn, direction);
        bool typed = true;
        for (quint32 spn : spns) {
            ObjectDataBase::SPN record;
            // Preset so that a read that fills in nothing counts as untyped and drops the group.
            record.datatype = 0;
            mReference->getSPNData(kReferenceLine, pgn, direction, spn, record);
            if (record.datatype == 0) {
                typed = false;
                break;
            }
        }
        if (!typed)
            continue;
        // The tab-separated fields are decimal number, hexadecimal number, name and parameter
        // count; 0xFECA starts with "65226" and "0xfeca". on_buttonBox_accepted() parses the
        // second field, so its place and its 0x prefix must stay.
        auto* item = new QStandardItem(QStringLiteral("%1\t0x%2\t%3\t%4")
                                           .arg(pgn)
                                           .arg(pgn, 0, 16)
                                           .arg(group.name)
                                           .arg(spns.size()));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Numbers that need more than 16 bits stand out in blue: 0x10000 does, 0xFFFF does not.
        if (pgn >= 0x10000)
            item->setForeground(QBrush(QColor(25, 25, 250)));
        mModel.appendRow(item);
    }
}

void PGNImportDialog::on_edtFilter_textChanged(QString arg1)
{
    mFilterText = arg1;
    mFilterModel->setFilterText(arg1);
}

void PGNImportDialog::on_edtFilter_textEdited(QString arg1)
{
    on_edtFilter_textChanged(arg1);
}

void PGNImportDialog::on_buttonBox_accepted()
{
    // Reset first, so that each early return below reports that nothing was imported.
    mLastPgn = 0xFFFFFFFF;
    const quint8 direction = rbRx->isChecked() ? ObjectDataBase::DirectionReceive : ObjectDataBase::DirectionTransmit;
    // The view's index belongs to the filter model and must be mapped before mModel can use it.
    // With no current row the index is invalid and item is null.
    const QModelIndex index = mFilterModel->mapToSource(listView->currentIndex());
    QStandardItem* item = mModel.itemFromIndex(index);
    qDebug() << "getPgn" << index << item;
    if (!item || !mDatabase || !mReference)
        return;
    bool ok = false;
    // Base 0 honours the 0x prefix, so "0xfeca" gives 65226.
    const quint64 pgn = item->text().section(QLatin1Char('\t'), 1, 1).toULongLong(&ok, 0);
    if (!ok || pgn >= 0x80000000u)
        return;
    if (mStackPgns.contains(quint32(pgn))) {
        GuiHelper::showMessageBox(this, tr("The PGN has not been imported."),
                                  tr("This PGN is handled directly by the stack or a stack extension."), QString(),
                                  QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The direction is part of the check, so a group present only for receiving can still be
    // imported for transmitting.
    if (mDatabase->existsPGN(currentLine, quint32(pgn), direction)) {
        GuiHelper::showMessageBox(this, tr("This PGN already exists in the project."),
                                  tr("The PGN has not been imported."), QString(), QMessageBox::Ok,
                                  QMessageBox::Warning);
        return;
    }
    if (import(quint32(pgn), direction)) {
        mLastPgn = quint32(pgn);
        mLastDirection = direction;
    }
}

// Searches the reference under receive first, then transmit, whatever direction is wanted; that
// one is only written into the copies. The group is stored before its parameters and again at the
// end to record how many were added: if one of five cannot be read and the rest are added,
// mappingcount is 4. The result is that of the last addPGN().
bool PGNImportDialog::import(quint32 pgn, quint8 direction)
{
    quint8 source = ObjectDataBase::DirectionReceive;
    ObjectDataBase::PGN group;
    if (!mReference->getPGNData(kReferenceLine, pgn, source, group)) {
        source = ObjectDataBase::DirectionTransmit;
        if (!mReference->getPGNData(kReferenceLine, pgn, source, group))
            return false;
    }
    group.number = pgn;
    group.direction = direction;
    mDatabase->addPGN(currentLine, pgn, group);
    quint16 written = 0;
    for (quint32 number : mReference->getSPNs(kReferenceLine, pgn, source)) {
        ObjectDataBase::SPN spn;
        if (!mReference->getSPNData(kReferenceLine, pgn, source, number, spn))
            continue;
        spn.direction = direction;
        // An application variable needs a name: the tables give none.
        if (spn.implementation == 2 && spn.varname.trimmed().isEmpty())
            spn.varname = DBCImporter::makeVariableName(spn.name);
        if (mDatabase->addSPN(currentLine, pgn, direction, number, spn))
            ++written;
    }
    group.mappingcount = written;
    return mDatabase->addPGN(currentLine, pgn, group);
}
