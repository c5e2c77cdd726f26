// A child process for the tests of killed saves: opens a project as the
// console program does and saves it again and again, each time with a new
// value of the GeneralSettings item "round", until it is killed. It prints
// "opened" once and "saved <round>" after each save.
//
//   projectsaver <project> <rounds>

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The console program's names: the same working folder.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    if (argc < 3)
        return 2;
    const QString project = QString::fromLocal8Bit(argv[1]);
    const int rounds = QString::fromLocal8Bit(argv[2]).toInt();

    ObjectDataBase db;
    if (!db.openDataBase(project, true))
        return 3;
    std::printf("opened\n");
    std::fflush(stdout);
    for (int round = 1; round <= rounds; ++round) {
        db.setGeneralSetting(QStringLiteral("round"), QString::number(round));
        if (!db.saveDatabase(project))
            return 4;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}
