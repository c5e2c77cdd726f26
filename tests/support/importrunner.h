/*
 * Drives one import job to its end while collecting what the importer signals, and offers two
 * checks on the database around it. run() returns the collected values as an Outcome; difference()
 * compares dumps taken before and after the job, and staleCounts() looks for stored counts that no
 * longer match their rows.
 */
#pragma once

// Runs an importer in its thread as the import dialogs do, and compares
// whole projects before and after a failed import.

#include "basedataimporter.h"
#include "objectdatabase.h"
#include "textformfixture.h"

#include <QMutex>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <memory>

namespace importrunner {

// When start() refuses, the other members keep their defaults, even if an error was signalled.
struct Outcome
{
    bool started = false;
    bool succeeded = false;
    // Counts how often 100 was reported, so both a missing and a repeated final report can be
    // seen.
    int progress100 = 0;
    QStringList errors; // the importError(QString) texts, in order
    QStringList log;    // the importer's log after the job
};

// A null db leaves the importer's database untouched. The connections outlive this call, so the
// lambdas share ownership of their counters; a second run on the same importer gets fresh ones.
inline Outcome run(BaseDataImporter& importer, ObjectDataBase* db, const QString& path, quint8 line = 0)
{
    auto hundreds = std::make_shared<std::atomic<int>>(0);
    auto errors = std::make_shared<QStringList>();
    auto mutex = std::make_shared<QMutex>();
    // Direct connections run the lambda in the emitting thread. Queued ones would need this
    // thread's event loop, which does not turn during wait(), and the signals would be missed;
    // hence the atomic and the mutex.
    QObject::connect(&importer, &BaseDataImporter::progress, &importer,
                     [hundreds](quint8 p) {
                         if (p == 100)
                             ++*hundreds;
                     },
                     Qt::DirectConnection);
    QObject::connect(&importer, qOverload<QString>(&BaseDataImporter::importError), &importer,
                     [errors, mutex](const QString& text) {
                         QMutexLocker locker(mutex.get());
                         errors->append(text);
                     },
                     Qt::DirectConnection);
    importer.setCurrentLine(line);
    if (db)
        importer.setDatabase(db);
    importer.setFile(path);
    Outcome outcome;
    outcome.started = importer.start();
    if (!outcome.started)
        return outcome;
    importer.wait();
    outcome.succeeded = importer.succeeded();
    outcome.log = importer.importLog();
    outcome.progress100 = *hundreds;
    QMutexLocker locker(mutex.get());
    outcome.errors = *errors;
    return outcome;
}

// The groups whose count is not their number of SPN rows, as
// "line/pgn/direction: count, rows".
inline QStringList staleCounts(ObjectDataBase& db)
{
    QStringList stale;
    for (const quint8 line : db.getNodes()) {
        // A line whose query fails, for example for want of one of the tables, is passed over and
        // not reported.
        QSqlQuery query = db.newQuery();
        if (!query.exec(QStringLiteral("select number, direction, mappingcount, (select count(*) from SPNs%1 s where "
                                       "s.pgnnumber = p.number and s.direction = p.direction) from PGNs%1 p")
                            .arg(line)))
            continue;
        while (query.next()) {
            if (query.value(2).toInt() != query.value(3).toInt())
                stale << QStringLiteral("%1/%2/%3: %4, %5")
                             .arg(line)
                             .arg(query.value(0).toUInt())
                             .arg(query.value(1).toUInt())
                             .arg(query.value(2).toInt())
                             .arg(query.value(3).toInt());
        }
    }
    return stale;
}

// The tables that differ between two dumps, for a readable failure.
inline QString difference(const QMap<QString, QStringList>& before, const QMap<QString, QStringList>& after)
{
    QStringList tables;
    // Finds changed and added tables. A missing key reads as an empty list, so an added table
    // without content is not named.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            tables << it.key();
    }
    // Finds the tables that are gone, including those that were empty.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            tables << it.key();
    }
    return tables.join(QStringLiteral(", "));
}

using textform::buildFixture;
using textform::dumpDatabase;

} // namespace importrunner
