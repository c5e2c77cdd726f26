// Times the J1939 pages on growing projects and counts the SQL statements
// they run (ObjectDataBase::executedStatementCount):
//   0. the PGN and SPN editor on a line of 1,000 PGNs with 10,000 SPNs:
//      selecting a PGN in the tree (the one shown before stored) and a
//      filter of 9 characters typed one by one, each until the page has
//      settled (goals: 50 ms and 300 ms); with the load average of the
//      machine, since other work on it lengthens both;
//   1. the PGN tree of the PGN and SPN editor: loading a line of 500, 1,000
//      and 2,000 PGNs with 10 SPNs each, and the filter per keystroke;
//   2. selecting a PGN of 64 SPNs (storing the one shown before);
//   3. importing 125, 250 and 500 PGNs while the PGN overview follows the
//      change notices: once through the PGN import dialog, one group per
//      OK, and once as one bulk copy of the groups with the editor and the
//      J1939 settings page following too.
// The per-PGN figures should stay flat: no page refills itself for each
// change notice.
// Run from build/bin with QT_QPA_PLATFORM=offscreen; "--smallest": 1. and 3.
// of their smallest size only.

#include "../common/benchfill.h"
#include "../common/benchsizes.h"
#include "../common/benchtime.h"
#include "framework/brisaltreewidget.h"
#include "helper.h"
#include "j1939/j1939pgnoverview.h"
#include "j1939/j1939settingsform.h"
#include "j1939/j1939signalform.h"
#include "j1939/j1939signalformui.h"
#include "j1939/pgnimportdialog.h"
#include "objectdatabase.h"
#include "shell/ozlappresources.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

bool newProject(ObjectDataBase& db)
{
    return db.createNewDataBase() && db.addNode(0, ObjectDataBase::NODE_DATA_T())
           && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"));
}

// Lets the queued change notices reach the pages and their coalescing
// timers run out.
void settle(std::initializer_list<BaseMainForm*> pages)
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        for (BaseMainForm* page : pages)
            page->updateTimerSlot();
    }
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Lets what the page queued run out (change notices, their coalescing)
// and paints it as the screen would show it.
void settlePage(BaseMainForm& page)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    page.updateTimerSlot();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    page.window()->repaint();
}

void largeLine(const QString& folder)
{
    // The page as the user has it: in the window, on the opened project.
    const QString path = folder + QStringLiteral("/large.pxap");
    {
        ObjectDataBase db;
        if (!newProject(db) || !benchfill::fillPgns(db, 0, 1, benchfill::Texts::Unique) || !db.saveDatabase(path))
            return;
    }
    ObjectDataBase db;
    ObjectDataBase reference;
    db.createNewDataBase();
    db.addNode(0, PxaMainWindow::defaultNodeRecord());
    reference.createNewDataBase();
    reference.addNode(0, PxaMainWindow::defaultNodeRecord());
    PxaMainWindow window({QStringLiteral("ozl"), QStringLiteral("-hidden")});
    window.setDatabase(&db);
    window.setReferenceDatabase(&reference);
    window.updateToolBoxPages(0, false);
    window.openProject(path);
    window.resize(1280, 1000);
    window.show();
    auto* page = qobject_cast<J1939SignalForm*>(window.page(QStringLiteral("J1939 Signal Definition")));
    if (!page)
        return;
    window.form()->tbMain->setCurrentWidget(page);
    J1939SignalForm& form = *page;
    form.transmitRoot()->setExpanded(true);
    form.receiveRoot()->setExpanded(true);
    settlePage(form);
    std::printf("PGN and SPN editor, %d PGNs and %d SPNs on the line (load average %s)\n",
                benchfill::PgnsPerScale, benchfill::PgnsPerScale * benchfill::SpnsPerPgn, qPrintable(loadAverage()));

    // A click makes the item current; the page shows its group. Every
    // other group shown is renamed before the next click, which stores it.
    std::vector<double> selects;
    std::vector<double> afterEdits;
    for (int i = 0; i < 18; ++i) {
        const quint32 pgn = quint32(0x10000 + 53 * i + 1);
        QTreeWidgetItem* item = form.pgnItem(benchfill::directionOf(53 * i + 1), pgn);
        if (!item)
            return;
        const bool edited = i % 2 == 1;
        QElapsedTimer timer;
        timer.start();
        form.form()->treeWidget->setCurrentItem(item);
        settlePage(form);
        (edited ? afterEdits : selects).push_back(milliseconds(timer));
        if (form.shownPgn() != pgn) {
            std::printf("  the page did not show PGN %u\n", pgn);
            return;
        }
        if (!edited)
            form.form()->edtPgnName->setText(QStringLiteral("Renamed %1").arg(i));
    }

    const QString typed = QStringLiteral("SPN 500.3");
    std::vector<double> filters;
    for (int round = 0; round < 3; ++round) {
        form.form()->leFilter->clear();
        settlePage(form);
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i <= typed.size(); ++i) {
            form.form()->leFilter->setText(typed.left(i));
            settlePage(form);
        }
        filters.push_back(milliseconds(timer));
    }
    form.form()->leFilter->clear();
    std::printf("  select a PGN (median of %zu):          %8.1f ms   (goal 50 ms)\n", selects.size(),
                benchtime::median(selects));
    std::printf("  select, the one shown renamed (of %zu): %8.1f ms   (goal 50 ms)\n", afterEdits.size(),
                benchtime::median(afterEdits));
    std::printf("  filter of %d characters (median of %zu): %8.1f ms   (goal 300 ms)\n", int(typed.size()),
                filters.size(), benchtime::median(filters));
    std::printf("  load average after: %s\n", qPrintable(loadAverage()));
}

void treeAndFilter(bool smallest)
{
    std::printf("\nPGN tree: %8s %8s %12s %12s %14s %14s\n", "PGNs", "SPNs", "load ms", "statements",
                "key ms (avg)", "key statements");
    for (int count : benchsizes::sizes({500, 1000, 2000}, smallest)) {
        ObjectDataBase db;
        if (!newProject(db) || !benchfill::fillPgnCount(db, 0, count, benchfill::Texts::Unique))
            return;
        J1939SignalForm form;
        form.setDatabase(&db);
        const int before = db.executedStatementCount();
        QElapsedTimer timer;
        timer.start();
        form.lineHandle(0);
        const double load = milliseconds(timer);
        const int statements = db.executedStatementCount() - before;

        const QString typed = QStringLiteral("PGN '17");
        const int keysBefore = db.executedStatementCount();
        timer.restart();
        for (int i = 1; i <= typed.size(); ++i)
            form.form()->leFilter->setText(typed.left(i));
        form.form()->leFilter->clear();
        const double perKey = milliseconds(timer) / (typed.size() + 1);
        std::printf("          %8d %8d %12.1f %12d %14.2f %14d\n", count, count * benchfill::SpnsPerPgn, load,
                    statements, perKey, db.executedStatementCount() - keysBefore);
    }
}

void selection()
{
    ObjectDataBase db;
    if (!newProject(db))
        return;
    for (quint32 pgn : {0xF100u, 0xF101u}) {
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("Wide group %1").arg(pgn);
        group.direction = ObjectDataBase::DirectionTransmit;
        group.mappingcount = 64;
        db.addPGN(0, pgn, group);
        for (quint32 s = 0; s < 64; ++s) {
            ObjectDataBase::SPN spn;
            spn.pos = quint8(s);
            spn.name = QStringLiteral("Bit %1").arg(s);
            spn.datatype = 1;
            spn.bitposition = quint16(s);
            spn.varname = QStringLiteral("bit_%1_%2").arg(pgn).arg(s);
            db.addSPN(0, pgn, group.direction, 1000 + s, spn);
        }
    }
    J1939SignalForm form;
    form.setDatabase(&db);
    form.lineHandle(0);
    std::printf("\nselection of a 64-SPN PGN: %10s %12s\n", "ms", "statements");
    const auto select = [&](quint32 pgn, const char* what) {
        QTreeWidgetItem* item = form.pgnItem(ObjectDataBase::DirectionTransmit, pgn);
        const int before = db.executedStatementCount();
        QElapsedTimer timer;
        timer.start();
        form.form()->treeWidget->setCurrentItem(item);
        form.on_treeWidget_itemClicked(item, 0);
        std::printf("  %-24s %10.1f %12d\n", what, milliseconds(timer), db.executedStatementCount() - before);
    };
    select(0xF100, "first");
    select(0xF101, "from another");
    select(0xF100, "back");
    form.form()->tableSPN->item(3, 6)->setText(QStringLiteral("Edited"));
    select(0xF101, "storing one edit");
}

bool writeReference(const QString& path, int count)
{
    ObjectDataBase db;
    if (!newProject(db))
        return false;
    for (int i = 0; i < count; ++i) {
        const quint32 pgn = quint32(0x10000 + i);
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("Reference group %1").arg(i);
        group.direction = ObjectDataBase::DirectionTransmit;
        group.mappingcount = benchfill::SpnsPerPgn;
        if (!db.addPGN(0, pgn, group))
            return false;
        for (int s = 0; s < benchfill::SpnsPerPgn; ++s) {
            ObjectDataBase::SPN spn;
            spn.pos = quint8(s);
            spn.name = QStringLiteral("Parameter %1").arg(s);
            spn.datatype = 5;
            spn.bitposition = quint16(8 * s);
            if (!db.addSPN(0, pgn, group.direction, quint32(i * benchfill::SpnsPerPgn + s), spn))
                return false;
        }
    }
    return db.saveDatabase(path);
}

// An empty J1939 project with the PGN overview following it.
struct Watched
{
    ObjectDataBase db;
    J1939PgnOverview overview;
    bool ok = false;

    Watched()
    {
        ok = newProject(db);
        overview.setDatabase(&db);
        overview.lineHandle(0);
    }
};

void imports(const QString& folder, bool smallest)
{
    std::printf("\nimport with the overview: %6s %12s %12s %16s\n", "PGNs", "ms", "statements", "statements/PGN");
    for (int count : benchsizes::sizes({125, 250, 500}, smallest)) {
        const QString reference = QStringLiteral("%1/reference%2.pxap").arg(folder).arg(count);
        const QString empty = QStringLiteral("%1/empty.pxap").arg(folder);
        if (!writeReference(reference, count))
            return;
        {
            ObjectDataBase nothing;
            if (!newProject(nothing) || !nothing.saveDatabase(empty))
                return;
        }

        // One group per OK of the import dialog.
        {
            Watched project;
            if (!project.ok)
                return;
            ObjectDataBase& db = project.db;
            J1939PgnOverview& overview = project.overview;
            PGNImportDialog dialog;
            dialog.setDatabase(&db);
            dialog.setReferenceFiles(reference, empty);
            dialog.buildList();
            const int before = db.executedStatementCount();
            QElapsedTimer timer;
            timer.start();
            for (int row = 0; row < count; ++row) {
                dialog.listView->setCurrentIndex(dialog.listView->model()->index(row, 0));
                dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
                settle({&overview});
            }
            const int statements = db.executedStatementCount() - before;
            std::printf("  dialog, one by one   %6d %12.1f %12d %16.1f   (%d rows)\n", count, milliseconds(timer),
                        statements, double(statements) / count, overview.tableOverviewTx->rowCount());
        }

        // The groups copied at once, as an importer writes them.
        {
            ObjectDataBase source;
            if (!source.openDataBase(reference, true))
                return;
            Watched project;
            if (!project.ok)
                return;
            ObjectDataBase& db = project.db;
            J1939PgnOverview& overview = project.overview;
            J1939SignalForm form;
            form.setDatabase(&db);
            form.lineHandle(0);
            J1939SettingsForm settings;
            settings.setDatabase(&db);
            settings.lineHandle(0);
            const int before = db.executedStatementCount();
            QElapsedTimer timer;
            timer.start();
            db.copyPGNs(&source, 0, 0, 0, 0x3FFFF, ObjectDataBase::DirectionTransmit);
            const int written = db.executedStatementCount() - before;
            settle({&overview, &form, &settings});
            const int statements = db.executedStatementCount() - before - written;
            std::printf("  bulk copy, pages     %6d %12.1f %12d %16.1f   (%d rows, %d items; %d written)\n", count,
                        milliseconds(timer), statements, double(statements) / count,
                        overview.tableOverviewTx->rowCount(), form.transmitRoot()->childCount(), written);
        }
    }
}

// The pages' debug lines (one per imported group) would bury the table.
void dropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(dropDebugLines);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper::initSettings(3);
    OzlAppResources::init();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir dir;
    largeLine(dir.path());
    // "--line": the large line only.
    if (argc > 1 && std::strcmp(argv[1], "--line") == 0)
        return 0;
    const bool smallest = benchsizes::smallestOnly(argc, argv);
    treeAndFilter(smallest);
    selection();
    imports(dir.path(), smallest);
    return 0;
}
