// Times the search and replace dialog on growing projects: the preview and
// the replacement of every sub-object name of a CANopen line (10 per
// object) and of every SPN name of a J1939 line (10 per PGN), and counts
// the SQL statements they run. L is 2,000 objects (20,000 sub-objects) and
// 1,000 PGNs (10,000 SPNs); the time per changed field should stay flat
// from L/4 to L.
// Run from build/bin with QT_QPA_PLATFORM=offscreen; "--smallest": L/4 only.

#include "../common/benchapp.h"
#include "../common/benchfill.h"
#include "../common/benchsizes.h"
#include "objectdatabase.h"
#include "tools/searchreplacedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <tuple>

namespace {

struct Run
{
    double previewMs = 0;
    double replaceMs = 0;
    int statements = 0;
    int fields = 0;
};

Run searchAndReplace(ObjectDataBase& db, quint8 line, const QString& search, const QString& replace)
{
    SearchReplaceDialog dialog;
    dialog.setDatabase(&db);
    dialog.setCurrentLine(line);
    dialog.leSearch->setText(search);
    dialog.leReplace->setText(replace);
    dialog.chkMatchCase->setChecked(true);
    Run run;
    const int before = db.executedStatementCount();
    QElapsedTimer timer;
    timer.start();
    dialog.btnPreview->click();
    run.previewMs = benchapp::milliseconds(timer);
    run.fields = dialog.txtOutput->blockCount() - 2;
    timer.restart();
    dialog.btnReplace->click();
    run.replaceMs = benchapp::milliseconds(timer);
    run.statements = db.executedStatementCount() - before;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchapp::nameApplication();
    std::printf("%-6s %8s %8s %12s %12s %12s %14s\n", "part", "scale", "fields", "preview ms", "replace ms",
                "us / field", "statements");
    for (const int quarter : benchsizes::sizes({1, 2, 4}, benchsizes::smallestOnly(argc, argv))) {
        ObjectDataBase db;
        if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
            || !db.addNode(1, ObjectDataBase::NODE_DATA_T())
            || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
            || !db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"))
            || !benchfill::fillObjects(db, 0, 500 * quarter)
            || !benchfill::fillPgnCount(db, 1, 250 * quarter, benchfill::Texts::Unique)) {
            std::fprintf(stderr, "cannot build the project\n");
            return 1;
        }
        const QString scale = QStringLiteral("L*%1/4").arg(quarter);
        for (const auto& [part, line, search, replace] :
             {std::tuple<const char*, quint8, QString, QString>{"CANopen", 0, "Entry", "Field"},
              {"J1939", 1, "SPN ", "Parameter "}}) {
            const Run run = searchAndReplace(db, line, search, replace);
            std::printf("%-6s %8s %8d %12.1f %12.1f %12.2f %14d\n", part, qPrintable(scale), run.fields,
                        run.previewMs, run.replaceMs,
                        run.fields ? 1000.0 * (run.previewMs + run.replaceMs) / run.fields : 0.0, run.statements);
        }
    }
    return 0;
}
