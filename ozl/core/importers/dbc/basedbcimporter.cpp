/*
 * Turns a parsed DBC file into lookup tables by message identifier, and holds the helpers with
 * which DBC importers split lines and close their transaction. doImport() has to run before the
 * getters, which read what it filled. getSignals() goes back to the parsed file instead and works
 * out data types and order on each call.
 */
#include "basedbcimporter.h"

#include "dbclayout.h"
#include "importnumbers.h"
#include "importtransaction.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace DbcGrammar {

Fields fields(QStringView line)
{
    Fields result;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        // White space at the end of the line leaves an empty run here, which is dropped.
        const qsizetype begin = i;
        while (i < n && !line.at(i).isSpace())
            ++i;
        if (i > begin)
            result.append(line.sliced(begin, i - begin));
    }
    return result;
}

quint32 cNumber(QStringView text)
{
    return ImportNumbers::cNumber(text);
}

quint16 sortStartBit(const Fields& f)
{
    if (f.size() < 3)
        return 65535;
    // A multiplexer field moves the bit specification by one: "SG_ A : 8|16@1+" has it at index 3,
    // "SG_ A m0 : 8|16@1+" at index 4, and both give 8.
    const bool shifted = f.at(2) != QLatin1String(":");
    if (shifted ? f.size() <= 4 : f.size() <= 3)
        return 65535;
    const QStringView spec = f.at(shifted ? 4 : 3);
    const qsizetype bar = spec.indexOf(QLatin1Char('|'));
    return quint16(cNumber(bar < 0 ? spec : spec.first(bar)));
}

// A transaction that was never opened counts as success unless a write failed.
QString finish(ImportTransaction& transaction, bool writeFailed, const QString& path)
{
    if (writeFailed)
        transaction.rollback();
    if (writeFailed || (transaction.isOpen() && !transaction.commit()))
        return QCoreApplication::translate("DBCImporter", "Writing the messages of %1 into the project failed.")
            .arg(path);
    return QString();
}

} // namespace DbcGrammar

using namespace DbcGrammar;

BASEDBCImporter::BASEDBCImporter() = default;

quint16 BASEDBCImporter::getSignalStartBit(const QString& line)
{
    return sortStartBit(fields(QStringView(line).trimmed()));
}

bool BASEDBCImporter::lessByStartBit(const QString& a, const QString& b)
{
    return getSignalStartBit(a) < getSignalStartBit(b);
}

QList<DBCSignal> BASEDBCImporter::getSignals(quint32 identifier) const
{
    const DbcFile::Message* message = mDbc.message(identifier);
    if (!message)
        return {};
    // Works on a copy, so the data types set below do not reach the parsed file.
    QList<DBCSignal> result = message->signalList;
    for (DBCSignal& signal : result)
        signal.dataType = DbcLayout::place(signal).dataType;
    // The stable sort keeps signals that share a start bit, such as multiplexed ones, in file
    // order.
    std::stable_sort(result.begin(), result.end(),
                     [](const DBCSignal& a, const DBCSignal& b) { return a.startBit < b.startBit; });
    return result;
}

void BASEDBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    // Cleared before anything can fail, so a failed job does not leave the previous file's entries
    // in these tables.
    mCanIds.clear();
    mCycleTimes.clear();
    mMessageNames.clear();
    mMessageComments.clear();
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else if (!mDbc.read(mFile)) {
        failJob(mDbc.errorString());
    } else {
        for (const DbcFile::Message& message : mDbc.messages()) {
            mCanIds.append(message.id);
            mMessageNames.insert(message.id, message.name);
            mMessageComments.insert(message.id, message.comment);
            const QString cycle = mDbc.messageAttribute(message, QStringLiteral("GenMsgCycleTime"));
            if (!cycle.isEmpty())
                mCycleTimes.insert(message.id, cNumber(cycle));
        }
        // Problems in single lines are only logged; the messages that were read stay available.
        for (const QString& problem : mDbc.problems())
            logNote(problem);
        mDatabase->updatePGNMappingCounts();
    }
    qDebug() << "Import completeted";
    endJob();
}
