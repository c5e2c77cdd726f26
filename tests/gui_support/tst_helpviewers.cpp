/*
 * Checks the help dialog and, when FENNIX_HAS_HELP is defined, the viewer that shows a Qt Help
 * collection. Before a test slot runs, init() puts a fresh UrlRecorder in mUrls, and cleanup()
 * drops it afterwards. The dialog tests read from it which URLs were opened and use it to set the
 * answer an open request gets. The pages come from the help fixtures. The collection test first
 * builds its own .qch and .qhc in a temporary directory, then loads them in the viewer.
 */
#include <QProcess>
#include <QTest>

#include <fennixseams.h>
#include <helpviewerdialog.h>
#include <testpaths.h>

#ifdef FENNIX_HAS_HELP
#include <helpbrowser.h>
#include <helpviewer.h>

#include <QHelpEngine>
#include <QHelpLink>
#include <QSplitter>
#include <QTabWidget>
#endif

#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>

class TestHelpViewers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void setFile();
    void topicScrollsAndShows();
    void manualTopicOpensThePdf();
    void showManual();
    void closeHides();
    void helpCollection();

private:
    // Only joins the path and does not check that the file exists, which lets setFile() ask for a
    // missing page.
    QString fixture(const QString& name) const { return TestPaths::fixturesDir() + QStringLiteral("/help/") + name; }
    std::unique_ptr<UrlRecorder> mUrls;
};

void TestHelpViewers::init()
{
    mUrls = std::make_unique<UrlRecorder>();
}

// Qt Test calls this even when a QVERIFY has left the test slot early, so no recorder is carried
// over into the next test.
void TestHelpViewers::cleanup()
{
    mUrls.reset();
}

void TestHelpViewers::setFile()
{
    HelpViewerDialog dialog;
    QVERIFY(dialog.setFile(fixture(QStringLiteral("manual.html"))));
    QCOMPARE(dialog.textBrowser()->source(), QUrl::fromLocalFile(fixture(QStringLiteral("manual.html"))));
    QVERIFY(dialog.textBrowser()->toPlainText().contains(QLatin1String("Introduction")));

    // A failed load must report false and leave the page loaded before on display.
    QVERIFY(!dialog.setFile(fixture(QStringLiteral("missing.html"))));
    QVERIFY(dialog.textBrowser()->toPlainText().contains(QLatin1String("Introduction")));
    dialog.setTitle(QStringLiteral("J1939 Varnafold"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("J1939 Varnafold"));
}

void TestHelpViewers::topicScrollsAndShows()
{
    HelpViewerDialog dialog;
    // The window is kept this small so that the page is taller than the browser; if it all fitted,
    // the scroll bar would stay at 0 and the check below could not pass.
    dialog.resize(300, 120);
    QVERIFY(dialog.setFile(fixture(QStringLiteral("manual.html"))));
    QVERIFY(!dialog.isVisible());
    // Only "Manual" opens the PDF; "manual" is an anchor like any other.
    dialog.setTopic(QStringLiteral("manual"));
    QVERIFY(dialog.isVisible());
    QVERIFY(mUrls->opened.isEmpty());
    // Retried while events are processed, because the scroll position may settle only after the
    // shown dialog has been laid out.
    QTRY_VERIFY(dialog.textBrowser()->verticalScrollBar()->value() > 0);

    // An unknown anchor is no error: the dialog stays open.
    dialog.setTopic(QStringLiteral("no such anchor"));
    QVERIFY(dialog.isVisible());
}

void TestHelpViewers::manualTopicOpensThePdf()
{
    HelpViewerDialog dialog;
    dialog.setTopic(QStringLiteral("Manual"));
    QVERIFY(!dialog.isVisible());
    // Comparing the whole list also proves that the PDF was requested exactly once. The expected
    // path is the default one, as no manual file was set here.
    QCOMPARE(mUrls->opened, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                                      + QStringLiteral("/doc/manual_08541_de.pdf"))});
}

void TestHelpViewers::showManual()
{
    HelpViewerDialog dialog;
    dialog.setManualFile(QStringLiteral("/opt/ozl/doc/manual_08372_en.pdf"));
    QVERIFY(dialog.showManual());
    // With the recorder now answering false, the same call must return false, so the result
    // follows the outcome of the open request.
    mUrls->answer = false;
    QVERIFY(!dialog.showManual());
    // value(0) gives an empty URL if nothing was recorded, so the comparison fails instead of the
    // index running past the end.
    QCOMPARE(mUrls->opened.value(0), QUrl(QStringLiteral("file:///opt/ozl/doc/manual_08372_en.pdf")));
}

void TestHelpViewers::closeHides()
{
    HelpViewerDialog dialog;
    dialog.show();
    // The button is found by its object name, so renaming it in the dialog breaks this lookup.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestHelpViewers::helpCollection()
{
#ifndef FENNIX_HAS_HELP
    QSKIP("built without Qt Help");
#else
    const QString generator = QStringLiteral(OZL_QHELPGENERATOR);
    // A missing generator skips the test rather than failing it.
    if (generator.isEmpty() || !QFileInfo(generator).isExecutable())
        QSKIP("qhelpgenerator is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The project file and its pages are copied side by side, so the generated files stay out of
    // the fixtures and vanish together with dir.
    for (const char* name : {"help.qhp", "index.html", "second.html"})
        QVERIFY(QFile::copy(fixture(QLatin1String(name)), dir.filePath(QLatin1String(name))));
    QProcess process;
    process.start(generator, {dir.filePath("help.qhp"), QStringLiteral("-o"), dir.filePath("help.qch")});
    // Also false if the generator could not be started; the exit code means something only after
    // this has succeeded.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString collection = dir.filePath(QStringLiteral("help.qhc"));
    {
        // The inner scope destroys this engine before the viewer opens the same collection file.
        // Writing has to be enabled before setupData(), since registering the .qch changes the
        // collection.
        QHelpEngineCore core(collection);
        core.setReadOnly(false);
        QVERIFY(core.setupData());
        QVERIFY2(core.registerDocumentation(dir.filePath("help.qch")), qPrintable(core.error()));
    }

    HelpViewer viewer;
    QVERIFY(!viewer.helpEngine());
    viewer.setHelpFile(collection);
    QVERIFY(viewer.helpEngine());
    auto* tabs = viewer.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Content"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Search"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Index"));
    auto* splitter = viewer.findChild<QSplitter*>(QStringLiteral("splitter"));
    QCOMPARE(splitter->widget(1), viewer.browser());

    // Pages of the collection come from the collection, others from the disk.
    HelpBrowser* browser = viewer.browser();
    const QByteArray page = browser->loadResource(QTextDocument::HtmlResource,
                                                  QUrl(QStringLiteral("qthelp://org.ozl.helptest/doc/index.html")))
                                .toByteArray();
    QVERIFY(page.contains("Help start page"));
    const QVariant fromDisk =
        browser->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(fixture(QStringLiteral("manual.html"))));
    // The resource may arrive as bytes or as a string; both are accepted.
    QVERIFY(fromDisk.toByteArray().contains("Manual page") || fromDisk.toString().contains(QLatin1String("Manual page")));

    QHelpLink link;
    link.url = QUrl(QStringLiteral("qthelp://org.ozl.helptest/doc/second.html"));
    link.title = QStringLiteral("Second page");
    // Activates a link directly, without a search or a click in the index. Checking the text as
    // well as the source proves that the page was really loaded from the collection.
    viewer.onDocumentActivated(link, QStringLiteral("second"));
    QCOMPARE(browser->source(), link.url);
    QVERIFY(browser->toPlainText().contains(QLatin1String("Second page")));
#endif
}

QTEST_MAIN(TestHelpViewers)
#include "tst_helpviewers.moc"
