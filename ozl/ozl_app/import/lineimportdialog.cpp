/*
 * Drives a two-step import: a file is read into a private staging database, and the rows the user
 * selects are copied from there into the project's line. Read creates an ImportRun, configures its
 * importer and starts it; progressHandler then turns the staged rows into list items that carry
 * their number, and Import reads those numbers back. The list, the notes and the run belong to the
 * same read, so dropRead clears them together before another read begins. Four small helpers
 * choose between PGN and CAN identifier calls, which lets the rest work on plain numbers.
 */
#include "import/lineimportdialog.h"

#include "basedataimporter.h"
#include "dialogrunner.h"
#include "framework/filedialogs.h"
#include "import/importmessages.h"
#include "import/importnotesview.h"
#include "import/importrun.h"
#include "import/projectvariablenames.h"
#include "objectdatabase.h"
#include "settingkeys.h"
#include "toolsettings.h"

#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <optional>

namespace {

// The implementation code copied rows get, by the index of cbImplementation:
// managed variables, application variables, each its own.
constexpr quint8 kLineImportImplementation[] = {0, 2, 255};

// The key of a tool setting in the group "General".
QString lineImportKey(const QString& key)
{
    // QSettings takes the part before the slash as the group, so a settingsKey of "x" is found as
    // "General/x" without a beginGroup() and endGroup() pair.
    return QStringLiteral("General/") + key;
}

}  // namespace

// The kind is copied into mKind, so the subclass may pass a temporary.
LineImportDialog::LineImportDialog(const Kind& kind, QWidget* parent)
    : QDialog(parent), ui(new LineImportDialogForm), mKind(kind)
{
    ui->setupUi(this, kind.form);
    // Without a stored path the field starts as ".", the current directory. Read refuses that
    // value, because it is not a file.
    ui->edtFilePath->setText(ToolSettings::settings().value(lineImportKey(kind.settingsKey), QStringLiteral(".")).toString());

    mBusyIndicator = new QProgressDialog(this);
    mBusyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    auto* bar = new QProgressBar(mBusyIndicator);
    bar->setFormat(tr("Parsing data... "));
    bar->setAlignment(Qt::AlignCenter);
    // The progress dialog takes ownership of the bar.
    mBusyIndicator->setBar(bar);
    mBusyIndicator->setCancelButton(nullptr);
    mBusyIndicator->setWindowFlags(mBusyIndicator->windowFlags() | Qt::FramelessWindowHint);
    mBusyIndicator->setWindowModality(Qt::WindowModal);
    mBusyIndicator->setAttribute(Qt::WA_NoSystemBackground);
    mBusyIndicator->setAttribute(Qt::WA_TranslucentBackground);
    mBusyIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = mBusyIndicator->font();
    font.setWeight(QFont::Bold);
    mBusyIndicator->setFont(font);
    // A range from 0 to 0 makes the bar run endlessly. No percentage has to be fed to it, and
    // progressHandler reacts only to 100.
    mBusyIndicator->setRange(0, 0);
    mBusyIndicator->setValue(0);
    mBusyIndicator->adjustSize();
    // QProgressDialog shows itself after its minimum duration otherwise.
    mBusyIndicator->reset();
    mBusyIndicator->close();
}

LineImportDialog::~LineImportDialog()
{
    // This has to come before the delete, because it clears widgets through ui. It also takes the
    // run away from this parent; left as a child, the run would be deleted with the dialog and
    // block until its job had ended.
    dropRead();
    // Frees only the structure of pointers. The widgets are children of the dialog and go with it.
    delete ui;
}

bool LineImportDialog::setDatabase(ObjectDataBase* database)
{
    if (!database)
        return false;
    // The QPointer turns null when the project database is destroyed, which is why the later steps
    // test it again.
    mDatabase = database;
    return true;
}

bool LineImportDialog::setLine(quint8 line)
{
    // The line is used when a read ends, for the red marks, and again when rows are copied.
    mLine = line;
    return true;
}

QProgressDialog* LineImportDialog::busyIndicator() const
{
    return mBusyIndicator;
}

ObjectDataBase* LineImportDialog::stagingDatabase() const
{
    return mRun ? mRun->database() : nullptr;
}

BaseDataImporter* LineImportDialog::importer() const
{
    return mRun ? mRun->importer() : nullptr;
}

void LineImportDialog::showBusyIndicator()
{
    // Closed again by progressHandler at the end of a read, or by on_btnRead_clicked when the
    // staging database or the start fails.
    if (mBusyIndicator)
        mBusyIndicator->show();
}

QList<quint32> LineImportDialog::rows(ObjectDataBase& database, quint8 line, quint8 direction) const
{
    return mKind.rows == Kind::Rows::Pgns ? database.getPGNs(line, direction, false)
                                          : database.getCANIDs(line, direction);
}

QString LineImportDialog::rowName(ObjectDataBase& database, quint8 line, quint32 number, quint8 direction) const
{
    return mKind.rows == Kind::Rows::Pgns ? database.getPGNName(line, number, direction)
                                          : database.getCANIDName(line, number, direction);
}

bool LineImportDialog::holdsRow(ObjectDataBase& database, quint8 line, quint32 number, quint8 direction) const
{
    return mKind.rows == Kind::Rows::Pgns ? database.existsPGN(line, number, direction)
                                          : database.existsCANID(line, number, direction);
}

bool LineImportDialog::copyRow(ObjectDataBase& project, ObjectDataBase* staging, quint32 number,
                               quint8 fromDirection, quint8 toDirection, quint8 implementation) const
{
    if (mKind.rows == Kind::Rows::Pgns)
        return project.copyPGN(staging, kStagingLine, mLine, number, fromDirection, toDirection, implementation);
    // The source is the staging line and the target is mLine. The number stays the same, while the
    // direction may change on the way.
    return project.copyCANID(staging, kStagingLine, mLine, number, fromDirection, toDirection, implementation);
}

void LineImportDialog::messageBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
    DialogRunner::exec(&box);
}

void LineImportDialog::dropRead()
{
    // The listed numbers mean something only together with the staging database they came from, so
    // they must not outlast it.
    ui->lbObjects->clear();
    ui->lblObjCount->clear();
    ui->importNotes->clear();
    if (mRun) {
        // A read still running keeps its importer and staging database
        // until its thread has ended.
        disconnect(mRun->importer(), nullptr, this, nullptr);
        // The signals are cut off first, so that a late progress or error of the old importer is
        // not taken for one of the next read.
        mRun->dispose();
    }
    // The run may live on until its thread ends, and the QPointer would point to it until then, so
    // it is cleared by hand.
    mRun = nullptr;
    // A read dropped midway can no longer report its end here. If the flag stayed set,
    // on_btnRead_clicked would refuse every further read.
    mReading = false;
}

void LineImportDialog::on_btnSelectFile_clicked()
{
    const QString path =
        FileDialogs::getOpenFileName(this, tr("Select file"), ui->edtFilePath->text(), mKind.fileFilter);
    ui->edtFilePath->setText(path);
    if (path.isEmpty())
        return;
    ToolSettings::settings().setValue(lineImportKey(mKind.settingsKey), path);
    // Only a project file has lines and directions to choose from.
    const bool project = QFileInfo(path).completeSuffix() == QLatin1String("pxap");
    ui->spSrcLine->setEnabled(project);
    if (!project)
        ui->cbTypes->setCurrentIndex(0);
    // Locked at index 0, the box makes on_btnRead_clicked use the transmit direction for any other
    // format.
    ui->cbTypes->setEnabled(project);
}

void LineImportDialog::on_btnRead_clicked()
{
    // The button is disabled during a read, but the slot is public and can be called directly.
    if (mReading)
        return;
    const QString path = ui->edtFilePath->text();
    const QFileInfo info(path);
    // An empty path, a directory and a missing file all fail isFile(). The earlier read stays
    // listed in that case, since dropRead has not run yet.
    if (!info.isFile() || !info.isReadable()) {
        ImportMessages::fileError(tr("File %1 is not readable.").arg(path));
        return;
    }
    // C notation: "0x" hexadecimal, a leading "0" octal; 0 for no number.
    const quint32 low = ui->edtLow ? ui->edtLow->text().toUInt(nullptr, 0) : 0;
    // Both fields are null for a kind without a range. The preset "0x03FFFF" becomes 262143.
    const quint32 high = ui->edtHigh ? ui->edtHigh->text().toUInt(nullptr, 0) : 0;
    // Index 1 means receive; anything else, even -1 for no choice, counts as transmit.
    const quint8 direction = ui->cbTypes->currentIndex() == 1 ? kReceive : kTransmit;

    // What an earlier read listed is not kept beside a file that is refused.
    dropRead();
    BaseDataImporter* importer = createImporter(path);
    if (!importer) {
        ImportMessages::fileError(tr("Format of  %1 is not supported.").arg(path));
        return;
    }
    // Nothing owns the importer and the staging database until ImportRun takes them, so the
    // failure branch deletes both itself.
    auto* staging = new ObjectDataBase();
    if (!staging->createNewDataBase() || !staging->addNode(kStagingLine, ObjectDataBase::NODE_DATA_T())) {
        // The reason has to be fetched before the staging database that holds it is deleted.
        const QString reason = staging->getLastError();
        delete importer;
        delete staging;
        mBusyIndicator->close();
        ImportMessages::fileError(tr("The file %1 cannot be read: no staging database (%2).").arg(path, reason));
        return;
    }
    // A frame of the project's lines holds 64 bytes with CAN FD.
    if (mDatabase)
        staging->setGeneralSetting(QLatin1String(SettingKeys::canFdSupported),
                                   mDatabase->getGeneralSetting(QLatin1String(SettingKeys::canFdSupported)));
    // Remembered for progressHandler, because the combo box can still be changed while the read
    // runs.
    mReadDirection = direction;
    mRun = new ImportRun(importer, staging, this);
    // Everything the importer needs is set before start(), since it works in its own thread from
    // then on.
    importer->setCurrentLine(kStagingLine);
    importer->mDirection = direction;
    importer->setDatabase(staging);
    if (mKind.form.hasRange)
        importer->setIndexRange(low, high);
    importer->setFile(path);

    ui->btnRead->setEnabled(false);
    // The flag and the connections are in place before start(), so that the end of a very quick
    // read is not missed.
    mReading = true;
    connect(importer, &BaseDataImporter::progress, this, &LineImportDialog::progressHandler);
    connect(importer, qOverload<QString>(&BaseDataImporter::importError), this,
            &LineImportDialog::importErrorHandler);
    // A run that did not start reports no end, so what progressHandler would have reset is reset
    // here.
    if (!mRun->start()) {
        dropRead();
        ui->btnRead->setEnabled(true);
        mBusyIndicator->close();
        ImportMessages::fileError(tr("The file %1 cannot be read: the import did not start.").arg(path));
    }
}

// Fills the list once the read is over. The isDone() test keeps the staging database from being
// read while the importer's thread may still be writing into it.
void LineImportDialog::progressHandler(quint8 progress)
{
    // Only the end of the latest read counts.
    if (progress != 100 || !mReading || !mRun || !mRun->isDone())
        return;
    mReading = false;
    ui->btnRead->setEnabled(true);
    ui->lbObjects->clear();
    mBusyIndicator->close();

    ObjectDataBase& staging = *mRun->database();
    const QList<quint32> numbers = rows(staging, kStagingLine, mReadDirection);
    int red = 0;
    for (const quint32 number : numbers) {
        // Four hexadecimal digits are the minimum: 239 shows as "0x00ef" and 131071 as "0x1ffff".
        // The name is filled in last, so a percent sign in it is not taken for a place marker.
        // Passing the list as parent appends the item.
        auto* item = new QListWidgetItem(QStringLiteral("0x%1 - %2")
                                             .arg(number, 4, 16, QLatin1Char('0'))
                                             .arg(rowName(staging, kStagingLine, number, mReadDirection)),
                                         ui->lbObjects);
        item->setData(Qt::UserRole, number);
        // The mark only informs: on_btnImport_clicked copies red rows like the others.
        if (mDatabase && holdsRow(*mDatabase, mLine, number, mReadDirection)) {
            item->setForeground(QColor(255, 25, 25));
            ++red;
        }
    }
    // Only the text for red rows has a second place marker; 12 rows with 3 red ones put 12 into
    // "%1" and 3 into "%2".
    ui->lblObjCount->setText(red > 0 ? mKind.readCountWithRed.arg(numbers.size()).arg(red)
                                     : mKind.readCount.arg(numbers.size()));
    ui->importNotes->setNotes(mRun->importer()->importLog());
}

void LineImportDialog::importErrorHandler(QString errorString)
{
    qDebug() << Q_FUNC_INFO << errorString;
    messageBox(QMessageBox::Warning, errorString);
}

// The activated signal comes from a choice by the user and not from setCurrentIndex(), so the
// reset in on_btnSelectFile_clicked leaves the radio buttons alone.
void LineImportDialog::on_cbTypes_activated(int index)
{
    // The import direction follows the read direction the user picks.
    ui->rbTransmit->setChecked(index == 0);
    ui->rbReceive->setChecked(index == 1);
}

void LineImportDialog::on_leFilter_textChanged(QString arg1)
{
    // Hidden rows keep their selection.
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem* item = ui->lbObjects->item(row);
        // The match covers the whole item text, so "00ef" finds a row by its number and part of a
        // name finds it too. An empty filter shows all rows again.
        item->setHidden(!arg1.isEmpty() && !item->text().contains(arg1, Qt::CaseInsensitive));
    }
}

void LineImportDialog::on_btnImport_clicked()
{
    if (!ui->rbTransmit->isChecked() && !ui->rbReceive->isChecked()) {
        messageBox(QMessageBox::Information, mKind.noDirection);
        return;
    }
    if (!mDatabase) {
        messageBox(QMessageBox::Warning, tr("No project is open to import into."));
        return;
    }
    const quint8 direction = ui->rbTransmit->isChecked() ? kTransmit : kReceive;
    ui->btnImport->setEnabled(false);

    QList<quint32> selected;
    for (const QListWidgetItem* item : ui->lbObjects->selectedItems())
        selected << item->data(Qt::UserRole).toUInt();
    // Clamping turns -1, no choice, into 0 and keeps the index inside the table: 0 gives 0, 1
    // gives 2 and 2 gives 255.
    const int choice = qBound(0, ui->cbImplementation->currentIndex(), 2);
    const quint8 implementation = kLineImportImplementation[choice];

    // While a read is still running there is nothing to copy from, and the count ends as 0.
    ObjectDataBase* staging = (mRun && mRun->isDone()) ? mRun->database() : nullptr;
    int copied = 0;
    if (staging) {
        // Both staged directions are tried, whatever direction was read, and both are copied into
        // the chosen one. A number counts once even when both copies succeed.
        for (const quint32 number : qAsConst(selected)) {
            // A row staged in both directions ends as its transmit version.
            const bool fromReceive = copyRow(*mDatabase, staging, number, kReceive, direction, implementation);
            const bool fromTransmit = copyRow(*mDatabase, staging, number, kTransmit, direction, implementation);
            if (fromReceive || fromTransmit)
                ++copied;
        }
    }
    // An application variable the file gave no name would be refused by
    // the check.
    if (copied > 0 && implementation == 2 && mKind.rows == Kind::Rows::Pgns) {
        const QStringList named = nameApplicationVariables(selected, direction);
        if (!named.isEmpty())
            ui->importNotes->setNotes(ui->importNotes->notes() + named);
    }
    // The staging database and the list are kept, so the same rows can be imported again, for
    // instance in the other direction.
    ui->btnImport->setEnabled(true);
    ui->lblObjCount->setText(mKind.importedCount.arg(copied));
}

QStringList LineImportDialog::nameApplicationVariables(const QList<quint32>& groups, quint8 direction)
{
    // Built from the project only when the first nameless variable turns up, then shared by all
    // further claims of this import.
    std::optional<ProjectVariableNames> names;
    QStringList notes;
    for (const quint32 pgn : groups) {
        for (const quint32 number : mDatabase->getSPNs(mLine, pgn, direction)) {
            ObjectDataBase::SPN spn;
            // Skips an SPN that cannot be read, that is not an application variable (2) or that
            // has a name already. A name made only of blanks counts as missing.
            if (!mDatabase->getSPNData(mLine, pgn, direction, number, spn) || spn.implementation != 2
                || !spn.varname.trimmed().isEmpty())
                continue;
            if (!names)
                names.emplace(*mDatabase);
            spn.varname = names->claim(spn.name);
            // Written back under its own number; the note is added only when the project accepted
            // the change.
            if (mDatabase->addSPN(mLine, pgn, direction, number, spn))
                notes << tr("SPN %1 (%2) of PGN %3 has no variable name in the file; it is named %4.")
                             .arg(number)
                             .arg(spn.name)
                             .arg(pgn)
                             .arg(spn.varname);
        }
    }
    return notes;
}

void LineImportDialog::closeDialog()
{
    if (mClosing)
        return;
    // The object lives on until the event loop carries out deleteLater(), which is needed because
    // this runs inside a slot of the dialog's own button. Until then the flag makes showFor() pass
    // over this dialog and turns a second call into a no-op.
    mClosing = true;
    hide();
    deleteLater();
}

void LineImportDialog::on_btnCancel_clicked()
{
    closeDialog();
}
