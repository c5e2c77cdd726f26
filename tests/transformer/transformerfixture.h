#pragma once

// The configuration tree of tests/fixtures/transformer copied into a
// temporary folder, with the master project it names built there:
//
//   0x1000 Device type        Group_obj "Comm"     (listed nowhere)
//   0x1017 Producer heartbeat Group_obj "Heartbeat" (listed under [Comm])
//   0x1018 Identity           Group_obj "Comm"     sub-indices 0..4
//   0x2000 Digital outputs    Group_obj "Outputs"  sub-indices 0..6, sub n named "Out<n>"
//   0x2100 Analogue outputs   Group_obj "Outputs"  sub-indices 0..2
//
// Sub-object n of 0x2000 holds the value "<n>0"; sub-index 0 the count 6.

#include "objectdatabase.h"
#include "projectbuilder.h"
#include "testfixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace transformerfixture {

inline QString treeSource()
{
    return TestFixtures::own(QStringLiteral("transformer"));
}

inline bool tagObject(ObjectDataBase& db, quint16 index, const QString& group)
{
    return db.saveIndexMetaData(0, index, {{QStringLiteral("Group_obj"), group}});
}

// Builds the master project and saves it at `path`.
inline QString buildMaster(const QString& path)
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.general(QStringLiteral("co_node_id"), QStringLiteral("5"))
        .object(0, 0x1000, QStringLiteral("Device type"), CANopen::Variable, 7,
                {TestSub(QStringLiteral("Device type"), 7, QStringLiteral("ro"), QStringLiteral("0x191"))})
        .object(0, 0x1017, QStringLiteral("Producer heartbeat time"), CANopen::Variable, 6,
                {TestSub(QStringLiteral("Producer heartbeat time"), 6, QStringLiteral("rw"), QStringLiteral("100"))})
        .object(0, 0x1018, QStringLiteral("Identity"), CANopen::Record, 0x23,
                {TestSub(QStringLiteral("Number of entries"), 5, QStringLiteral("ro"), QStringLiteral("4")),
                 TestSub(QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x1")),
                 TestSub(QStringLiteral("Product code"), 7, QStringLiteral("ro"), QStringLiteral("0x2")),
                 TestSub(QStringLiteral("Revision number"), 7, QStringLiteral("ro"), QStringLiteral("0x3")),
                 TestSub(QStringLiteral("Serial number"), 7, QStringLiteral("ro"), QStringLiteral("0x4"))});
    QList<TestSub> outputs = {TestSub(QStringLiteral("Number of outputs"), 5, QStringLiteral("ro"), QStringLiteral("6"))};
    for (int n = 1; n <= 6; ++n)
        outputs.append(TestSub(QStringLiteral("Output %1").arg(n), 5, QStringLiteral("rw"), QStringLiteral("%1").arg(n * 10)));
    project.object(0, 0x2000, QStringLiteral("Digital outputs"), CANopen::Array, 5, outputs)
        .object(0, 0x2100, QStringLiteral("Analogue outputs"), CANopen::Array, 6,
                {TestSub(QStringLiteral("Number of outputs"), 5, QStringLiteral("ro"), QStringLiteral("2")),
                 TestSub(QStringLiteral("Analogue 1"), 6, QStringLiteral("rw"), QStringLiteral("0")),
                 TestSub(QStringLiteral("Analogue 2"), 6, QStringLiteral("rw"), QStringLiteral("0"))});
    if (!project.ok())
        return project.error();
    bool ok = tagObject(db, 0x1000, QStringLiteral("Comm")) && tagObject(db, 0x1017, QStringLiteral("Heartbeat"))
              && tagObject(db, 0x1018, QStringLiteral("Comm")) && tagObject(db, 0x2000, QStringLiteral("Outputs"))
              && tagObject(db, 0x2100, QStringLiteral("Outputs"));
    for (quint8 n = 1; ok && n <= 6; ++n)
        ok = db.saveSubIndexMetaData(0, 0x2000, n, {{QStringLiteral("Name_sub"), QStringLiteral("Out%1").arg(n)}});
    ok = ok && db.setDescriptionSetting(QStringLiteral("FileVersion"), QStringLiteral("1"))
         && db.setDescriptionSetting(QStringLiteral("Description"), QStringLiteral("Master device"));
    if (!ok)
        return QStringLiteral("cannot tag the master");
    return db.saveDatabase(path) ? QString() : QStringLiteral("cannot save %1: %2").arg(path, db.getLastError());
}

// Copies the fixture tree into `folder` and builds master.pxap there; an
// empty text on success.
inline QString makeTree(const QString& folder)
{
    const QDir source(treeSource());
    QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(folder).filePath(source.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return QStringLiteral("cannot copy %1").arg(file);
    }
    return buildMaster(QDir(folder).filePath(QStringLiteral("master.pxap")));
}

inline bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Every object of line 0 with its sub-indices, as "2000:0,1,5".
inline QStringList objectSummary(ObjectDataBase& db)
{
    QStringList summary;
    for (const quint16 index : db.getIndices(0, 0, 0xFFFF)) {
        QStringList subs;
        for (const quint8 sub : db.getSubIndices(0, index, 0))
            subs << QString::number(sub);
        summary << QStringLiteral("%1:%2").arg(index, 4, 16, QLatin1Char('0')).arg(subs.join(QLatin1Char(',')));
    }
    return summary;
}

}  // namespace transformerfixture
