// The main window resized on every page of each line type: shrunk to nothing,
// grown large and back, with the page's splitters collapsed.

#include "guitestsupport.h"
#include "projectbuilder.h"
#include "shell/pxamainwindowform.h"
#include "windowfixture.h"

#include <QApplication>
#include <functional>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QTableView>
#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

namespace {

// Two rounds, since handling one batch of events can post further ones, such as a layout request
// after a resize. The second round delivers those before the caller goes on.
void settle()
{
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

} // namespace

class TestWindowResize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPage_data();
    void everyPage();
};

void TestWindowResize::initTestCase()
{
    setUpGuiTestApplication();
}

// A row's int is used twice in everyPage(): cast back to LineKind to build the project, and as
// decimal text to set up the window fixture. Both must name the same line type.
void TestWindowResize::everyPage_data()
{
    QTest::addColumn<int>("lineType");
    QTest::newRow("CANopen") << int(LineKind::CANopen);
    QTest::newRow("J1939") << int(LineKind::J1939);
    QTest::newRow("raw CAN") << int(LineKind::RawCan);
    QTest::newRow("J1939 and raw CAN") << int(LineKind::J1939RawCan);
    QTest::newRow("CANopen and raw CAN") << int(LineKind::CANopenRawCan);
}

void TestWindowResize::everyPage()
{
    QFETCH(int, lineType);
    QTemporaryDir dir;
    {
        // The database lives only in this block, so it is gone before the window opens the saved
        // file. The same three entries are requested for every line type.
        ObjectDataBase db;
        ProjectBuilder project(db);
        project.line(0, LineKind(lineType))
            .pgn(0, Tx, 65262, QStringLiteral("Engine Temperature"), {TestSpn::managed(110, 7)})
            .canId(0, Rx, 0x123, QStringLiteral("Status"), {TestSpn::managed(1, 5)})
            .object(0, 0x2000, QStringLiteral("Value"), CANopen::ObjectCode(7), 7, {TestSub("Value", 7, "rw", "0")});
        QVERIFY2(project.ok(), qPrintable(project.error()));
        QVERIFY(db.saveDatabase(dir.filePath("p.pxap")));
    }
    WindowFixture program({"ozl"}, QString::number(lineType));
    PxaMainWindow& window = *program.window;
    window.resize(1000, 700);
    window.show();
    window.openProject(dir.filePath("p.pxap"));
    settle();
    QToolBox* toolBox = window.form()->tbMain;
    // The last size has to be the starting one, because the size check at the end of each page
    // relies on it. QWidget::resize() keeps to the widget's minimum size, so the tiny entries ask
    // for as little as the window can take.
    const QList<QSize> sizes{{1, 1}, {0, 0}, {40, 20}, {200, 120}, {3000, 2200}, {320, 2000}, {2000, 60}, {1000, 700}};
    for (int page = 0; page < toolBox->count(); ++page) {
        toolBox->setCurrentIndex(page);
        settle();
        for (const QSize& size : sizes) {
            window.resize(size);
            settle();
        }
        auto shake = [&] {
            for (const QSize& size : sizes) {
                window.resize(size);
                settle();
            }
        };
        for (QTreeView* tree : toolBox->widget(page)->findChildren<QTreeView*>()) {
            QAbstractItemModel* model = tree->model();
            if (!model)
                continue;
            tree->expandAll();
            // The limit of 12 counts the items of one tree at all depths together and keeps the
            // run time bounded. An item costs 8 resizes, and 8 more for each tab: with three tabs
            // that is 32, so 12 items already make 384.
            QList<QModelIndex> items;
            std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
                for (int row = 0; row < model->rowCount(parent) && items.size() < 12; ++row) {
                    items.append(model->index(row, 0, parent));
                    walk(items.last());
                }
            };
            walk(QModelIndex());
            for (const QModelIndex& item : items) {
                if (!item.isValid())
                    continue;
                tree->setCurrentIndex(item);
                settle();
                shake();
                // Looked up after the selection, so that tab widgets created by selecting the item
                // are included.
                for (QTabWidget* tabs : toolBox->widget(page)->findChildren<QTabWidget*>()) {
                    for (int tab = 0; tab < tabs->count(); ++tab) {
                        tabs->setCurrentIndex(tab);
                        settle();
                        shake();
                    }
                }
            }
        }
        // Runs the tabs once more outside the tree loop, which covers pages that have no tree, or
        // only trees without a model or rows.
        for (QTabWidget* tabs : toolBox->widget(page)->findChildren<QTabWidget*>()) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                settle();
                shake();
            }
        }
        for (QSplitter* splitter : toolBox->widget(page)->findChildren<QSplitter*>()) {
            // One zero for each pane; a size of 0 asks the splitter to collapse it. The sizes are
            // not set back, so the checks and window states below meet the panes as this leaves
            // them.
            QList<int> collapsed(splitter->count(), 0);
            splitter->setSizes(collapsed);
            settle();
            for (const QSize& size : sizes) {
                window.resize(size);
                settle();
            }
        }
        // Back at its size the window shows the page it showed.
        QCOMPARE(window.size(), QSize(1000, 700));
        // Neither selecting items nor switching tabs may have moved the tool box to another page.
        QCOMPARE(toolBox->currentIndex(), page);
        QVERIFY(toolBox->widget(page)->isVisible());
        window.showMinimized();
        settle();
        window.showMaximized();
        settle();
        // Leaves the maximized state first and then sets the starting size, so that the next page
        // begins like this one.
        window.showNormal();
        window.resize(1000, 700);
        settle();
    }
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestWindowResize)
#include "tst_windowresize.moc"
