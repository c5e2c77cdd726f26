// Writes the new-project template of the J1939 edition (mtj1939.data):
//   make_template <path>
// A project with line 0 as a J1939 line, the settings of a new project and
// the default J1939 settings.
#include "edition.h"
#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    EditionInfo::select(Edition::J1939);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_template <file>\n");
        return 2;
    }
    ObjectDataBase db;
    ObjectDataBase::NODE_DATA_T node;
    node.outputpath = QStringLiteral("./");
    bool ok = db.createNewDataBase() && db.addNode(0, node) && db.setLineType(0, LineType::J1939);
    if (ok)
        ProjectOptions::writeNewProjectSettings(&db);
    ok = ok && db.saveDatabase(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    if (!ok) {
        std::fprintf(stderr, "make_template: %s\n", qPrintable(db.getLastError()));
        return 1;
    }
    return 0;
}
