#pragma once

// The projects of the repository's examples folder in each form a project
// file can have: the rows of an open test and the file of each row.

#include "objectdatabase.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

namespace ExampleProjects {

// Rows "<name> as .<suffix>" with the columns source (the example) and
// suffix (pxap, pxat or db).
inline void addRows()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("suffix");
    const QDir examples(TestPaths::sourceDir() + QStringLiteral("/examples"));
    const QStringList projects = examples.entryList({QStringLiteral("*.pxap")}, QDir::Files);
    QVERIFY(!projects.isEmpty());
    for (const QString& name : projects) {
        for (const char* suffix : {"pxap", "pxat", "db"})
            QTest::addRow("%s as .%s", qPrintable(name), suffix) << examples.filePath(name) << suffix;
    }
}

// Writes the example source to target in the form of suffix: the text form
// saved from the opened project, the others copied (and made writable).
inline bool write(const QString& source, const QString& target, const QString& suffix)
{
    QFile::remove(target);
    if (suffix == QLatin1String("pxat")) {
        ObjectDataBase db;
        return db.openDataBase(source, true) && db.saveDatabase(target);
    }
    return QFile::copy(source, target)
        && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace ExampleProjects
