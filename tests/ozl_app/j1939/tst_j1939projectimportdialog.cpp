#include "basedataimporter.h"
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "import/fileimportdialog.h"
#include "import/importnotesview.h"
#include "import/lineimportdialogform.h"
#include "j1939/j1939projectimportdialog.h"
#include "import/lineimportfixture.h"
#include "objectdatabase.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

#include <memory>

using namespace lineimportfixture;

namespace {

// In milliseconds. This is an upper limit and no fixed wait, since the polling checks end as soon
// as the read does.
constexpr int kReadTimeout = 30000;
const QColor kRed(255, 25, 25);

// The tool setting of the last chosen file.
const QString kPathKey = QStringLiteral("General/j1939importpath");

// The filter hides rows and does not remove them, so count() includes them. visibleOnly leaves
// them out.
QStringList rowTexts(const QListWidget* list, bool visibleOnly = false)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (!visibleOnly || !list->item(row)->isHidden())
            texts << list->item(row)->text();
    }
    return texts;
}

// Finds the row of a PGN in texts such as "0xfeca - Component Identification". The blank added to
// "start" closes the number, so 0xfec does not find 0xfeca, and since the match begins at the
// start of the text, 0xfeca does not find 0x1feca. Returns null without a match, so callers that
// use the result directly must name a row that is listed.
QListWidgetItem* rowOf(const QListWidget* list, const QString& start)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().startsWith(start + QLatin1Char(' ')))
            return list->item(row);
    }
    return nullptr;
}

}  // namespace

class TestJ1939ProjectImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpGuiTestApplication();
        QVERIFY(mDir.isValid());
        mSource = mDir.filePath(QStringLiteral("source.pxap"));
        QVERIFY(writeSourceProject(mSource));
    }

    // Runs before each test and each data row, so each one begins with nothing read, nothing
    // selected and no message recorded.
    void init()
    {
        // kPathKey lies in this group, so a path stored by an earlier test is dropped and the new
        // dialog starts with ".".
        ToolSettings::settings().remove(QStringLiteral("General"));
        mAnswers = std::make_unique<DialogAnswerer>();
        // This deletes the project of the test before. No dialog points to it any more, because
        // cleanup has already destroyed the dialog.
        mProject = std::make_unique<ObjectDataBase>();
        QVERIFY(buildTarget(*mProject));
        mDialog = std::make_unique<J1939ProjectImportDialog>();
        QVERIFY(mDialog->setDatabase(mProject.get()));
        mDialog->setLine(0);
        // Belongs to the dialog, so it has to be fetched again for each new one.
        ui = mDialog->form();
    }

    void cleanup()
    {
        // The dialog goes first, while the project it points to still exists.
        mDialog.reset();
        mAnswers.reset();
        // The handler is static and outlives the test, while the one in choosingAFile refers to
        // local variables of that test. It must not stay installed.
        FileDialogs::setHandler(nullptr);
    }

    // A new dialog starts from the stored path with source line and read
    // direction enabled, whatever the path names.
    void constructionReadsThePath()
    {
        QCOMPARE(mDialog->windowTitle(), QStringLiteral("J1939 project import dialog"));
        QCOMPARE(ui->edtFilePath->text(), QStringLiteral("."));
        QCOMPARE(ui->edtLow->text(), QStringLiteral("0x0000"));
        // 0x03FFFF is the highest 18-bit number, so the default range takes in every PGN.
        QCOMPARE(ui->edtHigh->text(), QStringLiteral("0x03FFFF"));
        QCOMPARE(ui->cbImplementation->currentText(), QStringLiteral("Managed Variables"));
        QVERIFY(!mDialog->busyIndicator()->isVisible());
        // A null database is refused, and the return value says so.
        QVERIFY(!mDialog->setDatabase(nullptr));
        ToolSettings::settings().setValue(kPathKey, QStringLiteral("/x/bus.dbc"));
        // The path is read during construction, so it takes a second dialog to see the value just
        // stored.
        J1939ProjectImportDialog second;
        QCOMPARE(second.form()->edtFilePath->text(), QStringLiteral("/x/bus.dbc"));
        QVERIFY(second.form()->spSrcLine->isEnabled());
        QVERIFY(second.form()->cbTypes->isEnabled());
    }

    // Only a chosen project file (complete suffix exactly "pxap") offers a
    // source line and a read direction; a cancelled choice empties the path
    // and changes nothing else.
    void choosingAFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("project");
        // The complete suffix is all that follows the first dot: net.pxap.bak has "pxap.bak" and
        // my.net.pxap has "net.pxap", and neither equals "pxap". The comparison respects case,
        // which rules out Net.PXAP as well.
        QTest::newRow("project") << "/x/net.pxap" << true;
        QTest::newRow("backup") << "/x/net.pxap.bak" << false;
        QTest::newRow("two dots") << "/x/my.net.pxap" << false;
        QTest::newRow("upper case") << "/x/Net.PXAP" << false;
        QTest::newRow("dbc") << "/x/bus.dbc" << false;
    }
    void choosingAFile()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, project);
        QString asked;
        // Answers in place of the file dialog and records the start folder and the filter it was
        // asked with.
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString&, const QString& folder, const QString& filter) {
            asked = folder + QLatin1Char('|') + filter;
            return chosen;
        });
        // Starts on receive, so that the jump back to index 0 for a file that is no project can be
        // seen. An index set in code emits no activated signal, so the import direction is set
        // separately.
        ui->cbTypes->setCurrentIndex(1);
        ui->rbReceive->setChecked(true);
        ui->btnSelectFile->click();
        QCOMPARE(asked, QStringLiteral(".|Project Files (*.pxap  *.pxap.bak);;brisal files (*.csv);; brisal files "
                                       "(*.bxml);; dbc files (*.dbc);;txt/doc files (*_doc.txt);; XLSX files (*.xlsx)"));
        QCOMPARE(ui->edtFilePath->text(), chosen);
        QCOMPARE(ToolSettings::settings().value(kPathKey).toString(), chosen);
        QCOMPARE(ui->spSrcLine->isEnabled(), project);
        QCOMPARE(ui->cbTypes->isEnabled(), project);
        QCOMPARE(ui->cbTypes->currentIndex(), project ? 1 : 0);
        // The forced read direction leaves the import direction.
        QVERIFY(ui->rbReceive->isChecked());

        // A cancelled file dialog returns an empty string. The path field takes it over, but the
        // tool setting keeps the earlier choice.
        FileDialogs::setHandler([](FileDialogs::Kind, const QString&, const QString&, const QString&) {
            return QString();
        });
        ui->btnSelectFile->click();
        QCOMPARE(ui->edtFilePath->text(), QString());
        QCOMPARE(ToolSettings::settings().value(kPathKey).toString(), chosen);
        QCOMPARE(ui->spSrcLine->isEnabled(), project);
    }

    void pickingAReadDirectionPreselectsTheImportDirection()
    {
        // The signal is emitted by hand because QComboBox sends activated for a user's choice and
        // not for setCurrentIndex. The preselection thus follows the user alone, and a direction
        // set in code leaves the buttons as they are.
        emit ui->cbTypes->activated(1);
        QVERIFY(ui->rbReceive->isChecked());
        QVERIFY(!ui->rbTransmit->isChecked());
        emit ui->cbTypes->activated(0);
        QVERIFY(ui->rbTransmit->isChecked());
        QVERIFY(!ui->rbReceive->isChecked());
    }

    // The importer follows the last suffix, lower-cased; a documentation
    // text needs "doc" in its base name. Only a workbook shows the busy
    // indicator while it is read.
    void readPicksTheImporter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("importer");
        QTest::newRow("project") << "net.pxap" << "PXAPImporter";
        QTest::newRow("project upper case") << "Net.PXAP" << "PXAPImporter";
        // Here the last suffix counts, unlike in choosingAFile, so my.net.pxap and Net.PXAP are
        // read as projects although choosing them offers no source line.
        QTest::newRow("project two dots") << "my.net.pxap" << "PXAPImporter";
        QTest::newRow("annex") << "annex.csv" << "J1939Importer";
        QTest::newRow("xml") << "groups.bxml" << "BoatXMLImporter";
        QTest::newRow("dbc") << "bus.DBC" << "DBCImporter";
        QTest::newRow("documentation") << "report_doc.txt" << "DOCTXTImporter";
        QTest::newRow("workbook") << "annex.xlsx" << "J1939XLSXImporter";
        QTest::newRow("backup") << "net.pxap.bak" << "";
        QTest::newRow("text") << "report.txt" << "";
        // The base name ends at the first dot and is just "my", which has no "doc" in it, so the
        // file is refused. In report_doc.txt the base name is "report_doc".
        QTest::newRow("doc after the first dot") << "my.report_doc.txt" << "";
    }
    void readPicksTheImporter()
    {
        QFETCH(QString, name);
        QFETCH(QString, importer);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // An empty file is enough, because the importer is chosen by the name and the file only
        // has to be readable.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ui->edtFilePath->setText(path);
        ui->btnRead->click();
        // An empty importer name marks the refused formats. For them no importer is created, and
        // the read button must stay usable.
        if (importer.isEmpty()) {
            QCOMPARE(mAnswers->texts, QStringList{"File error"});
            QCOMPARE(mAnswers->informativeTexts, QStringList{"Format of  " + path + " is not supported."});
            QVERIFY(!mDialog->importer());
            QVERIFY(ui->btnRead->isEnabled());
            return;
        }
        // These checks come before events are processed again, so they see the dialog while the
        // read is still running, with its button disabled.
        QVERIFY(mDialog->importer());
        QCOMPARE(QString::fromLatin1(mDialog->importer()->metaObject()->className()), importer);
        // 255 is the working line of the import. readListsTheGroupsOfTheReadDirection checks that
        // the project gets no such line.
        QCOMPARE(mDialog->importer()->currentLine(), quint8(255));
        QVERIFY(!ui->btnRead->isEnabled());
        QCOMPARE(mDialog->busyIndicator()->isVisible(), name.endsWith(QLatin1String(".xlsx")));
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
        QVERIFY(!mDialog->busyIndicator()->isVisible());
        QVERIFY(ui->btnRead->isEnabled());
    }

    // The done-when case: the groups of the read direction, in ascending
    // order, those the target line holds in red; the project is not touched
    // and gets no working line.
    void readListsTheGroupsOfTheReadDirection_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("count");
        // Both groups are listed, but just 0xfeca is already a transmit group of the target, so
        // one of the two is red. The sentence about red groups is left out when there are none, as
        // in the next row.
        QTest::newRow("transmit") << 0
                                  << QStringList{"0xfeca - Component Identification", "0x1feca - Data page twin"}
                                  << "2 PGNs read. (1 red PGNs already exist in project. Import overwrites them.)";
        QTest::newRow("receive") << 1 << QStringList{"0xfef1 - Cruise Control"} << "1 PGNs read.";
    }
    void readListsTheGroupsOfTheReadDirection()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, rows);
        QFETCH(QString, count);
        const QStringList projectBefore = groupsOfLine0();
        read(mSource, direction);
        QCOMPARE(rowTexts(ui->lbObjects), rows);
        QCOMPARE(ui->lblObjCount->text(), count);
        // Index 0 of the read direction box stands for transmit, 0x55, and index 1 for receive,
        // 0x77.
        QCOMPARE(mDialog->readDirection(), quint8(direction == 0 ? 0x55 : 0x77));
        for (int row = 0; row < ui->lbObjects->count(); ++row) {
            // An item without a foreground of its own returns a brush of style NoBrush, so the
            // style is checked besides the colour.
            const bool red = ui->lbObjects->item(row)->foreground().color() == kRed
                             && ui->lbObjects->item(row)->foreground().style() != Qt::NoBrush;
            QCOMPARE(red, direction == 0 && row == 0);
        }
        // The groups wait in a database of their own until Import is clicked, so a read alone
        // cannot change the project.
        QVERIFY(mDialog->stagingDatabase() != mProject.get());
        QVERIFY(!mProject->existsNode(255));
        QCOMPARE(groupsOfLine0(), projectBefore);
    }

    // Import replaces the group of the target direction with the staged one
    // and all its SPNs; the implementation choice forces 0 or 2 or keeps
    // each SPN's own.
    void importReplacesTheGroup_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<int>>("implementations");
        // The two numbers belong to SPN 586 and 587. In the source they are 0 and 2, as the last
        // row shows, and the first two choices overwrite both with one value.
        QTest::newRow("managed") << 0 << QList<int>{0, 0};
        QTest::newRow("application") << 1 << QList<int>{2, 2};
        QTest::newRow("as in source") << 2 << QList<int>{0, 2};
    }
    void importReplacesTheGroup()
    {
        QFETCH(int, choice);
        QFETCH(QList<int>, implementations);
        read(mSource, 0);
        rowOf(ui->lbObjects, "0xfeca")->setSelected(true);
        // Read as transmit and imported as receive: the two directions are independent, and the
        // import direction has to be written into the group and into each of its SPNs.
        ui->rbReceive->setChecked(true);
        ui->cbImplementation->setCurrentIndex(choice);
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("1 PGNs imported."));
        QVERIFY(ui->btnImport->isEnabled());

        ObjectDataBase::PGN group;
        QVERIFY(mProject->getPGNData(0, 0xFECA, 0x77, group));
        QCOMPARE(group.name, QStringLiteral("Component Identification"));
        QCOMPARE(int(group.direction), 0x77);
        QCOMPARE(mProject->getSPNs(0, 0xFECA, 0x77), (QList<quint32>{586, 587}));
        QList<int> found;
        for (const quint32 number : mProject->getSPNs(0, 0xFECA, 0x77)) {
            ObjectDataBase::SPN spn;
            QVERIFY(mProject->getSPNData(0, 0xFECA, 0x77, number, spn));
            QCOMPARE(int(spn.direction), 0x77);
            found << spn.implementation;
        }
        QCOMPARE(found, implementations);
        // The group is replaced and not merged, so no other SPN may be left in it. existsSPN takes
        // the SPN number before the direction, the other way round than getSPNData.
        QVERIFY(!mProject->existsSPN(0, 0xFECA, 999, 0x77));
        // The transmit group of the project stays as it was.
        QCOMPARE(mProject->getPGNName(0, 0xFECA, 0x55), QStringLiteral("Old transmit"));
        QCOMPARE(mProject->getSPNs(0, 0xFECA, 0x55), QList<quint32>{998});
        // 0x1FECA was listed but not selected. It differs from 0xFECA in the data page bit alone,
        // so a match on the lower 16 bits would show up here.
        QVERIFY(!mProject->existsPGN(0, 0x1FECA, 0x77));
    }

    // Imported as application variables, an SPN without a variable name
    // gets the one the DBC import gives its signal, unique in the project,
    // and a note says so; the other choices leave the names alone.
    void applicationVariablesGetNames_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("notes");
        // The rule makes "spn586" for the nameless SPN 586. The project already uses that name, so
        // it becomes "spn586_2". SPN 587 brings the name "model" and keeps it, so there is one
        // note and not two.
        QTest::newRow("application")
            << 1 << QStringList{"spn586_2", "model"}
            << QStringList{"SPN 586 (SPN 586) of PGN 65226 has no variable name in the file; it is named spn586_2."};
        QTest::newRow("managed") << 0 << QStringList{"", "model"} << QStringList{};
        // SPN 586 has implementation 0 in the source and keeps it with this choice. It does not
        // become an application variable and needs no name.
        QTest::newRow("as in source") << 2 << QStringList{"", "model"} << QStringList{};
    }
    void applicationVariablesGetNames()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, names);
        QFETCH(QStringList, notes);
        // The project's transmit group already uses the name the rule makes.
        ObjectDataBase::SPN own;
        QVERIFY(mProject->getSPNData(0, 0xFECA, 0x55, 998, own));
        // Implementation 2 marks an application variable. The name is taken in the transmit group
        // while the import goes to the receive group, so the search for a free name must cover the
        // whole project.
        own.implementation = 2;
        own.varname = QStringLiteral("spn586");
        QVERIFY(mProject->addSPN(0, 0xFECA, 0x55, 998, own));
        read(mSource, 0);
        rowOf(ui->lbObjects, "0xfeca")->setSelected(true);
        ui->rbReceive->setChecked(true);
        ui->cbImplementation->setCurrentIndex(choice);
        ui->btnImport->click();
        QStringList found;
        for (const quint32 number : mProject->getSPNs(0, 0xFECA, 0x77)) {
            ObjectDataBase::SPN spn;
            QVERIFY(mProject->getSPNData(0, 0xFECA, 0x77, number, spn));
            found << spn.varname;
        }
        QCOMPARE(found, names);
        QCOMPARE(ui->importNotes->notes(), notes);
    }

    // The filter hides rows regardless of case and never drops a selection;
    // a new read shows all its rows.
    void filterHidesRowsButKeepsTheSelection()
    {
        read(mSource, 0);
        // The next filter hides this row, and the import below has to copy it all the same.
        rowOf(ui->lbObjects, "0x1feca")->setSelected(true);
        ui->leFilter->setText(QStringLiteral("COMPONENT"));
        QCOMPARE(rowTexts(ui->lbObjects, true), QStringList{"0xfeca - Component Identification"});
        ui->leFilter->setText(QStringLiteral("nothing like it"));
        QVERIFY(rowTexts(ui->lbObjects, true).isEmpty());
        ui->rbTransmit->setChecked(true);
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("1 PGNs imported."));
        QCOMPARE(mProject->getSPNs(0, 0x1FECA, 0x55), QList<quint32>{1});
        // 0xfeca was not selected, so the project's group of that number is not overwritten.
        QCOMPARE(mProject->getPGNName(0, 0xFECA, 0x55), QStringLiteral("Old transmit"));

        // The filter field still holds "nothing like it" during this read, yet both rows are
        // visible afterwards. Clearing the field then changes nothing.
        read(mSource, 0);
        QCOMPARE(rowTexts(ui->lbObjects, true).size(), 2);
        ui->leFilter->clear();
        QCOMPARE(rowTexts(ui->lbObjects, true).size(), 2);
    }

    // The count says what was copied: nothing without a selection or when
    // the project refuses the writes; no direction, no copy.
    void importCountsOnlyCopiedGroups()
    {
        read(mSource, 0);
        const QStringList before = groupsOfLine0();
        // Neither direction is chosen in a new dialog, so this click ends at the message before
        // anything is copied.
        ui->btnImport->click();
        QCOMPARE(mAnswers->texts,
                 QStringList{"Either Receive or Transmit direction must be selected for the imported PGNs."});
        ui->rbTransmit->setChecked(true);
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("0 PGNs imported."));

        // With all rows selected, the 0 below can only come from the refused writes and not from
        // an empty selection.
        ui->lbObjects->selectAll();
        mProject->setBlocked(true);
        ui->btnImport->click();
        mProject->setBlocked(false);
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("0 PGNs imported."));
        QCOMPARE(groupsOfLine0(), before);
        // The failed import left the list and the selection as they were, so the same click now
        // copies both groups.
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("2 PGNs imported."));
    }

    // An unreadable file changes nothing; a refused format drops what the
    // last read listed, so that Import cannot copy it.
    void refusedFilesAndTheList()
    {
        read(mSource, 0);
        // An empty path names no readable file, which the message shows as two blanks in a row.
        // The list of the read before stays, with its 2 rows.
        ui->edtFilePath->setText(QString());
        ui->btnRead->click();
        QCOMPARE(mAnswers->informativeTexts, QStringList{"File  is not readable."});
        QCOMPARE(ui->lbObjects->count(), 2);

        // This file exists and can be opened, but its base name has no "doc", so it is the format
        // that is refused.
        const QString notes = mDir.filePath(QStringLiteral("notes.txt"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ui->edtFilePath->setText(notes);
        ui->btnRead->click();
        // The answerer still holds the message of the first refusal, so the newest one is taken.
        QCOMPARE(mAnswers->informativeTexts.last(), "Format of  " + notes + " is not supported.");
        QCOMPARE(ui->lbObjects->count(), 0);
        QCOMPARE(ui->lblObjCount->text(), QString());
        // The staging database goes together with the list. Import finds nothing to copy
        // afterwards, but still writes its count.
        QVERIFY(!mDialog->stagingDatabase());
        ui->rbTransmit->setChecked(true);
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("0 PGNs imported."));
    }

    // An importer's error is shown as it comes; the read still ends.
    void importerErrorsAreShown()
    {
        const QString broken = mDir.filePath(QStringLiteral("broken.bxml"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both elements are left open, so the XML ends too early for the importer that the suffix
        // bxml selects.
        file.write("<PGNs><PGNInfo>");
        file.close();
        read(broken, 0);
        QCOMPARE(mAnswers->titles, QStringList{"J1939 Varnafold"});
        QCOMPARE(mAnswers->texts.size(), 1);
        // The wording is left to the importer, so the test only asks for a text that is not empty.
        QVERIFY2(!mAnswers->texts.first().isEmpty(), "no error text");
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("0 PGNs read."));
    }

    void closeDeletesTheDialog()
    {
        // The test gives up ownership because the dialog deletes itself when it is closed. If
        // mDialog still held it, cleanup would delete it a second time. The QPointer turns null
        // once the dialog is gone.
        QPointer<J1939ProjectImportDialog> dialog = mDialog.release();
        dialog->show();
        dialog->form()->btnCancel->click();
        QVERIFY(!dialog->isVisible());
        // The dialog is hidden at once but deleted later by the event loop, so this check polls.
        QTRY_VERIFY(dialog.isNull());
    }

    // The window's import action opens the dialogs the line's protocols
    // ask for, each once and without blocking.
    void importActionOpensTheDialogsOfTheLine_data()
    {
        QTest::addColumn<QString>("lineType");
        QTest::addColumn<bool>("cia510");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("dialogs");
        const QString canopen = QStringLiteral("File Import");
        const QString j1939 = QStringLiteral("J1939 project import dialog");
        const QString rawcan = QStringLiteral("RawCAN project import dialog");
        // The line type is a code and no sum of bits: 1, 2 and 4 are single protocols, 5 is
        // CANopen with J1939, 6 is CANopen with raw CAN, and 7 is J1939 with raw CAN.
        QTest::newRow("CANopen") << "1" << false << "" << QStringList{canopen};
        QTest::newRow("J1939") << "2" << false << "" << QStringList{j1939};
        // The setting cia510serversupport makes a J1939 line ask for the CANopen import as well.
        QTest::newRow("J1939 serving CANopen") << "2" << true << "" << QStringList{canopen, j1939};
        QTest::newRow("raw CAN") << "4" << false << "" << QStringList{rawcan};
        // For line type 5 the page in front decides: a page of one protocol opens that protocol's
        // dialog alone, a common page opens both.
        QTest::newRow("both on a common page") << "5" << false << "Common Settings" << QStringList{canopen, j1939};
        QTest::newRow("both on the objects")
            << "5" << false << "CANopen Object Dictionary" << QStringList{canopen};
        QTest::newRow("both on the signals") << "5" << false << "J1939 Signal Definition" << QStringList{j1939};
        QTest::newRow("CANopen and raw CAN") << "6" << false << "" << QStringList{canopen, rawcan};
        QTest::newRow("J1939 and raw CAN") << "7" << false << "" << QStringList{j1939, rawcan};
    }
    void importActionOpensTheDialogsOfTheLine()
    {
        QFETCH(QString, lineType);
        QFETCH(bool, cia510);
        QFETCH(QString, page);
        QFETCH(QStringList, dialogs);
        // Each row gets its own window, because the fixture takes the line type when it is built
        // and dialogs opened for one row must not be counted in the next.
        WindowFixture program({"ozl", "-hidden"}, lineType);
        if (cia510)
            QVERIFY(program.database.setJ1939Setting(QStringLiteral("cia510serversupport"), QStringLiteral("1")));
        PxaMainWindow* window = program.window.get();
        if (!page.isEmpty()) {
            QWidget* shown = window->page(page);
            // The page must also be in the tool box, because setCurrentWidget can only bring
            // forward a widget that the box contains.
            QVERIFY2(shown && window->form()->tbMain->indexOf(shown) >= 0, qPrintable(page));
            window->form()->tbMain->setCurrentWidget(shown);
        }
        // Start-up enables the action.
        window->form()->action_Import_File->setEnabled(true);
        window->form()->action_Import_File->trigger();
        QStringList opened;
        // Direct children are enough, and a dialog that belongs to another dialog is not counted.
        // Visible and not modal together show that the action opened it without blocking the
        // window.
        for (QDialog* dialog : window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (dialog->isVisible() && !dialog->isModal())
                opened << dialog->windowTitle();
        }
        // Both lists are sorted, since the order in which the dialogs open is not part of the
        // test.
        opened.sort();
        dialogs.sort();
        QCOMPARE(opened, dialogs);
        // After a second trigger there must still be one dialog of a kind where one is expected
        // and none elsewhere. The bool from contains, turned into an int, is that 1 or 0.
        window->form()->action_Import_File->trigger();
        QCOMPARE(window->findChildren<J1939ProjectImportDialog*>().size(),
                 int(dialogs.contains("J1939 project import dialog")));
        QCOMPARE(window->findChildren<RawCANProjectImportDialog*>().size(),
                 int(dialogs.contains("RawCAN project import dialog")));
        if (auto* j1939 = window->findChild<J1939ProjectImportDialog*>())
            QCOMPARE(j1939->line(), quint8(0));
    }

private:
    // Reads a file and returns when the read has ended. "direction" is the index in the read
    // direction box, 0 for transmit and 1 for receive, and not 0x55 or 0x77.
    void read(const QString& path, int direction)
    {
        ui->edtFilePath->setText(path);
        ui->spSrcLine->setValue(1);
        // Set in code, the index emits no activated signal, so the import direction is not
        // preselected. importCountsOnlyCopiedGroups needs that for its first message.
        ui->cbTypes->setCurrentIndex(direction);
        ui->btnRead->click();
        // The polling keeps the event loop running, so the dialog can take in the end of the read
        // meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
    }

    QStringList groupsOfLine0()
    {
        QStringList groups;
        for (const quint8 direction : {Tx, Rx}) {
            for (const quint32 pgn : mProject->getPGNs(0, direction)) {
                QStringList spns;
                for (const quint32 spn : mProject->getSPNs(0, pgn, direction))
                    spns << QString::number(spn);
                // PGN and direction are written in base 16. The last arg call fills %3 and %4 in
                // one go, so a percent sign in a group's name is not taken for a marker.
                groups << QStringLiteral("%1/%2 %3: %4")
                              .arg(pgn, 0, 16)
                              .arg(direction, 0, 16)
                              .arg(mProject->getPGNName(0, pgn, direction), spns.join(QLatin1Char(',')));
            }
        }
        return groups;
    }

    QTemporaryDir mDir;
    QString mSource;
    std::unique_ptr<DialogAnswerer> mAnswers;
    std::unique_ptr<ObjectDataBase> mProject;
    // Declared after mProject, so it is destroyed before the project it points to, even if cleanup
    // did not do it.
    std::unique_ptr<J1939ProjectImportDialog> mDialog;
    LineImportDialogForm* ui = nullptr;
};

QTEST_MAIN(TestJ1939ProjectImportDialog)
#include "tst_j1939projectimportdialog.moc"
