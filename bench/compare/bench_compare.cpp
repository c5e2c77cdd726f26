// Times the comparison of a project with its saved file, as the quit prompt
// runs it (ProjectDiffDialog::compareWithFile), on copies of L/4, L/2 and L
// (L: three lines with 20k sub-objects, 10k SPNs and 8k data elements) with
// one difference. Reports the time, the statements run on the project and on
// the dialog's file database (its open included; the open alone beside it),
// and the difference count, which must be 2 (the object and its
// sub-object). Time and statements per 1k rows should stay flat.
// Run from build/bin with QT_QPA_PLATFORM=offscreen; "--smallest": L/4 only.

#include "benchfill.h"
#include "benchsizes.h"
#include "compare/projectdiffdialog.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper::initSettings(3);
    QTemporaryDir dir;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("%6s %8s %12s %10s %12s %14s %12s %8s\n", "size", "rows", "compare ms", "per 1k ms",
                "project st.", "file st.", "open st.", "found");
    for (const int quarter : benchsizes::sizes({1, 2, 4}, benchsizes::smallestOnly(argc, argv))) {
        const int objects = 2000 * quarter / 4;
        const int groups = 1000 * quarter / 4;
        const QString path = dir.filePath(QStringLiteral("l%1.pxap").arg(quarter));
        ObjectDataBase project;
        if (!project.createNewDataBase() || !benchfill::fillThreeLines(project, objects, groups, groups)
            || !project.saveDatabase(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        int rows = 0;
        project.attachSnapshot();
        project.loadSnapshot();
        for (const quint8 line : {0, 1, 2})
            rows += project.snapshotRowCount(line);
        project.detachSnapshot();
        // The one difference: a sub-object's name in the middle of line 0.
        const quint16 index = quint16(0x2000 + objects / 2);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        project.getSubIndexData(0, index, 3, sub);
        sub.name = QStringLiteral("Renamed");
        project.addSubIndex(0, index, 3, sub);

        ObjectDataBase reference;
        reference.createNewDataBase();
        ProjectDiffDialog dialog;
        dialog.setDatabase(&project);
        dialog.setReferenceDatabase(&reference);
        dialog.setMultiLine(true);
        const int projectBefore = project.executedStatementCount();
        QElapsedTimer timer;
        timer.start();
        const std::optional<quint32> found = dialog.compareWithFile(path);
        const double compare = milliseconds(timer);
        const int projectStatements = project.executedStatementCount() - projectBefore;
        const int fileStatements = dialog.comparedDatabase()->executedStatementCount();

        ObjectDataBase opened;
        opened.openDataBase(path, true);
        const int openStatements = opened.executedStatementCount();
        std::printf("%6s %8d %12.1f %10.2f %12d %14d %12d %8d\n",
                    qPrintable(quarter == 4 ? QStringLiteral("L") : QStringLiteral("L*%1/4").arg(quarter)), rows,
                    compare, compare / (rows / 1000.0), projectStatements, fileStatements, openStatements,
                    found ? int(*found) : -1);
    }
    return 0;
}
