/*
 * Drives the project transformer window against a fixture tree built once in a temporary folder,
 * by filling its fields, clicking its buttons and reading back labels, messages, settings and
 * files. Each test function, and each data row, gets a fresh window on cleared settings from
 * init(), and cleanup() destroys it again. The tree and the files written into it are shared by
 * the whole run, so output names matter across tests. File dialogs are replaced by a handler that
 * records what was asked.
 */
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "projecttransformer.h"
#include "transformer/projecttranformatorgui.h"
#include "transformer/projecttranformatorguiform.h"
#include "transformerfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace transformerfixture;

class TestTransformerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpGuiTestApplication();
        QVERIFY(mDir.isValid());
        const QString error = makeTree(mDir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init()
    {
        // A window saves its paths when it is destroyed, so the previous test has left its own
        // behind. Clearing must come before the new window is built, since that is when they are
        // read.
        QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName()).clear();
        mWindow = std::make_unique<ProjectTranformatorGui>();
        ui = mWindow->form();
    }
    void cleanup()
    {
        // The handler set in fileButtons() refers to locals of that function, which are gone by
        // now.
        FileDialogs::setHandler(nullptr);
        mWindow.reset();
    }

    void formAndTitle()
    {
        QCOMPARE(mWindow->objectName(), QStringLiteral("ProjectTransformator"));
        // The blank at the end belongs to the expected title.
        QCOMPARE(mWindow->windowTitle(), QStringLiteral("PXA Project Transformer "));
        QCOMPARE(ui->btnStart->text(), QStringLiteral("Start"));
        QVERIFY(ui->lblInfo->text().isEmpty());
    }

    // The paths are written when the window goes and read by the next one,
    // under the plain application name.
    void pathsSurviveARestart()
    {
        ui->edtConfig->setText(path("config.ini"));
        ui->edtMasterproject->setText(QStringLiteral("master.pxap"));
        ui->edtOutput->setText(QStringLiteral("out.pxap"));
        // Destroying the window is what saves the paths. ui belongs to that window, so the rest
        // reads through again.form().
        mWindow.reset();
        QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        QCOMPARE(settings.value("ProjectTransformator/ConfigFilePath").toString(), path("config.ini"));
        // Stored as typed: the relative name is not turned into a full path.
        QCOMPARE(settings.value("ProjectTransformator/OutputFilePath").toString(), QStringLiteral("out.pxap"));

        ProjectTranformatorGui again;
        QCOMPARE(again.form()->edtConfig->text(), path("config.ini"));
        QCOMPARE(again.form()->edtMasterproject->text(), QStringLiteral("master.pxap"));
        QCOMPARE(again.form()->edtOutput->text(), QStringLiteral("out.pxap"));
    }

    void emptyFieldRunsNothing_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("output");
        QTest::newRow("no output") << path("config.ini") << QString();
        QTest::newRow("no config") << QString() << path("out.pxap");
    }
    void emptyFieldRunsNothing()
    {
        QFETCH(QString, config);
        QFETCH(QString, output);
        // Old text is put in first, so that the empty browser below shows that even a refused
        // start clears it.
        ui->textBrowser->setPlainText(QStringLiteral("old message"));
        ui->edtConfig->setText(config);
        ui->edtOutput->setText(output);
        ui->btnStart->click();
        QCOMPARE(ui->lblInfo->text(), QStringLiteral("Specify config and output file above."));
        QVERIFY(ui->textBrowser->toPlainText().isEmpty());
        // No transformer exists until a start gets past the field check; this can be tested
        // because init() builds a new window for each row.
        QVERIFY(!mWindow->transformer());
        QVERIFY(!QFileInfo::exists(path("out.pxap")));
    }

    // What a start shows; each start clears the messages of the one before.
    void startShowsTheOutcome()
    {
        // The failing runs stand between two that report a faulty object, so their empty message
        // text shows the clearing. config.ini completes with the master field empty, while
        // includes/comm.ini then stops for want of a master.
        const struct
        {
            QString config;
            QString master;
            QString label;
            QString messages;
        } runs[] = {
            {path("config.ini"), QString(), "Transformation completed.", "Faulty object description 0x1017"},
            {path("missing.ini"), QString(), "Config file not found.", QString()},
            {path("includes/comm.ini"), QString(), "Master file not set.", QString()},
            {path("config.ini"), path("master.pxap"), "Transformation completed.", "Faulty object description 0x1017"},
        };
        ui->edtOutput->setText(QStringLiteral("window.pxap"));
        QPointer<ProjectTransformer> first;
        for (const auto& run : runs) {
            ui->edtConfig->setText(run.config);
            ui->edtMasterproject->setText(run.master);
            ui->btnStart->click();
            QCOMPARE(ui->lblInfo->text(), run.label);
            QCOMPARE(ui->textBrowser->toPlainText(), run.messages);
            if (!first)
                first = mWindow->transformer();
            QCOMPARE(mWindow->transformer(), first.data());
        }
        // A relative output lands beside the configuration.
        QVERIFY(QFileInfo::exists(path("window.pxap")));
    }

    // Started on the master as output, the window says why and the master
    // stays as it was.
    void outputOntoTheMasterIsRefused()
    {
        QFile master(path("master.pxap"));
        QVERIFY(master.open(QIODevice::ReadOnly));
        const QByteArray before = master.readAll();
        // Closed so that the same QFile can be opened again below; opening an open one fails.
        master.close();
        ui->edtConfig->setText(path("config.ini"));
        // The relative name is resolved beside config.ini and so meets the master itself, as the
        // full path in the message shows. The master field stays empty, so the master comes from
        // the configuration.
        ui->edtOutput->setText(QStringLiteral("master.pxap"));
        ui->btnStart->click();
        QCOMPARE(ui->lblInfo->text(), QStringLiteral("Output file is a file the transformation reads. (%1)")
                                          .arg(QDir::toNativeSeparators(path("master.pxap"))));
        QVERIFY(master.open(QIODevice::ReadOnly));
        QCOMPARE(master.readAll(), before);
        QVERIFY(!QFileInfo::exists(path("master.pxap.bak")));
    }

    void fileButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::newRow("config") << "btnConfig" << "edtConfig" << int(FileDialogs::Kind::Open) << "Open Config file"
                                << "INI (*.ini)";
        QTest::newRow("master") << "btnMaster" << "edtMasterproject" << int(FileDialogs::Kind::Open)
                                << "Open Master project file" << "PXA Project (*.pxap)";
        QTest::newRow("output") << "btnOutput" << "edtOutput" << int(FileDialogs::Kind::Save) << "Save File"
                                << "PXA Project (*.pxap)";
    }
    void fileButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        // Widgets are looked up by object name, so the names in the rows must match those set in
        // the form.
        auto* field = mWindow->findChild<QLineEdit*>(edit);
        QVERIFY(field);
        ui->edtConfig->setText(path("config.ini"));
        // Both config.ini and chosen.file lie in mDir, so the folder offered is mDir.path() in
        // both requests, whichever button is tested.
        field->setText(path("config.ini"));
        // Empty at first, which stands for a cancelled dialog. The handler captures it by
        // reference, so the assignment below changes the second reply.
        QString answer;
        QList<QStringList> asked;
        FileDialogs::setHandler([&](FileDialogs::Kind k, const QString& c, const QString& folder, const QString& f) {
            asked << QStringList{QString::number(int(k)), c, folder, f};
            return answer;
        });
        // Cancelled: the field stays; chosen: the field takes the path.
        mWindow->findChild<QPushButton*>(button)->click();
        QCOMPARE(field->text(), path("config.ini"));
        answer = path("chosen.file");
        mWindow->findChild<QPushButton*>(button)->click();
        QCOMPARE(field->text(), answer);
        const QStringList expected = {QString::number(kind), caption, mDir.path(), filter};
        QCOMPARE(asked, (QList<QStringList>{expected, expected}));
    }

private:
    QString path(const QString& relative) const { return mDir.filePath(relative); }

    QTemporaryDir mDir;
    std::unique_ptr<ProjectTranformatorGui> mWindow;
    ProjectTranformatorGuiForm* ui = nullptr;
};

QTEST_MAIN(TestTransformerWindow)
#include "tst_transformerwindow.moc"
