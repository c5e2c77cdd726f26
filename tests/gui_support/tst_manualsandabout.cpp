#include <QTest>

#include <aboutdialog.h>
#include <fennixseams.h>
#include <manualhandler.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestManualsAndAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void manualsMenu();
    void noManuals_data();
    void noManuals();
    void menuIsRebuilt();
    void leftOutFilesAreNotListed();
    void anEntryThatCannotBeOpenedSaysWhy_data();
    void anEntryThatCannotBeOpenedSaysWhy();
    void aboutBox();

private:
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestManualsAndAbout::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestManualsAndAbout::manualsMenu()
{
    for (const char* name : {"manual_08372_de.pdf", "Notes.pdf", "Manual_07418_en.pdf", "manual_06839_de.v2.pdf",
                             "readme.txt"}) {
        QFile file(mDir->filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("zz.pdf")));

    ManualHandler handler;
    handler.setManualsPath(mDir->path());
    QMenu* menu = handler.getManualsMenu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Manuals"));
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    // Sorted by file name ignoring case; unknown and differently spelled
    // names are shown as they are; a folder named *.pdf is listed too.
    QCOMPARE(titles, QStringList({"Handbuch (de)", "Manual_07418_en", "Handbuch (de)", "Notes", "zz"}));

    UrlRecorder urls;
    menu->actions().at(2)->trigger();
    menu->actions().at(0)->trigger();
    QCOMPARE(urls.opened, (QList<QUrl>{QUrl::fromLocalFile(mDir->filePath("manual_08372_de.pdf")),
                                   QUrl::fromLocalFile(mDir->filePath("manual_06839_de.v2.pdf"))}));
    delete menu;
}

void TestManualsAndAbout::noManuals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("folder without PDF") << "empty";
    QTest::newRow("missing folder") << "missing";
}

void TestManualsAndAbout::noManuals()
{
    QFETCH(QString, folder);
    QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("empty")));
    ManualHandler handler;
    handler.setManualsPath(mDir->filePath(folder));
    QMenu* menu = handler.getManualsMenu();
    QVERIFY(!menu);
}

void TestManualsAndAbout::menuIsRebuilt()
{
    QFile file(mDir->filePath(QStringLiteral("gox_script_api.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    ManualHandler handler;
    handler.setManualsPath(mDir->path());
    QMenu* menu = handler.getManualsMenu();
    QVERIFY(menu);
    QCOMPARE(handler.getManualsMenu(), menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Script API (en)"));
    delete menu;
}

void TestManualsAndAbout::leftOutFilesAreNotListed()
{
    for (const char* name : {"manual_05423_en.pdf", "manual_08372_en.pdf", "Notes.pdf"}) {
        QFile file(mDir->filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ManualHandler handler;
    handler.setManualsPath(mDir->path());
    handler.setLeftOut({QStringLiteral("manual_05423_en.pdf"), QStringLiteral("manual_07418_en.pdf")});
    QMenu* menu = handler.getManualsMenu();
    QVERIFY(menu);
    QStringList files;
    for (QAction* action : menu->actions())
        files << QFileInfo(action->data().toString()).fileName();
    QCOMPARE(files, QStringList({"manual_08372_en.pdf", "Notes.pdf"}));
    // A folder of left-out files only has no menu.
    handler.setLeftOut({QStringLiteral("manual_05423_en.pdf"), QStringLiteral("manual_08372_en.pdf"),
                        QStringLiteral("Notes.pdf")});
    QVERIFY(!handler.getManualsMenu());
    delete menu;
}

void TestManualsAndAbout::anEntryThatCannotBeOpenedSaysWhy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("reason");
    QTest::newRow("opened") << "" << true << "";
    QTest::newRow("removed after the menu was built") << "remove" << true << "The file does not exist.";
    QTest::newRow("a folder") << "folder" << true << "The file cannot be read.";
    QTest::newRow("no viewer") << "" << false << "The desktop has no program that opens it.";
}

void TestManualsAndAbout::anEntryThatCannotBeOpenedSaysWhy()
{
    QFETCH(QString, change);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, reason);
    const QString path = mDir->filePath(QStringLiteral("manual_08372_en.pdf"));
    if (change == QLatin1String("folder")) {
        QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("manual_08372_en.pdf")));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ManualHandler handler;
    handler.setManualsPath(mDir->path());
    QMenu* menu = handler.getManualsMenu();
    QVERIFY(menu);
    if (change == QLatin1String("remove"))
        QVERIFY(QFile::remove(path));
    QSignalSpy failures(&handler, &ManualHandler::manualNotOpened);
    UrlRecorder urls;
    urls.answer = desktopOpens;
    menu->actions().first()->trigger();
    if (reason.isEmpty()) {
        QCOMPARE(failures.size(), 0);
    } else {
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().at(0).toString(), path);
        QCOMPARE(failures.first().at(1).toString(), reason);
    }
    // The desktop is asked only for a file that is there.
    QCOMPARE(urls.opened.size(), change.isEmpty() ? 1 : 0);
    delete menu;
}

void TestManualsAndAbout::aboutBox()
{
    QPointer<AboutDialog> about = new AboutDialog;
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    QCOMPARE(about->size(), QSize(459, 574));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("About ..."));
    about->setAboutText(QStringLiteral("J1939 Varnafold - 4.3.2"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("J1939 Varnafold - 4.3.2"));
    about->show();
    QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QTRY_VERIFY(about.isNull()); // a closed box is gone
}

QTEST_MAIN(TestManualsAndAbout)
#include "tst_manualsandabout.moc"
