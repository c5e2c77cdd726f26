/*
 * Writes the messages of a DBC file as transmit PGNs and their signals as SPNs into the current
 * line of the project, in two passes over the same lines. firstPass() gathers cycle times, signal
 * definitions, attributes and comments, because these may stand far from the message they belong
 * to. secondPass() then writes each message and collects its signal lines, and
 * importMessageSignals() writes these when the block ends. mCurrentPGN and mMessageOpen say which
 * message is being worked on. A failed write sets mWriteFailed, which ends the second pass and
 * reaches finish() together with the transaction.
 */
#include "j1939dbcimporter.h"

#include "importtransaction.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace DbcGrammar;

namespace {
constexpr quint8 Transmit = 0x55;
constexpr quint32 FirstDummySpn = 516352;

QStringView withoutLast(QStringView text, qsizetype n = 1)
{
    return text.first(qMax<qsizetype>(0, text.size() - n));
}
} // namespace

DBCImporter::DBCImporter() = default;

// Makes the entry on first access, so attributes and comments may come before or after the SG_
// line. Just the SG_ line sets "defined", and importMessageSignals() skips entries without it.
DBCImporter::SignalInfo& DBCImporter::signalInfo(quint32 pgn, QStringView name)
{
    return mSignals[SignalKey{pgn, name.toString()}];
}

void DBCImporter::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
}

// Joins the upper-case letters, lower-cased, and the digits after the first of them: "EngSpeed_1"
// gives "es1", "2ndGear" gives "g". A name without upper-case letters gives an empty text.
QString DBCImporter::makeVariableName(QString name)
{
    name.remove(QLatin1Char('_'));
    QString result;
    for (const QChar c : name) {
        if (c.isUpper())
            result += c.toLower();
        else if (c.isDigit() && !result.isEmpty())
            result += c;
    }
    return result;
}

void DBCImporter::firstPass(QStringView line, quint32& pgn)
{
    const QStringView trimmed = line.trimmed();
    const Fields f = fields(trimmed);
    // Fetches the entry for the identifier at idField and the signal name after it; f must have
    // both fields, which the callers check first.
    const auto named = [&](int idField) -> SignalInfo& { return signalInfo(pgnOf(cNumber(f.at(idField))), f.at(idField + 1)); };
    if (line.startsWith(QLatin1String("BA_ \"GenMsgCycleTime\" BO_"))) {
        if (f.size() < 5)
            return;
        const quint32 groupPgn = pgnOf(cNumber(f.at(3)));
        // The field ends with the semicolon of the line: "100;" gives 100.
        mCycleTimes[groupPgn] = cNumber(withoutLast(f.at(4)));
        qDebug() << "PGN: " << groupPgn;
    } else if (line.startsWith(QLatin1String("BO_ "))) {
        // The caller keeps pgn between calls, so the SG_ lines that follow are filed under this
        // message.
        if (f.size() >= 2)
            pgn = pgnOf(cNumber(f.at(1)));
    } else if (trimmed.startsWith(QLatin1String("SG_ "))) {
        DBCSignal signal;
        if (parseSignal(f, false, signal)) {
            SignalInfo& info = signalInfo(pgn, signal.name);
            info.defined = true;
            info.signal = signal;
        }
    } else if (trimmed.startsWith(QLatin1String("BA_ \"brisal_implementation_type\" SG_"))) {
        // Just the first character counts: "0;" gives 0, "1;" and "2;" both give 2.
        if (f.size() >= 6)
            named(3).implementation = decimal(f.at(5).first(qMin<qsizetype>(1, f.at(5).size()))) == 0 ? 0 : 2;
    } else if (trimmed.startsWith(QLatin1String("BA_ \"brisal_variable_name\" SG_"))) {
        if (f.size() >= 6) {
            SignalInfo& info = named(3);
            // Lets importMessageSignals() tell a given name, even an empty one, from none.
            info.hasVariableName = true;
            // Drops the opening quote and the closing quote with its semicolon.
            info.variableName = withoutLast(f.at(5).mid(1), 2).toString();
        }
    } else if (trimmed.startsWith(QLatin1String("BA_ \"brisal_bitsize\" SG_"))) {
        if (f.size() >= 6)
            named(3).bitSize = decimal(withoutLast(f.at(5)));
    } else if (line.startsWith(QLatin1String("BA_ \"SPN\" SG_"))
               || line.startsWith(QLatin1String("BA_ \"GenSigStartValue\" SG_"))) {
        // Both attributes fill spnNumber, and the later non-zero one in the file counts.
        if (f.size() < 6)
            return;
        // A zero does not replace a number given before.
        const quint32 value = decimal(withoutLast(f.at(5)));
        SignalInfo& info = named(3);
        if (value != 0)
            info.spnNumber = value;
    } else if (line.startsWith(QLatin1String("BA_ \"SigType\" SG_"))) {
        if (f.size() >= 6)
            named(3).signalType = decimal(withoutLast(f.at(5)));
    } else if (line.startsWith(QLatin1String("CM_ SG_ "))) {
        if (f.size() >= 4)
            named(2).comment = unquote(tail(trimmed, f, 4));
    }
}

void DBCImporter::secondPass(QStringView line, QList<QStringView>& signalLines)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        // Has to run before mMessageOpen is cleared, because it does nothing for a closed message.
        importMessageSignals(signalLines);
        mMessageOpen = false;
        signalLines.clear();
        return;
    }
    if (line.startsWith(QLatin1String("BO_ "))) {
        mCommentOpen = false;
        // A message line closes an open block as an empty line would, so
        // that blocks without separating empty lines keep their signals.
        if (mMessageOpen) {
            importMessageSignals(signalLines);
            mMessageOpen = false;
            signalLines.clear();
        }
        const Fields f = fields(line);
        if (f.size() < 3)
            return;
        const quint32 identifier = cNumber(f.at(1));
        const quint32 pgn = pgnOf(identifier);
        // The block above is closed already, so the signal lines of a message with PGN 0 are not
        // collected.
        if (pgn == 0)
            return;
        mCurrentPGN = pgn;
        ObjectDataBase::PGN record;
        record.name = withoutLast(f.at(2)).toString();
        record.priority = priorityOf(identifier);
        // 0 when the file gives no cycle time for this PGN; larger values are cut to 16 bits.
        record.cycletime_ms = quint16(mCycleTimes.value(pgn));
        record.direction = Transmit;
        const bool ok = mDatabase->addPGN(mLine, pgn, record);
        write(ok);
        if (ok)
            mWrittenPgns.insert(pgn, record);
        qDebug() << "addPGN:" << pgn;
        mMessageOpen = true;
        return;
    }
    if (mMessageOpen && trimmed.startsWith(QLatin1String("SG_")))
        signalLines.append(line);
    const auto describe = [this](quint32 pgn, QStringView text) {
        // A group this import wrote holds the record it was written with.
        auto written = mWrittenPgns.find(pgn);
        ObjectDataBase::PGN record;
        if (written != mWrittenPgns.end()) {
            record = *written;
        } else {
            // A comment on a group that neither this import wrote nor the project has is dropped.
            if (!mDatabase->existsPGN(mLine, pgn, Transmit))
                return;
            if (!mDatabase->getPGNData(mLine, pgn, Transmit, record)) {
                mWriteFailed = true;
                return;
            }
        }
        record.desc = withoutLast(text.mid(1), 2).toString();
        const bool ok = mDatabase->addPGN(mLine, pgn, record);
        write(ok);
        if (ok && written != mWrittenPgns.end())
            *written = record;
    };
    // Further lines of a comment are joined with line breaks until one ends it; the joined text
    // then goes through describe() as a one-line comment would.
    if (mCommentOpen) {
        mCommentText += QLatin1Char('\n');
        mCommentText += line;
        if (endsWithClosingPair(line)) {
            describe(mCurrentPGN, mCommentText);
            mCommentText.clear();
            mCommentOpen = false;
        }
    }
    if (line.startsWith(QLatin1String("CM_ BO_"))) {
        mCommentOpen = false;
        const Fields f = fields(line);
        if (f.size() < 4)
            return;
        const quint32 pgn = pgnOf(cNumber(f.at(2)));
        const QStringView text = tail(line, f, 3);
        if (!endsWithClosingPair(trimmed)) {
            mCommentText = text.toString();
            mCommentOpen = true;
            // The closing line names no group, so mCurrentPGN carries it until then.
            mCurrentPGN = pgn;
        } else {
            describe(pgn, text);
        }
    }
}

// Reads the numbers of the current PGN from the project once and works on the set from then on, so
// a caller has to add each number it writes. With 516352 and 516353 taken, a search from 516352
// gives 516354.
quint32 DBCImporter::freeSpnNumber(quint32 from)
{
    auto used = mUsedSpns.find(mCurrentPGN);
    if (used == mUsedSpns.end()) {
        const QList<quint32> numbers = mDatabase->getSPNs(mLine, mCurrentPGN, Transmit);
        used = mUsedSpns.insert(mCurrentPGN, QSet<quint32>(numbers.cbegin(), numbers.cend()));
    }
    while (used->contains(from))
        ++from;
    return from;
}

void DBCImporter::addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition)
{
    const quint32 number = freeSpnNumber(FirstDummySpn);
    ObjectDataBase::SPN spn;
    spn.pos = pos;
    spn.name = QStringLiteral("Dummy");
    spn.desc = QStringLiteral("Dummy Entry");
    spn.datatype = bitLengthToDataType(bits, 0);
    spn.pgnnumber = mCurrentPGN;
    spn.direction = Transmit;
    spn.spnnumber = number;
    spn.implementation = 0;
    // The bit size keeps the filler's length where its data type does not.
    spn.bitsize = bits;
    spn.bitposition = bitPosition;
    const bool ok = mDatabase->addNewSPN(mLine, mCurrentPGN, Transmit, number, spn);
    write(ok);
    if (ok)
        mUsedSpns[mCurrentPGN].insert(number);
}

void DBCImporter::importMessageSignals(const QList<QStringView>& lines)
{
    if (!mMessageOpen || lines.isEmpty() || !mDatabase)
        return;
    // Each line is split once; the signals go in the order of their start bits.
    struct Line
    {
        quint16 start;
        QStringView name;
    };
    std::vector<Line> byStart;
    byStart.reserve(size_t(lines.size()));
    for (const QStringView line : lines) {
        const Fields f = fields(line.trimmed());
        byStart.push_back(Line{sortStartBit(f), signalName(f)});
    }
    // Stable, so signals with the same start bit keep their order in the file.
    std::stable_sort(byStart.begin(), byStart.end(), [](const Line& a, const Line& b) { return a.start < b.start; });
    // The first bit not covered so far. With signals at bits 0 to 7 and from 16 on, the gap gives
    // a filler of 8 bits at position 8, and the second signal gets index 2.
    quint32 position = 0;
    quint16 index = 0;
    for (const Line& line : byStart) {
        const QString name = line.name.toString();
        const auto found = mSignals.constFind(SignalKey{mCurrentPGN, name});
        if (found == mSignals.constEnd() || !found->defined)
            continue;
        const SignalInfo& info = found.value();
        const DBCSignal& signal = info.signal;
        const quint16 dataType = info.signalType == 8 ? 121 : quint16(signal.dataType);
        // Overlapping signals (multiplexed ones share bits) get no filler.
        if (signal.startBit > position) {
            addDummySPN(quint16(signal.startBit - position), quint8(index), quint16(position));
            ++index;
            position = signal.startBit;
        }
        const quint32 number = freeSpnNumber(info.spnNumber);
        ObjectDataBase::SPN spn;
        spn.pos = quint8(index);
        spn.name = name;
        spn.desc = info.comment;
        spn.datatype = dataType;
        spn.pgnnumber = mCurrentPGN;
        spn.direction = Transmit;
        spn.spnnumber = number;
        spn.implementation = info.implementation;
        spn.varname = info.hasVariableName ? info.variableName : makeVariableName(name);
        spn.bitsize = quint16(info.bitSize);
        spn.bitposition = quint16(signal.startBit);
        const bool ok = mDatabase->addNewSPN(mLine, mCurrentPGN, Transmit, number, spn);
        write(ok);
        if (ok)
            mUsedSpns[mCurrentPGN].insert(number);
        // An overlapping shorter signal must not move the position back: after bits 0 to 31, one
        // at 8 to 15 leaves it at 32.
        position = qMax(position, signal.startBit + signal.bitLength);
        ++index;
    }
}

void DBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mWriteFailed = false;
    mUsedSpns.clear();
    mWrittenPgns.clear();
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else {
        QFile file(mFile);
        if (const QString error = openFile(file); !error.isEmpty()) {
            failJob(error);
        } else {
            ImportTransaction transaction(mDatabase);
            // The file is read once; both passes walk its lines.
            QStringList lines;
            {
                QTextStream in(&file);
                QString line;
                while (in.readLineInto(&line)) {
                    lines.append(line);
                    line = QString();
                }
            }
            quint32 pgn = 0;
            for (const QString& line : qAsConst(lines)) {
                // Only this pass skips empty lines; secondPass() needs them, as they end a message
                // block.
                if (line.startsWith(QLatin1Char('#')) || QStringView(line).trimmed().isEmpty())
                    continue;
                firstPass(line, pgn);
            }
            // Holds views into lines, which therefore must stay unchanged until the last signals
            // are written.
            QList<QStringView> signalLines;
            for (qsizetype i = 0; !mWriteFailed && i < lines.size(); ++i)
                secondPass(lines.at(i), signalLines);
            // Writes the last block when no empty line follows it.
            if (!mWriteFailed)
                importMessageSignals(signalLines);
            mDatabase->updatePGNMappingCounts();
            // finish() gets the flag along with the transaction, and a non-empty text from it
            // fails the job.
            if (const QString error = finish(transaction, mWriteFailed, mFile); !error.isEmpty())
                failJob(error);
        }
    }
    qDebug() << "Import completeted";
    endJob();
}
