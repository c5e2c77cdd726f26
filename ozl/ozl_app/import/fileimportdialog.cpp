/*
 * Reads an import file into a database of its own and lists the objects found, without writing to
 * the project. on_btnRead_clicked() picks the importer by file kind, bundles it with a new reading
 * database in an ImportRun and starts that; progressHandler() fills the list when the run is done.
 * mReading spans this time and blocks a second Read, while mRun keeps the result until the next
 * Read replaces it. The project database and line serve to mark objects that exist already, so
 * showFor() sets both before the dialog appears. Path and index range are kept in the settings.
 */
#include "import/fileimportdialog.h"

#include "codbimporter.h"
#include "csvimporter.h"
#include "dialogrunner.h"
#include "edsimporter.h"
#include "framework/filedialogs.h"
#include "framework/pageregistry.h"
#include "import/fileimportdialogform.h"
#include "import/importfilekind.h"
#include "import/importmessages.h"
#include "import/importnotesview.h"
#include "import/importrun.h"
#include "objectdatabase.h"
#include "pxapimporter.h"
#include "toolsettings.h"
#include "xddimporter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("General");
const QString kPathKey = QStringLiteral("importpath");
const QString kStartKey = QStringLiteral("importstartindex");
const QString kEndKey = QStringLiteral("importendindex");

void storeSetting(const QString& key, const QString& value)
{
    QSettings settings = ToolSettings::settings();
    settings.beginGroup(kGroup);
    settings.setValue(key, value);
}

// The files of a resource folder as resource paths, by name regardless of case.
QStringList resourceFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    // Names that differ only in case compare equal, and std::sort gives them no fixed order.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (QString& name : names)
        name.prepend(folder);
    return names;
}

// An index text with the C prefixes, cut to 16 bits; 0 for no number.
quint16 rangeIndex(const QString& text)
{
    // Base 0 lets the prefix decide: "0x6000" gives 24576, "010" is octal and gives 8. "0x12345"
    // is cut to 0x2345, and a text such as "abc" or "-1" gives 0.
    return quint16(text.toUInt(nullptr, 0) & 0xFFFF);
}

}  // namespace

FileImportDialog::FileImportDialog(QWidget* parent) : QDialog(parent), ui(new FileImportDialogForm)
{
    ui->setupUi(this);
    {
        QSettings settings = ToolSettings::settings();
        settings.beginGroup(kGroup);
        ui->edtFilePath->setText(settings.value(kPathKey, QStringLiteral(".")).toString());
        ui->edtLow->setText(settings.value(kStartKey, QStringLiteral("0x6000")).toString());
        ui->edtHigh->setText(settings.value(kEndKey, QStringLiteral("0x9FFF")).toString());
    }
    fillBuiltInDatabases();
    // Called here so that the check box and source line match the stored path from the start.
    applyFileKindRule(ui->edtFilePath->text());

    mProgressDialog = new QProgressDialog(this);
    mProgressDialog->setObjectName(QStringLiteral("busyIndicator"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage. It has no cancel
    // button either, so a running Read cannot be stopped from it.
    mProgressDialog->setRange(0, 0);
    mProgressDialog->setLabelText(tr("Reading import file..."));
    mProgressDialog->setCancelButton(nullptr);
    mProgressDialog->setWindowFlags(mProgressDialog->windowFlags() | Qt::FramelessWindowHint);
    mProgressDialog->setWindowModality(Qt::WindowModal);
    // QProgressDialog shows itself after its minimum duration otherwise.
    mProgressDialog->reset();
    mProgressDialog->close();
}

FileImportDialog::~FileImportDialog()
{
    // A Read still running keeps its importer and reading database until
    // its thread has ended.
    if (mRun) {
        // Disconnected first, so that an importer still at work no longer signals a dialog that is
        // being destroyed.
        disconnect(mRun->importer(), nullptr, this, nullptr);
        mRun->dispose();
    }
    delete ui;
}

FileImportDialog* FileImportDialog::showFor(QWidget* window, ObjectDataBase* database, quint8 line, bool expertMode)
{
    FileImportDialog* dialog = nullptr;
    // A dialog that is closing stays a child of the window until its deferred deletion, so it has
    // to be skipped; a new one is made when no other is left.
    for (FileImportDialog* child : window->findChildren<FileImportDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->mClosing)
            dialog = child;
    }
    if (!dialog)
        dialog = new FileImportDialog(window);
    dialog->setLine(line);
    dialog->setDatabase(database);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setExpertMode(expertMode);
    return dialog;
}

bool FileImportDialog::setDatabase(ObjectDataBase* database)
{
    // Null is refused and the former database stays in use.
    if (!database)
        return false;
    mDatabase = database;
    return true;
}

bool FileImportDialog::setLine(quint8 line)
{
    mLine = line;
    return true;
}

QProgressDialog* FileImportDialog::busyIndicator() const
{
    return mProgressDialog;
}

ObjectDataBase* FileImportDialog::readingDatabase() const
{
    // Null before the first Read. The pointer belongs to the run, so callers must not keep it
    // across the next Read.
    return mRun ? mRun->database() : nullptr;
}

BaseDataImporter* FileImportDialog::importer() const
{
    return mRun ? mRun->importer() : nullptr;
}

void FileImportDialog::fillBuiltInDatabases()
{
    ui->cbPXAP->clear();
    // The blank entry takes index 0 and stands for no choice; on_cbPXAP_currentIndexChanged()
    // ignores it, as it does the -1 that clear() produces.
    ui->cbPXAP->addItem(QStringLiteral(" "));
    ui->cbPXAP->addItems(resourceFiles(QStringLiteral(":/codb/")));
    for (const QString& path : resourceFiles(QStringLiteral(":/databases/data/"))) {
        // The exclusions are case-sensitive and test the whole resource path, not only the file
        // name.
        if (path.endsWith(QLatin1String(".pxap")) && !path.contains(QLatin1String("j19"))
            && !path.contains(QLatin1String("nmea")) && !path.contains(QLatin1String("ebq")))
            ui->cbPXAP->addItem(path);
    }
}

void FileImportDialog::applyFileKindRule(const QString& path)
{
    // Switched off first, so that only the project branch has to switch the source line on:
    // "motor.eds" leaves it disabled, "motor.pxap" enables it.
    ui->lblSrcLine->setEnabled(false);
    ui->spSrcLine->setEnabled(false);
    const QString suffix = ImportFileKind::completeSuffix(path);
    QString caption;
    if (suffix == QLatin1String("codb")) {
        caption = tr("Include object copies");
    } else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf")) {
        // The doubled ampersand shows as a single one; one alone would mark a keyboard shortcut.
        caption = tr("Import FileInfo && DeviceInfo");
    } else if (ImportFileKind::isProjectSuffix(suffix)) {
        caption = tr("Ignore implementation types in project file");
        ui->lblSrcLine->setEnabled(true);
        ui->spSrcLine->setEnabled(true);
    }
    ui->chIncludeMultiple->setText(caption);
    // An empty caption doubles as the sign that the file kind has no option, which disables the
    // box.
    ui->chIncludeMultiple->setEnabled(!caption.isEmpty());
}

void FileImportDialog::on_edtFilePath_textChanged(QString arg1)
{
    applyFileKindRule(arg1);
}

void FileImportDialog::on_btnSelectFile_clicked()
{
    const QString path = FileDialogs::getOpenFileName(
        this, tr("Select file"), ui->edtFilePath->text(),
        tr("CODB Files (*.codb);; EDS Files (*.eds);; XDD Files (1311 only) (*.xdd);; DCF Files (*.dcf);; Project "
           "Files (*.pxap  *.pxap.bak *.pxat);;CSV Files (*.csv);; ICSV Files (*.icsv)"));
    ui->edtFilePath->setText(path);
    ui->cbPXAP->addItem(path);
    ui->cbPXAP->setCurrentIndex(0);
    if (!path.isEmpty())
        storeSetting(kPathKey, path);
    applyFileKindRule(path);
}

void FileImportDialog::on_cbPXAP_currentIndexChanged(int index)
{
    if (index <= 0)
        return;
    const QString path = ui->cbPXAP->itemText(index);
    // The choice only goes into the path field, which is the one place Read takes its file from.
    ui->edtFilePath->setText(path);
    if (!path.isEmpty())
        storeSetting(kPathKey, path);
}

void FileImportDialog::fileError(const QString& informativeText)
{
    ImportMessages::fileError(informativeText);
}

void FileImportDialog::setReadControlsEnabled(bool enabled)
{
    ui->btnRead->setEnabled(enabled);
    ui->btnImport->setEnabled(enabled);
}

void FileImportDialog::on_btnRead_clicked()
{
    // Guards the reading state itself; the disabled button alone would not stop a direct call of
    // the slot.
    if (mReading)
        return;
    const QString path = ui->edtFilePath->text();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        fileError(tr("File %1 is not readable.").arg(path));
        return;
    }
    const quint16 first = rangeIndex(ui->edtLow->text());
    const quint16 last = rangeIndex(ui->edtHigh->text());
    // Stored as typed and not as the parsed numbers, so that the fields come back in the user's
    // own notation. This happens before the file kind is known, so an unsupported file keeps the
    // range too.
    storeSetting(kStartKey, ui->edtLow->text());
    storeSetting(kEndKey, ui->edtHigh->text());

    // Belongs to this function until the ImportRun takes it; an exit in between has to delete it.
    BaseDataImporter* importer = nullptr;
    switch (ImportFileKind::readerOf(path)) {
    case ImportFileKind::Reader::Codb: {
        auto* codb = new CODBImporter();
        codb->setIncludeCopies(ui->chIncludeMultiple->isChecked());
        importer = codb;
        break;
    }
    case ImportFileKind::Reader::Project:
        importer = new PXAPImporter();
        // The line to read from inside the project file, unlike mLine, which is the line of the
        // open project.
        importer->mSourceLine = quint8(ui->spSrcLine->value());
        break;
    case ImportFileKind::Reader::Eds:
        importer = new EDSImporter();
        break;
    case ImportFileKind::Reader::Dcf: {
        auto* dcf = new EDSImporter();
        dcf->isDCF = true;
        importer = dcf;
        break;
    }
    case ImportFileKind::Reader::Xdd:
        importer = new XDDImporter();
        break;
    case ImportFileKind::Reader::Csv:
        importer = new CsvImporter();
        ui->cbImplementation->setCurrentIndex(2);
        break;
    case ImportFileKind::Reader::None:
        fileError(tr("Format of  %1 is not supported.").arg(path));
        return;
    }

    // Every Read fills a reading database of its own; the previous one goes
    // with its run once that run's thread has ended.
    auto* reading = new ObjectDataBase();
    // Tested before the old run is touched: on failure the previous result and its list stay as
    // they were. The reason is copied first because it comes from the database about to be
    // deleted.
    if (!reading->createNewDataBase() || !reading->addNode(kReadLine, ObjectDataBase::NODE_DATA_T())) {
        const QString reason = reading->getLastError();
        delete importer;
        delete reading;
        fileError(tr("The file %1 cannot be read: no reading database (%2).").arg(path, reason));
        return;
    }
    if (mRun) {
        // Cuts the old importer off from the dialog before its run is given up, so that nothing it
        // still emits is taken for the new Read.
        disconnect(mRun->importer(), nullptr, this, nullptr);
        mRun->dispose();
    }
    mRun = new ImportRun(importer, reading, this);
    mReadPath = path;
    mReadKind = ImportFileKind::completeSuffix(path);
    // The range of this Read is kept apart from the fields, which the user may edit while the file
    // is read; progressHandler() lists by these values.
    mReadFirst = first;
    mReadLast = last;

    // The importer needs its line, database, range and file before start(). Its target is the
    // reading database, so a Read leaves the project as it is.
    importer->setCurrentLine(kReadLine);
    importer->setDatabase(reading);
    importer->setIndexRange(first, last);
    importer->setFile(path);

    ui->lbObjects->clear();
    ui->lblObjCount->clear();
    ui->importNotes->clear();
    setReadControlsEnabled(false);
    // Has to be set before start(), since progressHandler() drops a final report that arrives
    // while it is false.
    mReading = true;
    connect(importer, &BaseDataImporter::progress, this, &FileImportDialog::progressHandler);
    connect(importer, qOverload<QString>(&BaseDataImporter::importError), this,
            &FileImportDialog::importErrorString);
    // A failed start takes back the reading state, or the buttons would stay disabled. The run
    // itself remains until the next Read disposes of it.
    if (!mRun->start()) {
        mReading = false;
        setReadControlsEnabled(true);
        fileError(tr("The file %1 cannot be read: the import did not start.").arg(path));
        return;
    }
    // The indicator waits half a second, so that a short Read ends without a window flashing up.
    QTimer::singleShot(500, this, &FileImportDialog::checkProgressNeeded);
}

void FileImportDialog::checkProgressNeeded()
{
    if (mReading && mProgressDialog)
        mProgressDialog->show();
}

void FileImportDialog::progressHandler(quint8 progress)
{
    // Only the end of the latest Read counts.
    if (progress != 100 || !mReading || !mRun || !mRun->isDone())
        return;
    mReading = false;
    if (mProgressDialog)
        mProgressDialog->close();
    setReadControlsEnabled(true);

    ObjectDataBase* reading = mRun->database();
    int red = 0;
    const QList<quint16> indices =
        mReadFirst <= mReadLast ? reading->getIndices(kReadLine, mReadFirst, mReadLast) : QList<quint16>();
    for (const quint16 index : indices) {
        // Index 0x1A appears as "0x001a - name". The name is filled in last, so a percent sign in
        // it is not taken for a placeholder.
        auto* item = new QListWidgetItem(
            QStringLiteral("0x%1 - %2").arg(index, 4, 16, QLatin1Char('0')).arg(reading->getIndexName(kReadLine, index)),
            ui->lbObjects);
        // The number is kept beside the text, so that the index need not be parsed back from it.
        item->setData(Qt::UserRole, index);
        // Compared with the project line set at this moment; without a project database no object
        // is marked.
        if (mDatabase && mDatabase->existsIndex(mLine, index)) {
            item->setForeground(QColor(255, 25, 25));
            ++red;
        }
    }
    if (red > 0)
        ui->lblObjCount->setText(tr("%1 objects read. (%2 red objects already exist in project. Import overwrites them.)")
                                     .arg(indices.size())
                                     .arg(red));
    else
        ui->lblObjCount->setText(tr("%1 objects read.").arg(indices.size()));
    ui->importNotes->setNotes(mRun->importer()->importLog());
}

void FileImportDialog::importErrorString(QString errorString)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Import error"), errorString, QMessageBox::Ok, this);
    DialogRunner::exec(&box);
}

void FileImportDialog::setExpertMode(bool expertModeActive)
{
    // In this edition the range is fixed outside expert mode: leaving it overwrites what the user
    // typed with 0x2000 to 0x5FFF, and entering it again does not bring the old values back. Other
    // editions leave the range open whatever the mode.
    if (Editions::current() == Edition::EnergyBus) {
        mExpertMode = expertModeActive;
        ui->edtLow->setEnabled(expertModeActive);
        ui->edtHigh->setEnabled(expertModeActive);
        if (!expertModeActive) {
            ui->edtLow->setText(QStringLiteral("0x2000"));
            ui->edtHigh->setText(QStringLiteral("0x5FFF"));
        }
        return;
    }
    ui->edtLow->setEnabled(true);
    ui->edtHigh->setEnabled(true);
}

void FileImportDialog::closeDialog()
{
    if (mClosing)
        return;
    // Set before the deferred deletion, so that showFor() no longer picks this dialog and a second
    // close request does nothing.
    mClosing = true;
    hide();
    // Deferred, because the call comes from the dialog's own slot or event handler, which still
    // has to return.
    deleteLater();
}

void FileImportDialog::on_btnCancel_clicked()
{
    closeDialog();
}

void FileImportDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The window's close button ends here like Cancel, so that both ways delete the dialog and not
    // merely hide it.
    closeDialog();
}
