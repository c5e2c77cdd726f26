/*
 * Runs FileImportDialog through its widgets: a path, an index range and import options go into the
 * fields, a click on Read fills a reading database in the background, and a click on Import copies
 * the selected rows into a project line. The tests then compare the list, the result label, the
 * stored settings and the project database with what the file holds. Most work on the dialog that
 * init() makes for each test; some open it from the main window instead. Import needs a finished
 * Read, so the tests wait for isReading() to turn false first. The last ones also generate C code
 * from the imported objects and compile it.
 */
#include "basedataimporter.h"
#include "ccompiler.h"
#include "codbimporter.h"
#include "edsimporter.h"
#include "framework/filedialogs.h"
#include "generationrun.h"
#include "guitestsupport.h"
#include "import/fileimportdialog.h"
#include "import/fileimportdialogform.h"
#include "import/importnotesview.h"
#include "importfixture.h"
#include "objdictfixture.h"
#include "objectdatabase.h"
#include "projectoptions.h"
#include "projectbuilder.h"
#include "pxapimporter.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testfixtures.h"
#include "toolsettings.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace importfixture;

namespace {

// Milliseconds. The wait ends as soon as the Read does, so the value only limits how long a
// hanging Read holds up the run.
constexpr int kReadTimeout = 30000;

// The tool settings of the dialog, group "General".
struct GeneralSettings
{
    // The group stays open as long as this object lives. In generalSettings()->setValue(...) the
    // temporary lasts to the end of the statement, so the key lands in "General" and the QSettings
    // object is gone before the next statement.
    QSettings settings = ToolSettings::settings();
    GeneralSettings() { settings.beginGroup(QStringLiteral("General")); }
    // Lets the callers write generalSettings()->value("importpath") with the key relative to the
    // group.
    QSettings* operator->() { return &settings; }
};
GeneralSettings generalSettings()
{
    // Builds the result in place. QSettings can be neither copied nor moved, so returning a named
    // local would not compile.
    return {};
}

// The texts in row order, so a comparison with a QStringList also checks how the list is sorted.
QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Finds the row by the index its text starts with; a null pointer means that the object is not
// listed.
QListWidgetItem* itemOf(const QListWidget* list, quint16 index)
{
    for (int row = 0; row < list->count(); ++row) {
        // Four lower-case hexadecimal digits and a blank: 0x1A00 is searched as "0x1a00 ". The
        // blank ends the number, so only the whole index matches. Upper-case digits in the list
        // would not be found.
        if (list->item(row)->text().startsWith(QStringLiteral("0x%1 ").arg(index, 4, 16, QLatin1Char('0'))))
            return list->item(row);
    }
    return nullptr;
}

// The files with data types the stack cannot store (catalogues of every type).
// The files whose objects the object dictionary can describe: sample.eds
// has an object of a data type CiA 301 does not know.
// What the object dictionary generator says about the project an EDS
// imports into; empty when it stores the file whole.
QString generatorRefusal(const QString& path)
{
    // An unknown data type: the generator names it.
    if (QFileInfo(path).fileName() == QLatin1String("sample.eds"))
        return QStringLiteral("the object dictionary cannot describe it");
    // The golden files carry the default "abc" verbatim for an UNSIGNED16.
    if (QFileInfo(path).fileName() == QLatin1String("golden.eds"))
        return QStringLiteral("Object 0x2000 sub-index 2 of line 0 has the default value \"abc\", "
                              "which is no number of the data type UNSIGNED16 (0 to 65535).");
    // Empty tells everyFixtureEdsImports to demand a dictionary that generates and compiles.
    return QString();
}

ObjectDataBase::SUBINDEX_DATA_T subOf(ObjectDataBase& db, quint16 index, quint8 sub)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    db.getSubIndexData(0, index, sub, data);
    return data;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven tests
// around each row, so no row sees the project, dialog or settings of the one before. A slot named
// with _data only supplies the rows of the slot of the same name.
class TestFileImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void init()
    {
        // An empty key removes the whole open group. This has to come before the dialog is made,
        // since its constructor reads the path and the range from there.
        generalSettings()->remove(QString());
        mProject = std::make_unique<ObjectDataBase>();
        // A failing check leaves init() at once, before there is a dialog.
        QVERIFY(buildProject(*mProject));
        mDialog = std::make_unique<FileImportDialog>();
        // The dialog gets a plain pointer; the project stays owned by the fixture and has to
        // outlive the dialog.
        mDialog->setDatabase(mProject.get());
        mDialog->setLine(0);
        mUi = mDialog->form();
    }
    void cleanup()
    {
        // The dialog goes first, because the next init() replaces the project it points to.
        mDialog.reset();
        // choosingFiles installs a handler that refers to its own local variables; left in place,
        // it would be called with those gone.
        FileDialogs::setHandler(nullptr);
    }

    // A new dialog shows the stored range, or 0x6000 to 0x9FFF; the
    // built-in list starts with the blank entry and the CODB profiles.
    void constructionReadsTheSettings()
    {
        QCOMPARE(mDialog->windowTitle(), QStringLiteral("File Import"));
        // With the settings emptied by init(), these are the defaults of the constructor.
        QCOMPARE(mUi->edtFilePath->text(), QStringLiteral("."));
        QCOMPARE(mUi->edtLow->text(), QStringLiteral("0x6000"));
        QCOMPARE(mUi->edtHigh->text(), QStringLiteral("0x9FFF"));
        QCOMPARE(mUi->cbPXAP->itemText(0), QStringLiteral(" "));
        QCOMPARE(mUi->cbPXAP->itemText(1), QStringLiteral(":/codb/v301.codb"));
        // Starts at 1, as row 0 is the blank entry, whose text meets neither condition.
        for (int i = 1; i < mUi->cbPXAP->count(); ++i) {
            const QString entry = mUi->cbPXAP->itemText(i);
            QVERIFY2(entry.startsWith(QLatin1String(":/codb/")) || entry.endsWith(QLatin1String(".pxap")),
                     qPrintable(entry));
            // Profiles for J1939 and NMEA lines have no place in the list of this dialog.
            QVERIFY2(!entry.contains(QLatin1String("j19")) && !entry.contains(QLatin1String("nmea")), qPrintable(entry));
        }
        // mDialog has read its settings already, so the values written here can only show in a
        // second dialog.
        generalSettings()->setValue(QStringLiteral("importpath"), slaveEds());
        generalSettings()->setValue(QStringLiteral("importstartindex"), QStringLiteral("0x1000"));
        FileImportDialog second;
        QCOMPARE(second.form()->edtFilePath->text(), slaveEds());
        QCOMPARE(second.form()->edtLow->text(), QStringLiteral("0x1000"));
        // The stored path also sets the option box while the dialog is constructed, without any
        // edit of the field. The doubled ampersand is how a Qt button text shows a single one.
        QCOMPARE(second.form()->chIncludeMultiple->text(), QStringLiteral("Import FileInfo && DeviceInfo"));
    }

    void fileKindRule_data()
    {
        // An empty caption stands for a box without text that is also disabled; sourceLine tells
        // whether the source line field and its label are enabled.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("sourceLine");
        QTest::newRow("codb") << "/x/v401.codb" << "Include object copies" << false;
        // The suffix is compared without regard to case.
        QTest::newRow("upper-case EDS") << "/x/DEVICE.EDS" << "Import FileInfo && DeviceInfo" << false;
        QTest::newRow("dcf") << "/x/device.dcf" << "Import FileInfo && DeviceInfo" << false;
        QTest::newRow("xdd") << "/x/fd.xdd" << "" << false;
        QTest::newRow("project") << "/x/p.pxap" << "Ignore implementation types in project file" << true;
        QTest::newRow("template") << "/x/p.pxat" << "Ignore implementation types in project file" << true;
        // The complete suffix is "pxap.bak", which counts as a project; "eds.bak" in the next row
        // is no known kind.
        QTest::newRow("project backup") << "/x/backup.pxap.bak" << "Ignore implementation types in project file"
                                        << true;
        QTest::newRow("other backup") << "/x/other.eds.bak" << "" << false;
        // Everything after the first dot counts: "bar.codb" is not "codb", so the box stays empty
        // although the name ends like a profile.
        QTest::newRow("two suffixes") << "/x/profile.bar.codb" << "" << false;
        QTest::newRow("csv") << "/x/list.csv" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    // The option box and the source line follow the complete suffix; the
    // tick stays whatever the kind.
    void fileKindRule()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QFETCH(bool, sourceLine);
        // Starts each row from a project path, where the box has a text and both the box and the
        // source line are enabled. A row that expects them disabled thus sees a real change and
        // not the state of a fresh dialog.
        mUi->edtFilePath->setText(QStringLiteral("/x/p.pxap"));
        mUi->chIncludeMultiple->setChecked(true);
        mUi->edtFilePath->setText(path);
        QCOMPARE(mUi->chIncludeMultiple->text(), caption);
        QCOMPARE(mUi->chIncludeMultiple->isEnabled(), !caption.isEmpty());
        QCOMPARE(mUi->spSrcLine->isEnabled(), sourceLine);
        QCOMPARE(mUi->lblSrcLine->isEnabled(), sourceLine);
        // The tick was set for the project path and has to outlast the change of kind, also where
        // the box is now disabled.
        QVERIFY(mUi->chIncludeMultiple->isChecked());
    }

    // The file dialog's choice becomes the path and an entry of the
    // built-in list; a cancel empties the path and keeps the stored one.
    void choosingFiles()
    {
        QStringList captions;
        QString answer = slaveEds();
        // Stands in for the file dialog. It captures answer by reference, so clearing that
        // variable later turns the next call into a cancel. The chosen file comes back only if the
        // filter offers *.eds, which checks the filter as well.
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString& caption, const QString&, const QString& filter) {
            captions << caption;
            return filter.contains(QLatin1String("*.eds")) ? answer : QString();
        });
        // The number of entries before the choice is also the row at which a new entry is
        // appended.
        const int entries = mUi->cbPXAP->count();
        mUi->btnSelectFile->click();
        QCOMPARE(captions, QStringList{QStringLiteral("Select file")});
        QCOMPARE(mUi->edtFilePath->text(), slaveEds());
        QCOMPARE(mUi->cbPXAP->count(), entries + 1);
        QCOMPARE(mUi->cbPXAP->itemText(entries), slaveEds());
        // The new entry is added without being selected; selecting it would set the path a second
        // time through the list.
        QCOMPARE(mUi->cbPXAP->currentIndex(), 0);
        QCOMPARE(generalSettings()->value(QStringLiteral("importpath")).toString(), slaveEds());

        // An empty answer is what the dialog gets when the user cancels.
        answer.clear();
        mUi->btnSelectFile->click();
        QCOMPARE(mUi->edtFilePath->text(), QString());
        QCOMPARE(mUi->cbPXAP->itemText(entries + 1), QString());
        // The field is empty now, but the setting still names the last real choice, so the next
        // dialog starts there.
        QCOMPARE(generalSettings()->value(QStringLiteral("importpath")).toString(), slaveEds());
        // The emptied path goes through the same kind rule as a typed one: no kind, no option.
        QVERIFY(!mUi->chIncludeMultiple->isEnabled());
        QCOMPARE(mUi->chIncludeMultiple->text(), QString());

        // A built-in entry names the file; the blank one changes nothing.
        mUi->cbPXAP->setCurrentIndex(1);
        // Selecting a list entry acts like choosing a file: it fills the field, stores the path
        // and sets the option box for the new kind.
        QCOMPARE(mUi->edtFilePath->text(), QStringLiteral(":/codb/v301.codb"));
        QCOMPARE(generalSettings()->value(QStringLiteral("importpath")).toString(), QStringLiteral(":/codb/v301.codb"));
        QCOMPARE(mUi->chIncludeMultiple->text(), QStringLiteral("Include object copies"));
        mUi->cbPXAP->setCurrentIndex(0);
        QCOMPARE(mUi->edtFilePath->text(), QStringLiteral(":/codb/v301.codb"));
    }

    // Read lists the objects of the file; those the project line has are
    // red and counted. Read and Import wait while the file is read.
    void readListsTheObjects()
    {
        // The whole range from 0x1000 up, so that the list shows each object of the file and not
        // only the profile range the dialog starts with.
        mUi->edtLow->setText(QStringLiteral("0x1000"));
        mUi->edtHigh->setText(QStringLiteral("0xFFFF"));
        mUi->edtFilePath->setText(slaveEds());
        mUi->btnRead->click();
        // The click only starts the Read; its end is noticed when events are processed. None are
        // between here and the wait below, so the busy state can be checked without a race.
        QVERIFY(mDialog->isReading());
        QVERIFY(!mUi->btnRead->isEnabled());
        QVERIFY(!mUi->btnImport->isEnabled());
        // A click on a disabled button does nothing. The project still has the two objects it
        // started with, 0x1000 and 0x6200.
        mUi->btnImport->click();
        QCOMPARE(mProject->getIndices(0).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        QVERIFY(mUi->btnRead->isEnabled());
        QVERIFY(mUi->btnImport->isEnabled());

        // Ascending by index, with lower-case digits and the names as the file spells them, double
        // blank included.
        QCOMPARE(itemTexts(mUi->lbObjects),
                 (QStringList{"0x1000 - Device type", "0x1001 - Error register", "0x1800 - TPDO communication parameter",
                              "0x1a00 - TPDO mapping parameter", "0x6000 - Read Input  8-Bit",
                              "0x6200 - Write Output 8-Bit"}));
        QCOMPARE(mUi->lblObjCount->text(),
                 QStringLiteral("6 objects read. (2 red objects already exist in project. Import overwrites them.)"));
        const QColor red(255, 25, 25);
        QCOMPARE(itemOf(mUi->lbObjects, 0x1000)->foreground().color(), red);
        QCOMPARE(itemOf(mUi->lbObjects, 0x6200)->foreground().color(), red);
        QVERIFY(itemOf(mUi->lbObjects, 0x6000)->foreground().color() != red);
        // Read stores the range as soon as it accepts the file, so the next dialog opens with it.
        QCOMPARE(generalSettings()->value(QStringLiteral("importstartindex")).toString(), QStringLiteral("0x1000"));
        QCOMPARE(generalSettings()->value(QStringLiteral("importendindex")).toString(), QStringLiteral("0xFFFF"));

        // The list holds what the range names, also where the importer adds
        // the PDO objects the file announces; without a red entry the label
        // says less.
        mUi->edtLow->setText(QStringLiteral("0x6000"));
        // Ends below 0x6200, which leaves 0x6000 as the only object of the file inside the range.
        mUi->edtHigh->setText(QStringLiteral("0x61FF"));
        mUi->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        // 0x1800 is in the reading database although the range starts at 0x6000. The list must
        // therefore be filtered by the range and not simply show what was read.
        QVERIFY(mDialog->readingDatabase()->existsIndex(FileImportDialog::kReadLine, 0x1800));
        QCOMPARE(itemTexts(mUi->lbObjects), QStringList{"0x6000 - Read Input  8-Bit"});
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("1 objects read."));
        // Selects the single listed row. Import works from the selected rows, so 0x1800 stays out
        // of the project.
        mUi->lbObjects->selectAll();
        mUi->btnImport->click();
        QVERIFY(mProject->existsIndex(0, 0x6000));
        QVERIFY(!mProject->existsIndex(0, 0x1800));
    }

    // The busy indicator shows only for a Read still running after the
    // timer, and goes with its end; other progress values change nothing.
    void busyIndicator()
    {
        mUi->edtFilePath->setText(slaveEds());
        mUi->btnRead->click();
        // Calls the slot directly with a value in the middle: it must neither end the Read nor
        // bring up the indicator.
        mDialog->progressHandler(50);
        QVERIFY(mDialog->isReading());
        QVERIFY(!mDialog->busyIndicator()->isVisible());
        // Called in place of waiting for the timer. The Read still counts as running, since no
        // events have been processed after the click.
        mDialog->checkProgressNeeded();
        QVERIFY(mDialog->busyIndicator()->isVisible());
        QCOMPARE(mDialog->busyIndicator()->labelText(), QStringLiteral("Reading import file..."));
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        QVERIFY(!mDialog->busyIndicator()->isVisible());
        // A timer that fires only after the Read has ended must not bring the indicator back.
        mDialog->checkProgressNeeded();
        QVERIFY(!mDialog->busyIndicator()->isVisible());
    }

    // The importer fits the file; DCF mode, the source line and the CODB
    // copies are set as the dialog says; the range is cut to 16 bits.
    void readChoosesTheImporter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("importer");
        QTest::addColumn<QString>("low");
        QTest::addColumn<quint32>("first");
        QTest::newRow("EDS") << "DEVICE.EDS" << "EDSImporter" << "0x1000" << 0x1000u;
        // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
        QTest::newRow("DCF") << "device.dcf" << "EDSImporter" << "0x12345" << 0x2345u;
        // Without the prefix 0x, "abc" is no number, and a bound that cannot be read counts as 0.
        QTest::newRow("XDD") << "fd.xdd" << "XDDImporter" << "abc" << 0u;
        // A leading zero means octal, as in C: "010" is 8.
        QTest::newRow("CODB") << "p.codb" << "CODBImporter" << "010" << 8u;
        QTest::newRow("project backup") << "backup.pxap.bak" << "PXAPImporter" << "0x6000" << 0x6000u;
        // Here "bak" alone is enough for the project importer, while the option box of
        // fileKindRule stays empty for the same name.
        QTest::newRow("other backup") << "other.eds.bak" << "PXAPImporter" << "0x6000" << 0x6000u;
        QTest::newRow("template") << "t.pxat" << "PXAPImporter" << "0x6000" << 0x6000u;
        QTest::newRow("CSV") << "l.csv" << "CsvImporter" << "0x6000" << 0x6000u;
        QTest::newRow("ICSV") << "l.icsv" << "CsvImporter" << "0x6000" << 0x6000u;
    }
    void readChoosesTheImporter()
    {
        QFETCH(QString, name);
        QFETCH(QString, importer);
        QFETCH(QString, low);
        QFETCH(quint32, first);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The contents fit none of the formats, so the importer can only have been chosen by the
        // name.
        QVERIFY(writeFile(path, "not what its name says\n"));
        // In place before the click, because an importer that cannot make sense of the contents
        // may bring up a box; it also keeps the titles and texts for the checks below.
        DialogAnswerer answers;
        mUi->edtFilePath->setText(path);
        // Tick and source line are set for each kind, but only the importers they concern take
        // them over; the checks at the end look at each type apart.
        mUi->chIncludeMultiple->setChecked(true);
        mUi->spSrcLine->setValue(3);
        mUi->edtLow->setText(low);
        mUi->btnRead->click();
        QVERIFY(mDialog->importer());
        QCOMPARE(QString::fromLatin1(mDialog->importer()->metaObject()->className()), importer);
        QCOMPARE(mDialog->importer()->firstIndex(), first);
        // The upper field was not touched, so this is the default of the dialog, 0x9FFF.
        QCOMPARE(mDialog->importer()->lastIndex(), 0x9FFFu);
        // The importer writes to the line of the reading database, not to the line of the project.
        QCOMPARE(mDialog->importer()->currentLine(), FileImportDialog::kReadLine);
        QCOMPARE(mDialog->importer()->file(), path);
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        // The setting keeps the text as typed and not the number made of it: "0x12345" stays
        // "0x12345".
        QCOMPARE(generalSettings()->value(QStringLiteral("importstartindex")).toString(), low);
        // The same importer serves both kinds; the flag has to be set for "device.dcf" and clear
        // for "DEVICE.EDS".
        if (auto* eds = qobject_cast<EDSImporter*>(mDialog->importer()))
            QCOMPARE(eds->isDCF, name.endsWith(QLatin1String(".dcf")));
        if (auto* codb = qobject_cast<CODBImporter*>(mDialog->importer()))
            QVERIFY(codb->includeCopies());
        if (qobject_cast<PXAPImporter*>(mDialog->importer()))
            QCOMPARE(mDialog->importer()->mSourceLine, quint8(3));
        // Read presets the implementation choice for the kind: 2, original implementation types,
        // for the CSV importer and 0, managed variables, for the others. A choice made before the
        // Read is therefore lost.
        QCOMPARE(mUi->cbImplementation->currentIndex(), importer == QLatin1String("CsvImporter") ? 2 : 0);
        // What the importer says of the file reaches the user.
        for (const QString& title : answers.titles)
            QCOMPARE(title, QStringLiteral("Import error"));
        // Text that is no project must not pass in silence.
        if (importer == QLatin1String("PXAPImporter"))
            QVERIFY(!answers.texts.isEmpty());
    }

    // A file that cannot be read or has no importer is refused with a box;
    // the latest Read stays as it was, and an unreadable file changes no
    // setting.
    void readRefusesFiles_data()
    {
        // The %1 in the message is replaced by the full path. rangeStored tells how far Read got:
        // it looks first whether the file is readable, then stores the range, and only then looks
        // for an importer.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("rangeStored");
        QTest::newRow("missing") << "missing.eds" << "File %1 is not readable." << false;
        // A folder exists under that name, so existence alone is not enough for the file to count
        // as readable.
        QTest::newRow("folder") << "folder.eds" << "File %1 is not readable." << false;
        // The complete suffix "bar.codb" has no importer although "codb" has one.
        QTest::newRow("two suffixes") << "profile.bar.codb" << "Format of  %1 is not supported." << true;
        QTest::newRow("text") << "notes.txt" << "Format of  %1 is not supported." << true;
    }
    void readRefusesFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, rangeStored);
        // A good Read comes first, so that there is a database and a list the refused one could
        // damage.
        mUi->edtFilePath->setText(slaveEds());
        mUi->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        ObjectDataBase* reading = mDialog->readingDatabase();
        const QStringList before = dumpLine(*reading, FileImportDialog::kReadLine);
        const QStringList listed = itemTexts(mUi->lbObjects);

        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (name.startsWith(QLatin1String("folder")))
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (!name.startsWith(QLatin1String("missing")))
            QVERIFY(writeFile(path, "# a profile\n"));
        // The Read above stored this key. Once it is removed, its presence at the end can only
        // come from the refused Read.
        generalSettings()->remove(QStringLiteral("importstartindex"));
        DialogAnswerer answers;
        mUi->edtFilePath->setText(path);
        mUi->edtLow->setText(QStringLiteral("0x2000"));
        mUi->btnRead->click();
        // The box comes up within the click and no thread is started, so there is nothing to wait
        // for.
        QCOMPARE(answers.texts, QStringList{QStringLiteral("File error")});
        QCOMPARE(answers.informativeTexts, QStringList{message.arg(path)});
        QCOMPARE(answers.titles, QStringList{QCoreApplication::applicationName()});
        QVERIFY(!mDialog->isReading());
        QVERIFY(mUi->btnRead->isEnabled());
        // The same object with the same contents: a refused Read must not even have made a new
        // reading database.
        QCOMPARE(mDialog->readingDatabase(), reading);
        QCOMPARE(dumpLine(*reading, FileImportDialog::kReadLine), before);
        QCOMPARE(itemTexts(mUi->lbObjects), listed);
        QCOMPARE(generalSettings()->contains(QStringLiteral("importstartindex")), rangeStored);
    }

    // A file the importer cannot read is reported in a box of its own;
    // the Read ends with an empty list.
    void importerErrorsReachTheUser()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.pxap"));
        // Readable and with a known suffix, so the file passes the checks of readRefusesFiles and
        // fails only inside the importer. That is why the title is "Import error" and the text
        // names the file.
        QVERIFY(writeFile(path, "this is no project\n"));
        DialogAnswerer answers;
        mUi->edtFilePath->setText(path);
        mUi->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Import error")});
        // value(0) gives an empty string when no box came up, so the check fails in the normal way
        // instead of reading past the end of the list.
        QVERIFY(answers.texts.value(0).contains(path));
        QCOMPARE(mUi->lbObjects->count(), 0);
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("0 objects read."));
    }

    // What the importer did not keep of the file stands in the dialog after
    // the Read, in the window; a Read that keeps everything shows none.
    void readShowsWhatWasNotKept()
    {
        WindowFixture fixture({"ozl", "-hidden"}, "1");
        // A disabled action ignores trigger(). No project is opened here, so the test enables the
        // action itself.
        fixture.window->form()->action_Import_File->setEnabled(true);
        fixture.window->form()->action_Import_File->trigger();
        // The window is the parent of the dialog, so it can be found among its children.
        auto* dialog = fixture.window->findChild<FileImportDialog*>();
        QVERIFY(dialog);
        FileImportDialogForm* ui = dialog->form();
        // The expected notes in the order the view lists them. Each names the object, what is
        // wrong with its number and what was left out because of it.
        const QStringList xddNotes = {
            "Object \"Broken index\": the index zz is no object index (hexadecimal, 0001 to FFFF); the object and its "
            "sub-objects are not imported.",
            "Object 0x6000, sub-object \"Input 1\": the sub-index 101 is no hexadecimal number of 8 bits; it is not "
            "imported.",
            "Object \"Too large\": the index 1FFFF is no object index (hexadecimal, 0001 to FFFF); the object and its "
            "sub-objects are not imported."};
        // The order matters: the file with notes comes first, so the second Read also proves that
        // old notes are cleared and the view is hidden again.
        const QList<std::pair<QString, QStringList>> reads = {
            {TestFixtures::own(QStringLiteral("xdd/fd_device.xdd")), xddNotes}, {slaveEds(), {}}};
        for (const auto& [path, notes] : reads) {
            ui->edtFilePath->setText(path);
            ui->edtLow->setText(QStringLiteral("0x1000"));
            ui->btnRead->click();
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isReading(), kReadTimeout);
            // A file with faulty entries still delivers its good objects.
            QVERIFY(ui->lbObjects->count() > 0);
            QCOMPARE(ui->importNotes->isVisible(), !notes.isEmpty());
            QCOMPARE(ui->importNotes->notes(), notes);
            // The view puts a bullet before each note and each note on a line of its own; without
            // notes its text is empty, not a lone bullet.
            QCOMPARE(ui->importNotes->text()->toPlainText(),
                     notes.isEmpty() ? QString() : QStringLiteral("\u2022 ") + notes.join(QStringLiteral("\n\u2022 ")));
        }
        ui->btnCancel->click();
    }

    // The reference database's profile objects stay what the editors look
    // up: the window's import dialog reads into a database of its own.
    void readLeavesTheReferenceDatabaseAlone()
    {
        WindowFixture fixture({"ozl", "-hidden"}, "1");
        // The line has to exist before the importer writes objects into it.
        fixture.reference.addNode(255, ObjectDataBase::NODE_DATA_T());
        CODBImporter profile;
        profile.setCurrentLine(255);
        profile.setDatabase(&fixture.reference);
        profile.setIndexRange(0x1000, 0x1FFF);
        profile.setFile(QStringLiteral(":/codb/v301.codb"));
        QVERIFY(profile.start());
        // Blocks until the thread has ended; only then may the result be asked for and the
        // database be read.
        profile.wait();
        QVERIFY(profile.succeeded());
        const QStringList before = dumpLine(fixture.reference, 255);
        // Without this, two empty dumps would compare as equal and the test would prove nothing.
        QVERIFY(before.size() > 10);

        fixture.window->form()->action_Import_File->setEnabled(true);
        fixture.window->form()->action_Import_File->trigger();
        auto* dialog = fixture.window->findChild<FileImportDialog*>();
        QVERIFY(dialog);
        dialog->form()->edtFilePath->setText(slaveEds());
        dialog->form()->edtLow->setText(QStringLiteral("0x1000"));
        dialog->form()->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isReading(), kReadTimeout);
        // The six objects of the file lie between 0x1000 and 0x6200, so the default upper bound of
        // 0x9FFF cuts none off.
        QCOMPARE(dialog->form()->lbObjects->count(), 6);
        QVERIFY(dialog->readingDatabase() != &fixture.reference);
        QCOMPARE(dumpLine(fixture.reference, 255), before);
        dialog->form()->btnCancel->click();
        // Watches the dialog that was just cancelled and turns null once it is deleted, which
        // takes some event processing. Without the wait, the search below could find the old
        // dialog instead of a new one.
        QPointer<FileImportDialog> closed(dialog);
        QTRY_VERIFY(closed.isNull());
        // The next action makes a new dialog.
        fixture.window->form()->action_Import_File->trigger();
        QVERIFY(fixture.window->findChild<FileImportDialog*>());
    }

    // Offset, highest sub-index and application variables: the array
    // lands 0x1000 higher with the sub-indices 0 to 4, sub-index 0 counts
    // them as a managed constant, the entries are named after the object.
    void importAsApplicationVariables()
    {
        // From here to the label the test follows one array: 0x6000 of the file plus the offset
        // 0x1000 gives 0x7000 in the project.
        read(slaveEds(), QStringLiteral("0x1000"));
        itemOf(mUi->lbObjects, 0x6000)->setSelected(true);
        mUi->edtOffset->setText(QStringLiteral("0x1000"));
        mUi->spMaxSub->setValue(4);
        mUi->cbImplementation->setCurrentIndex(1);
        mUi->btnImport->click();
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("1 objects imported as application variables."));
        QVERIFY(mUi->btnImport->isEnabled());
        QVERIFY(!mProject->existsIndex(0, 0x6000));
        // The highest sub-index fills the array up: entries 1 to 4, and sub-index 0 in front of
        // them.
        QCOMPARE(mProject->getSubIndices(0, 0x7000, 0), (QList<quint8>{0, 1, 2, 3, 4}));
        QCOMPARE(mProject->getIndexName(0, 0x7000), QStringLiteral("Read Input  8-Bit"));
        const ObjectDataBase::SUBINDEX_DATA_T zero = subOf(*mProject, 0x7000, 0);
        // Sub-index 0 gives the highest sub-index that follows, so its default value is set anew
        // to the chosen 4 and not taken from the file.
        QCOMPARE(zero.defaultvalue, QStringLiteral("4"));
        QCOMPARE(zero.implementation, quint8(1));
        for (quint8 sub = 1; sub <= 4; ++sub) {
            const ObjectDataBase::SUBINDEX_DATA_T entry = subOf(*mProject, 0x7000, sub);
            QCOMPARE(entry.implementation, quint8(2));
            // Sub-indices count from 1 and C arrays from 0, so sub-index 1 is read_input_8bit[0]
            // and sub-index 4 is read_input_8bit[3].
            QCOMPARE(entry.varname, QStringLiteral("read_input_8bit[%1]").arg(sub - 1));
            QVERIFY(!entry.changedbyuser);
        }
        // The selection stays: the same objects go in again elsewhere.
        mUi->edtOffset->setText(QStringLiteral("0x1100"));
        // A second Import works from the reading database, which the first one must have left as
        // it was.
        mUi->btnImport->click();
        QVERIFY(mProject->existsIndex(0, 0x7100));
    }

    // Implementation rules of the two choices; a variable name that is set
    // stays with the application variables.
    void implementationRules_data()
    {
        // choice is the row of the implementation box: 0 managed variables, 1 application
        // variables, 2 as in the file. implementation is the value stored for the sub-index: 0
        // managed variable, 1 managed constant, 2 application variable, 3 virtual object.
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("implementation");
        QTest::addColumn<QString>("varname");
        // Strings and domains get a variable name even as managed objects. A read-only string
        // becomes a constant, a writable one an application variable.
        QTest::newRow("managed: read-only string") << 0 << 0x2000 << 0 << 1 << "label_text";
        QTest::newRow("managed: writable string") << 0 << 0x2001 << 0 << 2 << "devicename_text";
        // The file names g_counter for this number, but a managed number has no variable of its
        // own, so the name is dropped. The rows further down keep it.
        QTest::newRow("managed: number") << 0 << 0x2002 << 0 << 0 << "";
        QTest::newRow("managed: domain") << 0 << 0x2003 << 0 << 2 << "raw_block";
        QTest::newRow("managed: record entry") << 0 << 0x2400 << 2 << 0 << "";
        QTest::newRow("application: named number") << 1 << 0x2002 << 0 << 2 << "g_counter";
        // Without a name in the file, a record entry is named as a member of a structure: the form
        // of the object name, a dot, the form of the entry name.
        QTest::newRow("application: record entry") << 1 << 0x2400 << 1 << 2 << "device_info.serialnumber";
        // Entry 2 of the same record has a name in the file, and that name wins over the structure
        // member.
        QTest::newRow("application: named record entry") << 1 << 0x2400 << 2 << 2 << "build_date";
        QTest::newRow("kept: named number") << 2 << 0x2002 << 0 << 2 << "g_counter";
        // No name is made up when the file's types are kept.
        QTest::newRow("kept: number") << 2 << 0x2400 << 1 << 0 << "";
        // A type the tables have no place for is a virtual object.
        QTest::newRow("managed: REAL64") << 0 << 0x2004 << 0 << 3 << "";
        QTest::newRow("application: REAL64") << 1 << 0x2004 << 0 << 3 << "";
        QTest::newRow("application: name with brackets") << 1 << 0x2005 << 0 << 2 << "sensor_sampling_rate_hz";
    }
    void implementationRules()
    {
        QFETCH(int, choice);
        QFETCH(int, index);
        QFETCH(int, sub);
        QFETCH(int, implementation);
        QFETCH(QString, varname);
        read(file("types.csv"), QStringLiteral("0x1000"));
        // Guards the next line, since itemOf gives a null pointer for an object that is not
        // listed.
        QVERIFY(itemOf(mUi->lbObjects, quint16(index)));
        itemOf(mUi->lbObjects, quint16(index))->setSelected(true);
        // Set after the Read, because reading a CSV file presets this box to 2.
        mUi->cbImplementation->setCurrentIndex(choice);
        mUi->btnImport->click();
        const ObjectDataBase::SUBINDEX_DATA_T data = subOf(*mProject, quint16(index), quint8(sub));
        QCOMPARE(int(data.implementation), implementation);
        QCOMPARE(data.varname, varname);
        // In the order of the rows of the implementation box, so choice picks the words of the
        // label.
        const QStringList words = {"managed variables", "application variables", "original implementation types"};
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("1 objects imported as %1.").arg(words.at(choice)));
    }

    // A target beyond 0xFFFF is refused instead of wrapping onto the
    // communication objects; a copy the project refuses is skipped; the
    // label counts what went in and names what did not.
    void importRefusals()
    {
        read(slaveEds(), QStringLiteral("0x1000"));
        // Two objects on either side of the limit: 0x1001 + 0xA000 = 0xB001 fits, while 0x6000 +
        // 0xA000 = 0x10000 would become 0x0000 in 16 bits.
        itemOf(mUi->lbObjects, 0x1001)->setSelected(true);
        itemOf(mUi->lbObjects, 0x6000)->setSelected(true);
        mUi->edtOffset->setText(QStringLiteral("0xA000"));
        const QList<quint16> before = mProject->getIndices(0, 0, 0xFFFF);
        mUi->btnImport->click();
        QCOMPARE(mUi->lblObjCount->text(),
                 QStringLiteral("1 objects imported as managed variables. Not imported, the offset moves them beyond "
                                "0xFFFF: 0x6000."));
        // Exactly one index more than before. It stands at the end because the list ascends and
        // the project had nothing above it.
        QCOMPARE(mProject->getIndices(0, 0, 0xFFFF), QList<quint16>(before) << 0xB001);
        QCOMPARE(mProject->getIndexName(0, 0x1000), QStringLiteral("Project object 1000"));

        // The project refuses every write (a generation holds it).
        mProject->setBlocked(true);
        // This offset moves both objects to free places within 0xFFFF, so the blocked project is
        // the only reason left for a refusal.
        mUi->edtOffset->setText(QStringLiteral("0x0100"));
        mUi->btnImport->click();
        // Released before the checks, so that they see the project in its normal state.
        mProject->setBlocked(false);
        // The label names the objects by their index in the file, 0x1001 and 0x6000, not by the
        // target.
        QCOMPARE(mUi->lblObjCount->text(),
                 QStringLiteral("0 objects imported as managed variables. Not imported, the copy into the project "
                                "failed: 0x1001, 0x6000."));
        QVERIFY(!mProject->existsIndex(0, 0x1101));
        QVERIFY(!mProject->existsIndex(0, 0x6100));
    }

    // An array without sub-objects describes no value: it is left out and
    // named, the others go in.
    void importLeavesOutEmptyArrays_data()
    {
        QTest::addColumn<int>("implementation");
        QTest::addColumn<QString>("kind");
        QTest::newRow("managed variables") << 0 << QStringLiteral("managed variables");
        QTest::newRow("application variables") << 1 << QStringLiteral("application variables");
    }
    void importLeavesOutEmptyArrays()
    {
        QFETCH(int, implementation);
        QFETCH(QString, kind);
        // The file lists three objects from 0x3000 on; 0x3003 is the one without sub-objects.
        read(importfixture::file("empty_array.eds"), QStringLiteral("0x3000"));
        mUi->lbObjects->selectAll();
        mUi->edtOffset->setText(QStringLiteral("0x1000"));
        // Asks for entries up to 4. That must not bring the empty array to life: there is no entry
        // to take a data type from.
        mUi->spMaxSub->setValue(4);
        mUi->cbImplementation->setCurrentIndex(implementation);
        mUi->btnImport->click();
        QCOMPARE(mUi->lblObjCount->text(),
                 QStringLiteral("2 objects imported as %1. Not imported, objects without sub-objects: 0x3003.").arg(kind));
        // 0x3002 and 0x3006 move by 0x1000 and go in; an empty array between them does not stop
        // the import.
        QVERIFY(mProject->existsIndex(0, 0x4002));
        QVERIFY(!mProject->existsIndex(0, 0x4003));
        // This object keeps its sub-indices 0 to 2 although the highest sub-index is set to 4.
        QCOMPARE(mProject->getSubIndices(0, 0x4006, 0), (QList<quint8>{0, 1, 2}));
    }

    // An offset that is no number from 0 to 0xFFFF is refused whole:
    // read as 0, the objects would replace the project's own.
    void offsetRefusals_data()
    {
        QTest::addColumn<QString>("offset");
        // A negative number, one too large for 32 bits, a prefix without digits, the first value
        // above the limit, a number with letters behind it, and two numbers in one field.
        for (const char* text : {"-1", "99999999999", "0x", "0x10000", "12abc", "0x1000 0x10"})
            QTest::newRow(text) << text;
    }
    void offsetRefusals()
    {
        QFETCH(QString, offset);
        // In the window: the project's own 0x1000 would be replaced by the
        // file's.
        WindowFixture fixture({"ozl", "-hidden"}, "1");
        // Puts an object at 0x1000, which the file has too. If a bad offset were read as 0, its
        // name would change and the dump would differ.
        ObjectDataBase::INDEX_DATA_T own;
        own.name = QStringLiteral("Project object 1000");
        QVERIFY(fixture.database.addIndex(0, 0x1000, own));
        fixture.window->form()->action_Import_File->setEnabled(true);
        fixture.window->form()->action_Import_File->trigger();
        auto* dialog = fixture.window->findChild<FileImportDialog*>();
        QVERIFY(dialog);
        FileImportDialogForm* ui = dialog->form();
        ui->edtFilePath->setText(slaveEds());
        ui->edtLow->setText(QStringLiteral("0x1000"));
        ui->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isReading(), kReadTimeout);
        itemOf(ui->lbObjects, 0x1000)->setSelected(true);
        itemOf(ui->lbObjects, 0x6000)->setSelected(true);
        // Taken after the Read, so a Read that touched the project would show in the check of the
        // name at the end.
        const QStringList before = dumpLine(fixture.database, 0);

        ui->edtOffset->setText(offset);
        ui->btnImport->click();
        // The offset is checked before the first copy, and the label quotes it as typed.
        QCOMPARE(ui->lblObjCount->text(),
                 QStringLiteral("Nothing imported: the import index offset \"%1\" is not a number from 0 to 0xFFFF.")
                     .arg(offset));
        QCOMPARE(dumpLine(fixture.database, 0), before);
        QVERIFY(ui->btnImport->isEnabled());

        // The same selection with the largest offset that still fits.
        ui->edtOffset->setText(QStringLiteral(" 0xFFFF "));
        // Blanks around the number are allowed. The offset is accepted, but 0x1000 + 0xFFFF =
        // 0x10FFF and 0x6000 + 0xFFFF = 0x15FFF lie beyond the limit, so each object is refused by
        // itself.
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(),
                 QStringLiteral("0 objects imported as managed variables. Not imported, the offset moves them beyond "
                                "0xFFFF: 0x1000, 0x6000."));
        QCOMPARE(dumpLine(fixture.database, 0), before);
        QCOMPARE(fixture.database.getIndexName(0, 0x1000), own.name);
        ui->btnCancel->click();
    }

    // Nothing selected: nothing copied, the result line still comes.
    void importWithoutSelection()
    {
        // Reads objects but selects none of them.
        read(slaveEds(), QStringLiteral("0x1000"));
        const QStringList before = dumpLine(*mProject, 0);
        mUi->cbImplementation->setCurrentIndex(1);
        mUi->btnImport->click();
        // The label comes from the click on Import, so it replaces the count the Read had left
        // there.
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("0 objects imported as application variables."));
        QCOMPARE(dumpLine(*mProject, 0), before);
    }

    // Highest sub-index and sub-index 0: a mapping object keeps its count.
    void mappingObjectsKeepTheirCount()
    {
        read(slaveEds(), QStringLiteral("0x1000"));
        itemOf(mUi->lbObjects, 0x1A00)->setSelected(true);
        // Keeps only sub-index 1 of the mapping entries.
        mUi->spMaxSub->setValue(1);
        mUi->btnImport->click();
        QCOMPARE(mProject->getSubIndices(0, 0x1A00, 0), (QList<quint8>{0, 1}));
        // In a PDO mapping object, sub-index 0 is the number of mapped objects and no plain
        // highest sub-index. It stays 2 as in the file, whereas for the array in
        // importAsApplicationVariables it is set anew.
        QCOMPARE(subOf(*mProject, 0x1A00, 0).defaultvalue, QStringLiteral("2"));
    }

    // Project files keep their implementation types unless the box says
    // to ignore them; the kind is the one of the file read.
    void projectFilesKeepImplementationTypes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("source.pxap"));
        {
            // The source database is closed at the end of this block, so the dialog reads only
            // what was saved to the file.
            ObjectDataBase source;
            ProjectBuilder project(source);
            project.object(0, 0x2002, QStringLiteral("Counter"), CANopen::Variable, 5,
                           {TestSub(QStringLiteral("Counter"), 5, QStringLiteral("rw"), QStringLiteral("0"),
                                    QStringLiteral("g_counter"))});
            QVERIFY2(project.ok(), qPrintable(project.error()));
            QVERIFY(source.saveDatabase(path));
        }
        read(path, QStringLiteral("0x1000"));
        QVERIFY(itemOf(mUi->lbObjects, 0x2002));
        itemOf(mUi->lbObjects, 0x2002)->setSelected(true);
        // Managed variables are chosen, yet the label below reports the original types: for a
        // project file the box is overruled while the option is not ticked.
        mUi->cbImplementation->setCurrentIndex(0);
        // Editing the path after the Read changes nothing of the import.
        mUi->edtFilePath->setText(file("types.csv"));
        // The field now names a CSV file. If Import went by the field instead of the file read,
        // the rules for project files would not apply.
        mUi->btnImport->click();
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("1 objects imported as original implementation types."));
        QCOMPARE(subOf(*mProject, 0x2002, 0).varname, QStringLiteral("g_counter"));
        // setChecked also works on a box that the CSV path has disabled.
        mUi->chIncludeMultiple->setChecked(true);
        mUi->btnImport->click();
        QCOMPARE(mUi->lblObjCount->text(), QStringLiteral("1 objects imported as managed variables."));
        // The second import writes over the first at the same index; as a managed number, the
        // object loses its variable name.
        QCOMPARE(subOf(*mProject, 0x2002, 0).varname, QString());
    }

    // The copy and delete lines of a CSV file act on the project line
    // after the import; those of an ICSV file never do.
    void csvInstructions_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("icsv") << "icsv";
    }
    void csvInstructions()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("objects.") + suffix);
        // The same contents under both suffixes, so a difference in the result can only come from
        // the suffix.
        QVERIFY(QFile::copy(file("objects.csv"), path));
        // Two objects for the instructions to act on: 0x2000 is the target of a copy line, 0x2200
        // that of a delete line.
        for (const quint16 index : {quint16(0x2000), quint16(0x2200)}) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Old %1").arg(index, 4, 16);
            QVERIFY(mProject->addIndex(0, index, object));
        }
        read(path, QStringLiteral("0x1000"));
        // Only 0x2100 is selected. What happens to the other two comes from the instructions and
        // not from the selection.
        itemOf(mUi->lbObjects, 0x2100)->setSelected(true);
        mUi->btnImport->click();
        const bool csv = suffix == QLatin1String("csv");
        QVERIFY(mProject->existsIndex(0, 0x2100));
        // The copy line replaces the old object with one named "Source value"; for ICSV the old
        // name stays.
        QCOMPARE(mProject->getIndexName(0, 0x2000), csv ? QStringLiteral("Source value") : QStringLiteral("Old 2000"));
        QCOMPARE(mProject->existsIndex(0, 0x2200), !csv);
        // Absent for both suffixes.
        QVERIFY(!mProject->existsIndex(0, 0x2300));
    }

    // The EDS option takes the file's descriptive sections over, for the
    // kinds "eds" and "dcf" only.
    void fileInfoOfEdsFiles_data()
    {
        // ticked is the state of the option box, taken whether the product name of the file is
        // expected in the project.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("taken");
        QTest::newRow("eds ticked") << "io.eds" << true << true;
        QTest::newRow("eds not ticked") << "io.eds" << false << false;
        QTest::newRow("dcf ticked") << "io.dcf" << true << true;
        // The complete suffix is "rev2.eds" and neither "eds" nor "dcf", so the tick has no
        // effect.
        QTest::newRow("two suffixes") << "io.rev2.eds" << true << false;
    }
    void fileInfoOfEdsFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, ticked);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(slaveEds(), path));
        read(path, QStringLiteral("0x6000"));
        mUi->chIncludeMultiple->setChecked(ticked);
        // No row is selected, so the descriptive sections are taken over apart from any object.
        mUi->btnImport->click();
        // One key stands for the sections: "IO slave" is the product name in the file.
        QCOMPARE(mProject->getDescriptionSetting(QStringLiteral("ProductName")) == QLatin1String("IO slave"), taken);
    }

    // The rules as the rows show them: lower case, a run of white space between words becomes one
    // underscore, other characters that C does not allow are dropped, and a result that would be
    // no usable C name is changed.
    void variableNameForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form");
        // The two blanks give a single underscore and the dash vanishes, hence "8bit" and not
        // "8_bit".
        QTest::newRow("blanks and dash") << "Digital Input  8-Bit" << "digital_input_8bit";
        QTest::newRow("outer blanks") << "  Serial-Number " << "serialnumber";
        QTest::newRow("tab") << "Analog\tInput" << "analog_input";
        QTest::newRow("brackets") << "Sensor Sampling Rate (Hz)" << "sensor_sampling_rate_hz";
        // The percent sign is dropped first, and the blanks left on both sides of it join into one
        // underscore.
        QTest::newRow("percent") << "Valve 1 % open" << "valve_1_open";
        // A C identifier must not start with a digit, so "v_" goes in front.
        QTest::newRow("leading digit") << "1st Value" << "v_1st_value";
        // Lower case would make this abs, a function of the C library; the underscore at the end
        // keeps the names apart. In the next row the whole name differs from abs, so it needs
        // none.
        QTest::newRow("C library function") << "ABS" << "abs_";
        QTest::newRow("C library function among words") << "ABS fault info" << "abs_fault_info";
    }
    void variableNameForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        QCOMPARE(FileImportDialog::variableNameForm(name), form);
    }

    // In the window: a device's objects imported as application variables
    // get names that are C identifiers, none of them a name the C library
    // has; the project passes the check, and every generated file
    // compiles with the generated declarations alone.
    void applicationVariablesCompile()
    {
        WindowFixture fixture({"ozl", "-hidden"}, "1");
        // Settings of the project that have to be in the database before the generation at the end
        // runs on it.
        for (const auto& [item, value] : {std::pair{"co_node_id", "1"}, {"co_timer_interval", "1000"},
                                          {"receivebuffersize", "10"}, {"transmitbuffersize", "10"}})
            QVERIFY(fixture.database.setGeneralSetting(QLatin1String(item), QLatin1String(value)));
        fixture.window->form()->action_Import_File->setEnabled(true);
        fixture.window->form()->action_Import_File->trigger();
        auto* dialog = fixture.window->findChild<FileImportDialog*>();
        QVERIFY(dialog);
        FileImportDialogForm* ui = dialog->form();
        ui->edtFilePath->setText(TestFixtures::own(QStringLiteral("eds/shapes/c_names.eds")));
        ui->edtLow->setText(QStringLiteral("0x1000"));
        ui->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isReading(), kReadTimeout);
        // The communication objects go in as managed variables (choice 0), the device's own as
        // application variables (choice 1), in two imports of the same Read.
        const QList<quint16> communication = {0x1000, 0x1001, 0x1017, 0x1018};
        const QList<quint16> application = {0x2000, 0x2001, 0x2002, 0x2003, 0x2004};
        for (const auto& [indices, choice] : {std::pair{communication, 0}, {application, 1}}) {
            // Otherwise the communication objects would still be selected and would go in again as
            // application variables in the second round.
            ui->lbObjects->clearSelection();
            for (const quint16 index : indices)
                itemOf(ui->lbObjects, index)->setSelected(true);
            ui->cbImplementation->setCurrentIndex(choice);
            ui->btnImport->click();
        }
        // The label tells of the latest import only, the five application objects.
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("5 objects imported as application variables."));
        ObjectDataBase& db = fixture.database;
        // subs and names belong together by position. 0x2004 is an array, so its sub-indices 1 and
        // 2 are elements 0 and 1 of one variable.
        const QList<std::pair<quint16, quint8>> subs = {{0x2000, 0}, {0x2001, 0}, {0x2002, 0}, {0x2003, 0}, {0x2004, 1}, {0x2004, 2}};
        const QStringList names = {"sensor_sampling_rate_hz", "valve_1_open", "abs_", "index_", "analog_input_mv[0]",
                                   "analog_input_mv[1]"};
        for (int i = 0; i < subs.size(); ++i) {
            const ObjectDataBase::SUBINDEX_DATA_T data = subOf(db, subs.at(i).first, subs.at(i).second);
            QCOMPARE(int(data.implementation), 2);
            QCOMPARE(data.varname, names.at(i));
        }

        QTemporaryDir out;
        const QString log = GenerationRun::run(db, out.path(), false);
        // Both are needed: a run that stops early might log no error, and one that finishes might
        // still have logged some.
        QVERIFY2(!log.contains(QLatin1String("Error")) && log.contains(QLatin1String("Generation finished.")),
                 qPrintable(log));
        QFile header(out.filePath(QStringLiteral("gen_extern_decl.h")));
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString declarations = QString::fromUtf8(header.readAll());
        // The array is declared once and without a size, although it has two entries in the object
        // dictionary.
        for (const char* line : {"extern UNSIGNED16\tsensor_sampling_rate_hz;", "extern UNSIGNED8\tabs_;",
                                 "extern UNSIGNED16\tindex_;", "extern INTEGER16\tanalog_input_mv[];"})
            QVERIFY2(declarations.contains(QLatin1String(line)), qPrintable(declarations));
        const QStringList sources = QDir(out.path()).entryList({QStringLiteral("*.c")}, QDir::Files);
        QVERIFY(sources.contains(QStringLiteral("gen_objdict.c")));
        // The window's new projects use the newer initialisation structures.
        QStringList flags;
        if (ProjectOptions::read(&db).newInitStructure)
            flags << QStringLiteral("-DSTUB_NEW_INIT_STRUCTURE");
        // One call for each file, so the failure text names the source it belongs to.
        for (const QString& source : sources) {
            const QString messages = CCompiler::syntaxErrors({out.filePath(source)}, {out.path()}, flags);
            QVERIFY2(messages.isEmpty(), qPrintable(source + QLatin1Char('\n') + messages));
        }
    }

    // Closing deletes the dialog; a Read still running keeps its importer
    // and reading database until its thread has ended.
    void closingDuringARead()
    {
        // Made with new and without a smart pointer, since closing deletes the dialog; an owner
        // here would delete it a second time.
        auto* dialog = new FileImportDialog();
        dialog->setDatabase(mProject.get());
        dialog->form()->edtFilePath->setText(slaveEds());
        dialog->show();
        dialog->form()->btnRead->click();
        // Taken after the click, because the Read makes the importer and the database, and before
        // the close, because the dialog is the only way to reach them.
        QPointer<BaseDataImporter> importer(dialog->importer());
        QPointer<ObjectDataBase> reading(dialog->readingDatabase());
        QPointer<FileImportDialog> guard(dialog);
        QVERIFY(importer && reading);
        // No events have been processed after the click, so the dialog still counts as reading
        // when it is closed.
        dialog->close();
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(importer.isNull(), kReadTimeout);
        // Checked without a wait: by the time the importer is gone, the database it wrote into
        // must be gone too.
        QVERIFY(reading.isNull());
    }

    // EnergyBus without expert mode: the range is fixed to 0x2000-0x5FFF.
    void expertModeOfTheEnergyBusEdition()
    {
        // Under the normal application name the call must change nothing; the edition is
        // recognised by that name.
        mDialog->setExpertMode(false);
        QVERIFY(mUi->edtLow->isEnabled());
        QCOMPARE(mUi->edtLow->text(), QStringLiteral("0x6000"));
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Quorrel"));
        mDialog->setExpertMode(false);
        QVERIFY(!mUi->edtLow->isEnabled());
        QVERIFY(!mUi->edtHigh->isEnabled());
        QCOMPARE(mUi->edtLow->text(), QStringLiteral("0x2000"));
        QCOMPARE(mUi->edtHigh->text(), QStringLiteral("0x5FFF"));
        // Expert mode only unlocks the fields. The range stays at the fixed values and does not go
        // back to 0x6000.
        mDialog->setExpertMode(true);
        QVERIFY(mUi->edtLow->isEnabled());
        QCOMPARE(mUi->edtLow->text(), QStringLiteral("0x2000"));
        // The name belongs to the whole process, and other tests compare box titles with it or
        // read settings, so it is put back.
        QCoreApplication::setApplicationName(name);
    }

    // Every EDS of the fixtures reads and imports whole; the project's
    // object dictionary then compiles, or the generator names what it
    // cannot store.
    void everyFixtureEdsImports_data()
    {
        // refusal is the text the generator has to report, or empty when the object dictionary
        // must compile.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refusal");
        QStringList paths;
        QDirIterator own(TestFixtures::own(QString()), {QStringLiteral("*.eds")}, QDir::Files,
                         QDirIterator::Subdirectories);
        while (own.hasNext())
            paths << own.next();
        // A directory is walked in no fixed order; sorting keeps the rows the same from one
        // machine to the next.
        paths.sort();
        for (const QString& path : qAsConst(paths))
            QTest::newRow(qPrintable(QDir(TestFixtures::own(QString())).relativeFilePath(path)))
                << path << generatorRefusal(path);
        const QStringList shared = TestFixtures::files(TestFixtures::shared(QStringLiteral("eds")), {QStringLiteral("*.eds")});
        for (const QString& path : shared)
            QTest::newRow(qPrintable(QStringLiteral("shared ") + QFileInfo(path).fileName())) << path << generatorRefusal(path);
        // Keeps a row in the report when there are no shared files, so that the test shows as
        // skipped instead of silently having fewer rows.
        if (shared.isEmpty())
            QTest::newRow("shared EDS files") << TestFixtures::shared(QStringLiteral("eds/DS301_profile.eds")) << QString();
    }
    void everyFixtureEdsImports()
    {
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        OZL_SKIP_WITHOUT_FIXTURE(path);
        // A project with an empty line instead of the one from init(), so the dictionary generated
        // below holds nothing but the objects of this file.
        ObjectDataBase db;
        ProjectBuilder project(db);
        project.line(0, LineKind::CANopen);
        QVERIFY2(project.ok(), qPrintable(project.error()));
        mDialog->setDatabase(&db);
        DialogAnswerer answers;
        read(path, QStringLiteral("0x1000"));
        // A box during the Read would mean that the importer complained about a fixture.
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('\n')));
        QVERIFY(mUi->lbObjects->count() > 0);
        mUi->lbObjects->selectAll();
        mUi->cbImplementation->setCurrentIndex(0);
        mUi->btnImport->click();
        // An array or record without sub-objects is left out and named.
        ObjectDataBase& reading = *mDialog->readingDatabase();
        QStringList empty;
        // Goes by the reading database and not by the list, so an object the list left out would
        // be noticed here as missing from the project.
        for (const quint16 index : reading.getIndices(FileImportDialog::kReadLine)) {
            ObjectDataBase::INDEX_DATA_T object;
            QVERIFY(reading.getIndexData(FileImportDialog::kReadLine, index, object));
            // An object of type 7 is expected in the project even without sub-indices; any other
            // type without them belongs in the label.
            if (object.objecttype != 7 && reading.getSubIndices(FileImportDialog::kReadLine, index, 0).isEmpty())
                empty << QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
            else
                QVERIFY2(db.existsIndex(0, index), qPrintable(QString::number(index, 16)));
        }
        // Listed rows less those left out: with 20 rows and one empty array the label has to say
        // 19.
        QString report = QStringLiteral("%1 objects imported as managed variables.")
                             .arg(mUi->lbObjects->count() - empty.size());
        if (!empty.isEmpty())
            report += QStringLiteral(" Not imported, objects without sub-objects: %1.").arg(empty.join(", "));
        QCOMPARE(mUi->lblObjCount->text(), report);

        QTemporaryDir out;
        const QString error = ObjDictFixture::runGenerator(db, out.path(), false);
        // A file with an expected refusal ends here: the message has to contain the text, and
        // there is no dictionary to compile.
        if (!refusal.isEmpty()) {
            QVERIFY2(error.contains(refusal), qPrintable(error));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The generated source includes headers that a run of this generator alone does not write,
        // so they have to be there before the compiler starts.
        QVERIFY(ObjDictFixture::writeCompileHeaders(out.path(), false, db));
        const QString messages = CCompiler::syntaxErrors({out.filePath(QStringLiteral("gen_objdict.c"))}, {out.path()});
        QVERIFY2(messages.isEmpty(), qPrintable(messages));
    }

private:
    // Reads a file with the range from low to 0xFFFF and returns after the Read has ended, so the
    // caller can select rows at once. Options that a Read presets, such as the implementation
    // choice, have to be set after this call.
    void read(const QString& path, const QString& low)
    {
        mUi->edtFilePath->setText(path);
        mUi->edtLow->setText(low);
        mUi->edtHigh->setText(QStringLiteral("0xFFFF"));
        mUi->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
    }

    // Declared before the dialog and so destroyed after it, as the dialog points to it.
    std::unique_ptr<ObjectDataBase> mProject;
    std::unique_ptr<FileImportDialog> mDialog;
    // Comes from mDialog->form() and is fetched anew by init(); it must not be used once the
    // dialog is reset.
    FileImportDialogForm* mUi = nullptr;
};

// Supplies main() with the application object and runs the slots. The class is declared in a
// source file, so its moc output has to be included below.
QTEST_MAIN(TestFileImportDialog)
#include "tst_fileimportdialog.moc"
