/*
 * Reads a slave's EDS or DCF file into a reference database and continues from there with the
 * project's line. Process checks the input, empties the node of the chosen ID and starts an
 * importer in an ImportRun. Once that has ended, progressHandler lists the slave's PDOs and calls
 * mirrorObjects and, if that succeeds, mirrorPdos. mCreatedIndices holds what Revert has to
 * remove, and mImporting guards the time between start and end. Results and errors go to the text
 * output of the dialog.
 */
#include "import/mastermirrordialog.h"

#include "edsimporter.h"
#include "framework/filedialogs.h"
#include "import/importrun.h"
#include "import/mastermirrordialogform.h"
#include "objectdatabase.h"
#include "toolsettings.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace {

// The keys of this dialog's group.
QString key(const char* name)
{
    // For example, key("nodeid") gives "MasterMirrorDialog/nodeid".
    return QStringLiteral("MasterMirrorDialog/") + QLatin1String(name);
}

}  // namespace

MasterMirrorDialog::MasterMirrorDialog(QWidget* parent) : QDialog(parent), ui(new MasterMirrorDialogForm)
{
    ui->setupUi(this);
    const QSettings settings = ToolSettings::settings();
    // With nothing stored yet, the dialog starts with an empty path, node-ID 1 and index 0x2000.
    ui->edtFilePath->setText(settings.value(key("filepath")).toString());
    ui->spNodeId->setValue(settings.value(key("nodeid"), 1).toInt());
    ui->edtStartIndex->setText(settings.value(key("startindex"), QStringLiteral("0x2000")).toString());
}

MasterMirrorDialog::~MasterMirrorDialog()
{
    // An import still running finishes in the reference database.
    if (mRun) {
        // The signals are cut first, so that none reaches a dialog being destroyed. dispose() then
        // takes the run away from its parent; as a child it would be deleted with the dialog and
        // block until the job had ended.
        disconnect(mRun->importer(), nullptr, this, nullptr);
        mRun->dispose();
    }
    delete ui;
}

bool MasterMirrorDialog::setDatabase(ObjectDataBase* database)
{
    // A null database is refused and the one set before stays in use.
    if (!database)
        return false;
    mDatabase = database;
    return true;
}

bool MasterMirrorDialog::setReferenceDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    mReferenceDatabase = database;
    return true;
}

bool MasterMirrorDialog::setLine(quint8 line)
{
    mLine = line;
    return true;
}

void MasterMirrorDialog::log(const QString& text)
{
    ui->txtOutput->appendPlainText(text);
}

void MasterMirrorDialog::on_btnSelectFile_clicked()
{
    const QString path = FileDialogs::getOpenFileName(this, tr("Select slave device file"), ui->edtFilePath->text(),
                                                      tr("EDS/DCF Files (*.eds *.dcf)"));
    // A cancelled choice leaves the field and the stored path as they were.
    if (path.isEmpty())
        return;
    ui->edtFilePath->setText(path);
    ToolSettings::settings().setValue(key("filepath"), path);
}

void MasterMirrorDialog::on_btnProcess_clicked()
{
    if (mImporting)
        return;
    if (!mReferenceDatabase) {
        log(tr("Error: no database set."));
        return;
    }
    const QString path = ui->edtFilePath->text();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        log(tr("Error: file '%1' is not readable.").arg(path));
        return;
    }
    // Only the part after the last dot counts, in any case: "drive.v2.EDS" gives "eds".
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("eds") && suffix != QLatin1String("dcf")) {
        log(tr("Error: unsupported format. Only EDS and DCF files are supported."));
        return;
    }
    mNodeId = quint8(ui->spNodeId->value());
    {
        // The inner block ends the life of the settings object before the import starts; its
        // destructor writes out pending changes.
        QSettings settings = ToolSettings::settings();
        settings.setValue(key("filepath"), path);
        settings.setValue(key("nodeid"), int(mNodeId));
        settings.setValue(key("startindex"), ui->edtStartIndex->text());
    }
    // Deleting and adding the node leaves it empty, so objects of a slave read earlier under this
    // ID do not mix with the new ones. Nodes with other IDs stay.
    mReferenceDatabase->deleteNode(mNodeId);
    mReferenceDatabase->addNode(mNodeId, ObjectDataBase::NODE_DATA_T());

    auto* importer = new EDSImporter();
    importer->isDCF = suffix == QLatin1String("dcf");
    // The reference database uses the node-ID as its line number, which is why later lookups pass
    // the node-ID there.
    importer->setCurrentLine(mNodeId);
    importer->setDatabase(mReferenceDatabase);
    importer->setFile(path);
    if (mRun) {
        disconnect(mRun->importer(), nullptr, this, nullptr);
        mRun->dispose();
    }
    // The run gets no database to own: the reference database was handed in from outside and is
    // still read after the import.
    mRun = new ImportRun(importer, nullptr, this);
    connect(importer, &BaseDataImporter::progress, this, &MasterMirrorDialog::progressHandler);
    connect(importer, qOverload<QString>(&BaseDataImporter::importError), this,
            &MasterMirrorDialog::importErrorHandler);
    ui->btnProcess->setEnabled(false);
    ui->btnRevert->setEnabled(false);
    log(tr("Reading '%1' for node-ID %2 ...").arg(info.fileName()).arg(mNodeId));
    // Set before start(), because progressHandler ignores an end that arrives while the flag is
    // down.
    mImporting = true;
    if (!mRun->start()) {
        mImporting = false;
        ui->btnProcess->setEnabled(true);
        log(tr("Error: the import of '%1' did not start.").arg(info.fileName()));
    }
}

void MasterMirrorDialog::progressHandler(quint8 progress)
{
    if (progress != 100 || !mImporting || !mRun || !mRun->isDone())
        return;
    mImporting = false;
    if (!mReferenceDatabase) {
        log(tr("Error: no database set."));
        ui->btnProcess->setEnabled(true);
        return;
    }
    // The node-ID the slave was read for, whatever the spin box says now.
    const quint8 nodeId = mNodeId;
    // Counting starts at 0x1000 because CANopen keeps the indices below it for data types.
    log(tr("Done. %1 objects read.").arg(mReferenceDatabase->getIndices(nodeId, 0x1000, 0xFFFF).size()));
    printSlavePdos(nodeId);
    // The PDOs are handled only after mirrorObjects has reported success.
    if (mirrorObjects(nodeId))
        mirrorPdos(nodeId);
    ui->btnRevert->setEnabled(!mCreatedIndices.isEmpty());
}

void MasterMirrorDialog::importErrorHandler(QString errorString)
{
    log(tr("Error: %1").arg(errorString));
    ui->btnProcess->setEnabled(true);
}

void MasterMirrorDialog::printSlavePdos(quint8 nodeId)
{
    ObjectDataBase* slave = mReferenceDatabase;
    const auto report = [&](quint16 first, const QString& header) {
        // Covers the 512 mapping objects of one direction, for instance 0x1A00 to 0x1BFF.
        for (const quint16 mapping : slave->getIndices(nodeId, first, quint16(first + 0x1FF))) {
            QString cob;
            ObjectDataBase::SUBINDEX_DATA_T comm;
            // The communication object lies 0x200 below its mapping, so 0x1A00 belongs to 0x1800,
            // and its sub-index 1 holds the COB-ID. If it is missing, the COB-ID is printed empty.
            if (slave->existsSubIndex(nodeId, quint16(mapping - 0x200), 1)
                && slave->getSubIndexData(nodeId, quint16(mapping - 0x200), 1, comm))
                cob = comm.defaultvalue;
            // PDO numbers start at 1: mapping 0x1A02 is TPDO 3.
            log(header.arg(mapping - first + 1).arg(hex4(mapping), cob));
            for (const quint8 sub : slave->getSubIndices(nodeId, mapping, 1)) {
                ObjectDataBase::SUBINDEX_DATA_T entry;
                if (!slave->getSubIndexData(nodeId, mapping, sub, entry))
                    continue;
                bool ok = false;
                // Base 0 accepts "0x" notation as well as decimal. Text that is no number and the
                // value 0, an unused entry, are passed over.
                const quint32 value = entry.defaultvalue.trimmed().toUInt(&ok, 0);
                if (!ok || value == 0)
                    continue;
                // A mapping entry packs index, sub-index and bit length: 0x60410010 is object
                // 0x6041, sub-index 0, 16 bits.
                const quint16 object = quint16(value >> 16);
                const quint8 objectSub = quint8((value >> 8) & 0xFF);
                log(tr("  0x%1 sub%2 - %3 (%4 bit)")
                        .arg(hex4(object))
                        .arg(objectSub)
                        .arg(slave->getSubIndexName(nodeId, object, objectSub, true))
                        .arg(value & 0xFF));
            }
        }
    };
    // Directions are seen from the slave, so its TPDOs carry data to the master and its RPDOs take
    // data from it.
    report(0x1A00, tr("TPDO %1 (mapping 0x%2, COB-ID %3) [slave->master]:"));
    report(0x1600, tr("RPDO %1 (mapping 0x%2, COB-ID %3) [master->slave]:"));
}

void MasterMirrorDialog::on_btnRevert_clicked()
{
    if (mCreatedIndices.isEmpty()) {
        log(tr("Nothing to revert."));
        return;
    }
    // An object the project refuses to remove stays listed for another Revert.
    QList<quint16> kept;
    for (const quint16 index : qAsConst(mCreatedIndices)) {
        // An index that is already gone counts as removed even though deleteIndex() fails for it.
        // Without a project every index stays listed.
        if (!mDatabase || (!mDatabase->deleteIndex(mLine, index, false) && mDatabase->existsIndex(mLine, index)))
            kept << index;
    }
    // With 10 created objects and 2 refused, this reports 8.
    log(tr("Reverted: %1 object(s) removed from master OD.").arg(mCreatedIndices.size() - kept.size()));
    mCreatedIndices = kept;
    if (!kept.isEmpty()) {
        log(tr("Error: the project refused to remove %1 object(s); Revert tries again.").arg(kept.size()));
        return;
    }
    // Reached only when nothing is left to remove. After a partial Revert the map and the buttons
    // stay as they are, so that the user can try again.
    mIndexMap.clear();
    ui->btnRevert->setEnabled(false);
    ui->btnProcess->setEnabled(true);
}

void MasterMirrorDialog::on_btnClose_clicked()
{
    close();
}
