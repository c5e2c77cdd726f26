// Times the raw CAN page and the UDS service table on growing projects and
// counts the SQL statements they run (ObjectDataBase::executedStatementCount):
//   1. the raw CAN page on a line of 500, 1,000 and 2,000 CAN-IDs with 8
//      data elements each: loading the line, selecting a CAN-ID, editing a
//      data element (one cell, which stores the table), adding a signal;
//   2. the UDS service table on the same projects: the first paint of every
//      cell, a repaint, and a repaint after one edit.
// The figures of one action should stay flat as the project grows.
// Run from build/bin with QT_QPA_PLATFORM=offscreen; "--smallest": 500 CAN-IDs only.

#include "../common/benchsizes.h"
#include "helper.h"
#include "objectdatabase.h"
#include "rawcan/cansignalform.h"
#include "rawcan/cansignalformui.h"
#include "shell/ozlappresources.h"
#include "uds/udsservicesmodel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

constexpr int kElements = 8;

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

bool fill(ObjectDataBase& db, int count)
{
    if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
        || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")))
        return false;
    for (int i = 0; i < count; ++i) {
        const quint32 id = quint32(0x100 + i) | (i % 2 ? 0x20000000u : 0u);
        ObjectDataBase::CANID record;
        record.id = id;
        record.name = QStringLiteral("Message %1").arg(i);
        record.direction = i % 3 ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
        record.mappingcount = kElements;
        if (!db.addCANID(0, id, record))
            return false;
        for (int e = 0; e < kElements; ++e) {
            ObjectDataBase::DataElement element;
            element.pos = quint8(e);
            element.name = QStringLiteral("Signal %1.%2").arg(i).arg(e);
            element.datatype = 5;
            element.bitpos = quint16(8 * e);
            element.varname = QStringLiteral("s_%1_%2").arg(i).arg(e);
            if (!db.addDataElement(0, id, record.direction, quint32(e), element))
                return false;
        }
    }
    return true;
}

// Runs `action` and prints its time and statement count.
void measure(ObjectDataBase& db, const char* what, int count, const std::function<void()>& action)
{
    const int before = db.executedStatementCount();
    QElapsedTimer timer;
    timer.start();
    action();
    std::printf("  %-28s %8d %10.1f %12d\n", what, count, milliseconds(timer), db.executedStatementCount() - before);
}

void settle(BaseMainForm& page)
{
    QCoreApplication::processEvents();
    page.updateTimerSlot();
}

void paint(const UDSServicesModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            model.data(index, Qt::DisplayRole);
            model.data(index, Qt::CheckStateRole);
        }
    }
}

void run(int count)
{
    ObjectDataBase db;
    if (!fill(db, count)) {
        std::printf("  could not build a project of %d CAN-IDs\n", count);
        return;
    }
    CANSignalForm page;
    page.setDatabase(&db);
    measure(db, "load the line", count, [&] {
        page.lineHandle(0);
        settle(page);
    });
    QTreeWidgetItem* first = page.transmitRoot()->child(0);
    QTreeWidgetItem* second = page.transmitRoot()->child(1);
    const auto select = [&](QTreeWidgetItem* item) {
        page.form()->treeWidget->setCurrentItem(item);
        page.on_treeWidget_itemClicked(item, 0);
    };
    measure(db, "select a CAN-ID", count, [&] { select(first); });
    measure(db, "edit a data element", count, [&] {
        page.form()->tableDataElement->item(3, 1)->setText(QStringLiteral("Edited"));
        settle(page);
    });
    measure(db, "edit it again", count, [&] {
        page.form()->tableDataElement->item(3, 4)->setText(QStringLiteral("edited_var"));
        settle(page);
    });
    measure(db, "add a signal", count, [&] {
        page.form()->tableDataElement->setCurrentCell(7, 0);
        page.elementMenuActions().first()->trigger();
        settle(page);
    });
    measure(db, "select another CAN-ID", count, [&] { select(second); });

    UDSServicesModel model;
    model.setDatabase(&db);
    model.setLine(0);
    measure(db, "UDS table: first paint", count, [&] { paint(model); });
    measure(db, "UDS table: repaint", count, [&] { paint(model); });
    measure(db, "UDS table: edit and repaint", count, [&] {
        model.setData(model.index(3, UDSServicesModel::DefaultSessionColumn), Qt::Checked, Qt::CheckStateRole);
        paint(model);
    });
}

// The page's debug lines would bury the table.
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
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper::initSettings(3);
    OzlAppResources::init();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("raw CAN page and UDS table: %-11s %8s %10s %12s\n", "", "CAN-IDs", "ms", "statements");
    for (int count : benchsizes::sizes({500, 1000, 2000}, benchsizes::smallestOnly(argc, argv)))
        run(count);
    return 0;
}
