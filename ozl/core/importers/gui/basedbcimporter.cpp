/*
 * Reads a DBC text file line by line into lookup tables for message names, signals, cycle times
 * and comments, keyed by CAN identifier. doImport() passes the lines to readLine(), where the
 * identifier of the last BO_ line carries over to the SG_ lines below it, and an open comment
 * takes in the following lines until its closing pair. getSignals() then gives one message's
 * signals in bit order. The DbcGrammar functions mostly work on views into a line, so its text
 * must outlive its fields.
 */
#include "basedbcimporter.h"

#include "importnumbers.h"
#include "importtransaction.h"
#include "objectdatabase.h"

#include <QCoreApplication>

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace DbcGrammar {

// Each single blank separates, so two blanks in a row give an empty field and shift the fields
// after it; an indent has to be trimmed first.
Fields fields(QStringView line)
{
    Fields result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '), from);
        if (blank < 0)
            break;
        result.append(line.sliced(from, blank - from));
        from = blank + 1;
    }
    result.append(line.sliced(from));
    return result;
}

// f must come from fields() on this same line, as the offset is the distance between the two data
// pointers. Unlike a single field, the result keeps the blanks of a quoted text.
QStringView tail(QStringView line, const Fields& f, qsizetype first)
{
    if (first >= f.size())
        return QStringView();
    return line.sliced(f.at(first).data() - line.data());
}

quint32 cNumber(QStringView text)
{
    return ImportNumbers::cNumber(text);
}

quint32 decimal(QStringView text)
{
    return ImportNumbers::decimal(text);
}

bool endsWithClosingPair(QStringView text)
{
    return text.endsWith(QLatin1String("\";"));
}

QString unquote(QStringView text)
{
    QStringView result = text.mid(1);
    if (endsWithClosingPair(result))
        result.chop(2);
    return result.toString();
}

QStringView signalName(const Fields& f)
{
    if (f.size() < 3)
        return f.size() > 1 ? f.at(1) : QStringView();
    if (f.at(2) != QLatin1String(":")) {
        // The name and its multiplexer indicator, with the blank between them.
        const QStringView name = f.at(1);
        return QStringView(name.data(), f.at(2).data() + f.at(2).size() - name.data());
    }
    return f.at(1);
}

bool parseSignal(const Fields& f, bool honourSign, DBCSignal& signal)
{
    if (f.size() < 3)
        return false;
    // A multiplexer indicator moves the later fields by one. In "SG_ Temp m3 : 8|16@1- (0.1,-40)
    // [0|100] "C" ECU", k is 1 and field 4 gives start bit 8, length 16 and, with honourSign, a
    // signed type. The name becomes "Temp m3".
    const int k = f.at(2) != QLatin1String(":") ? 1 : 0;
    if (f.size() < k + 7)
        return false;
    const QStringView bitSpec = f.at(k + 3);
    if (!f.at(k + 4).contains(QLatin1Char(',')) || !f.at(k + 5).contains(QLatin1Char('|')))
        return false;
    const qsizetype bar = bitSpec.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    const qsizetype at = bitSpec.indexOf(QLatin1Char('@'), bar + 1);
    const quint32 start = decimal(bitSpec.first(bar));
    const quint32 length = decimal(at < 0 ? bitSpec.sliced(bar + 1) : bitSpec.sliced(bar + 1, at - bar - 1));
    const bool isSigned = honourSign && bitSpec.endsWith(QLatin1Char('-'));
    signal.dataType = BaseDataImporter::bitLengthToDataType(quint16(length), isSigned ? 1 : 0);
    signal.startBit = start;
    signal.bitLength = quint16(length);
    signal.name = signalName(f).toString();
    return true;
}

// The value 65535 sorts a line with too few fields to the end.
quint16 sortStartBit(const Fields& f)
{
    if (f.size() < 3)
        return 65535;
    const bool shifted = f.at(2) != QLatin1String(":");
    if (shifted ? f.size() <= 4 : f.size() <= 3)
        return 65535;
    const QStringView spec = f.at(shifted ? 4 : 3);
    const qsizetype bar = spec.indexOf(QLatin1Char('|'));
    return quint16(cNumber(bar < 0 ? spec : spec.first(bar)));
}

QString openFile(QFile& file)
{
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QCoreApplication::translate("DBCImporter", "Cannot open %1.").arg(file.fileName());
    // peek() leaves the read position at the start, so the caller still gets the whole file. A
    // zero byte marks it as not being text.
    if (file.peek(4096).contains('\0'))
        return QCoreApplication::translate("DBCImporter", "%1 is not a DBC text file.").arg(file.fileName());
    return QString();
}

QString finish(ImportTransaction& transaction, bool writeFailed, const QString& path)
{
    if (writeFailed)
        transaction.rollback();
    // The order of the tests keeps commit() from running after the rollback. An empty result means
    // success.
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
    // The underscore keeps identifier 100 from also matching the keys of 1001.
    const QString prefix = QString::number(identifier) + QLatin1Char('_');
    QList<DBCSignal> result;
    // The keys of one identifier are neighbours in the map.
    for (auto it = mSignals.lowerBound(prefix); it != mSignals.cend() && it.key().startsWith(prefix); ++it)
        result.append(it.value());
    // The sort is stable, so signals that share a start bit keep the order of their keys.
    std::stable_sort(result.begin(), result.end(),
                     [](const DBCSignal& a, const DBCSignal& b) { return a.startBit < b.startBit; });
    return result;
}

void BASEDBCImporter::readLine(QStringView line, quint32& current)
{
    const QStringView trimmed = line.trimmed();
    // This test comes first because a line inside a comment may look like a BO_ line and must not
    // be read as a message.
    if (mCommentOpen) {
        QString& text = mMessageComments[mCommentCanId];
        text += QLatin1Char('\n');
        if (!endsWithClosingPair(trimmed)) {
            text += line;
        } else {
            text += trimmed.chopped(2);
            mCommentOpen = false;
        }
        return;
    }
    const Fields f = fields(trimmed);
    if (line.startsWith(QLatin1String("BA_ \"GenMsgCycleTime\" BO_"))) {
        if (f.size() < 5)
            return;
        const quint32 id = cNumber(f.at(3));
        qDebug() << "CANID: " << id;
        // "500;" loses its last character and gives 500; qMin() covers an empty field.
        mCycleTimes[id] = cNumber(f.at(4).chopped(qMin<qsizetype>(1, f.at(4).size())));
    } else if (line.startsWith(QLatin1String("BO_ "))) {
        if (f.size() < 3)
            return;
        const quint32 id = cNumber(f.at(1));
        current = id;
        // The first BO_ line of an identifier sets its name and its place in mCanIds; a repeat
        // only changes current.
        if (!mMessageNames.contains(id)) {
            mCanIds.append(id);
            mMessageNames[id] = f.at(2).chopped(qMin<qsizetype>(1, f.at(2).size())).toString();
        }
    } else if (trimmed.startsWith(QLatin1String("SG_ "))) {
        DBCSignal signal;
        if (parseSignal(f, true, signal))
            mSignals[QStringLiteral("%1_%2").arg(current).arg(signal.name)] = signal;
    } else if (line.startsWith(QLatin1String("CM_ BO_"))) {
        // Split from the untrimmed line, because tail() measures against it. For CM_ BO_ 100
        // "Engine data"; the stored text is Engine data, without the quotes and the semicolon.
        const Fields raw = fields(line);
        if (raw.size() < 4)
            return;
        const quint32 id = cNumber(raw.at(2));
        QStringView text = tail(line, raw, 3).mid(1);
        if (endsWithClosingPair(trimmed)) {
            if (endsWithClosingPair(text))
                text.chop(2);
            mMessageComments[id] = text.toString();
        } else {
            mMessageComments[id] = text.toString();
            mCommentCanId = id;
            mCommentOpen = true;
        }
    }
}

void BASEDBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else {
        QFile file(mFile);
        if (const QString error = openFile(file); !error.isEmpty()) {
            failJob(error);
        } else {
            QTextStream in(&file);
            QString line;
            quint32 current = 0;
            while (in.readLineInto(&line)) {
                if (line.startsWith(QLatin1Char('#')) || QStringView(line).trimmed().isEmpty())
                    continue;
                readLine(line, current);
            }
        }
        // Runs even when the file could not be opened, but not without a database.
        mDatabase->updatePGNMappingCounts();
    }
    qDebug() << "Import completeted";
    endJob();
}
