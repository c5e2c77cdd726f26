#include "j1939dbcimporter.h"

#include "importtransaction.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <utility>
#include <vector>

using namespace DbcGrammar;

namespace {
constexpr quint8 Transmit = 0x55;
constexpr quint32 FirstDummySpn = 516352;

QString withoutLast(const QString& text, int n = 1)
{
    return text.left(qMax(0, int(text.size()) - n));
}
} // namespace

DBCImporter::DBCImporter() = default;

QString DBCImporter::key(quint32 pgn, const QString& name) const
{
    return QStringLiteral("%1_%2").arg(pgn).arg(name);
}

void DBCImporter::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
}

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

void DBCImporter::firstPass(const QString& line, quint32& pgn)
{
    const QString trimmed = line.trimmed();
    const QStringList f = fields(trimmed);
    const auto signalKey = [&](int idField) { return key(pgnOf(cNumber(f.at(idField))), f.at(idField + 1)); };
    if (line.startsWith(QLatin1String("BA_ \"GenMsgCycleTime\" BO_"))) {
        if (f.size() < 5)
            return;
        const quint32 groupPgn = pgnOf(cNumber(f.at(3)));
        mCycleTimes[groupPgn] = cNumber(withoutLast(f.at(4)));
        qDebug() << "PGN: " << groupPgn;
    } else if (line.startsWith(QLatin1String("BO_ "))) {
        if (f.size() >= 2)
            pgn = pgnOf(cNumber(f.at(1)));
    } else if (trimmed.startsWith(QLatin1String("SG_ "))) {
        DBCSignal signal;
        if (parseSignal(trimmed, false, signal))
            mSignals[key(pgn, signal.name)] = signal;
    } else if (trimmed.startsWith(QLatin1String("BA_ \"brisal_implementation_type\" SG_"))) {
        if (f.size() >= 6)
            mImplementationTypes[signalKey(3)] = decimal(f.at(5).left(1)) == 0 ? 0 : 2;
    } else if (trimmed.startsWith(QLatin1String("BA_ \"brisal_variable_name\" SG_"))) {
        if (f.size() >= 6)
            mVariableNameAttributes[signalKey(3)] = withoutLast(f.at(5).mid(1), 2);
    } else if (trimmed.startsWith(QLatin1String("BA_ \"brisal_bitsize\" SG_"))) {
        if (f.size() >= 6)
            mBitSizes[signalKey(3)] = decimal(withoutLast(f.at(5)));
    } else if (line.startsWith(QLatin1String("BA_ \"SPN\" SG_"))
               || line.startsWith(QLatin1String("BA_ \"GenSigStartValue\" SG_"))) {
        if (f.size() < 6)
            return;
        const QString k = signalKey(3);
        const quint32 value = decimal(withoutLast(f.at(5)));
        if (value != 0 || !mSpnNumbers.contains(k))
            mSpnNumbers[k] = value;
    } else if (line.startsWith(QLatin1String("BA_ \"SigType\" SG_"))) {
        if (f.size() >= 6)
            mSignalTypes[signalKey(3)] = decimal(withoutLast(f.at(5)));
    } else if (line.startsWith(QLatin1String("CM_ SG_ "))) {
        if (f.size() >= 4)
            mSignalComments[signalKey(2)] = unquote(f.mid(4).join(QLatin1Char(' ')));
    }
}

void DBCImporter::secondPass(const QString& line, QStringList& signalLines)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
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
        const QStringList f = fields(line);
        if (f.size() < 3)
            return;
        const quint32 identifier = cNumber(f.at(1));
        const quint32 pgn = pgnOf(identifier);
        if (pgn == 0)
            return;
        mCurrentPGN = pgn;
        ObjectDataBase::PGN record;
        record.name = withoutLast(f.at(2));
        record.priority = priorityOf(identifier);
        record.cycletime_ms = quint16(mCycleTimes.value(pgn));
        record.direction = Transmit;
        write(mDatabase->addPGN(mLine, pgn, record));
        qDebug() << "addPGN:" << pgn;
        mMessageOpen = true;
        return;
    }
    if (mMessageOpen && trimmed.startsWith(QLatin1String("SG_")))
        signalLines.append(line);
    const auto describe = [this](quint32 pgn, const QString& text) {
        if (!mDatabase->existsPGN(mLine, pgn, Transmit))
            return;
        ObjectDataBase::PGN record;
        if (!mDatabase->getPGNData(mLine, pgn, Transmit, record)) {
            mWriteFailed = true;
            return;
        }
        record.desc = withoutLast(text.mid(1), 2);
        write(mDatabase->addPGN(mLine, pgn, record));
    };
    if (mCommentOpen) {
        mCommentText += QLatin1Char('\n') + line;
        if (endsWithClosingPair(line)) {
            describe(mCurrentPGN, mCommentText);
            mCommentText.clear();
            mCommentOpen = false;
        }
    }
    if (line.startsWith(QLatin1String("CM_ BO_"))) {
        mCommentOpen = false;
        const QStringList f = fields(line);
        if (f.size() < 4)
            return;
        const quint32 pgn = pgnOf(cNumber(f.at(2)));
        const QString text = f.mid(3).join(QLatin1Char(' '));
        if (!endsWithClosingPair(trimmed)) {
            mCommentText = text;
            mCommentOpen = true;
            mCurrentPGN = pgn;
        } else {
            describe(pgn, text);
        }
    }
}

void DBCImporter::addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition)
{
    quint32 number = FirstDummySpn;
    while (mDatabase->existsSPN(mLine, mCurrentPGN, number, Transmit))
        ++number;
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
    write(mDatabase->addSPN(mLine, mCurrentPGN, Transmit, number, spn));
}

void DBCImporter::importMessageSignals(QStringList lines)
{
    if (!mMessageOpen || lines.isEmpty() || !mDatabase)
        return;
    {
        // Each start bit is read once, not per comparison.
        std::vector<std::pair<quint16, QString>> byStart;
        byStart.reserve(size_t(lines.size()));
        for (QString& line : lines)
            byStart.emplace_back(BASEDBCImporter::getSignalStartBit(line), std::move(line));
        std::stable_sort(byStart.begin(), byStart.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < lines.size(); ++i)
            lines[i] = std::move(byStart[size_t(i)].second);
    }
    quint32 position = 0;
    quint16 index = 0;
    for (const QString& line : lines) {
        const QString name = signalName(fields(line.trimmed()));
        const QString k = key(mCurrentPGN, name);
        const auto found = mSignals.constFind(k);
        if (found == mSignals.constEnd())
            continue;
        const DBCSignal& signal = found.value();
        quint32 number = mSpnNumbers.value(k, 0);
        quint16 dataType = quint16(signal.dataType);
        if (mSignalTypes.value(k, 0) == 8 && mSignalTypes.contains(k))
            dataType = 121;
        // Overlapping signals (multiplexed ones share bits) get no filler.
        if (signal.startBit > position) {
            addDummySPN(quint16(signal.startBit - position), quint8(index), quint16(position));
            ++index;
            position = signal.startBit;
        }
        while (mDatabase->existsSPN(mLine, mCurrentPGN, number, Transmit))
            ++number;
        ObjectDataBase::SPN spn;
        spn.pos = quint8(index);
        spn.name = name;
        spn.desc = mSignalComments.value(k);
        spn.datatype = dataType;
        spn.pgnnumber = mCurrentPGN;
        spn.direction = Transmit;
        spn.spnnumber = number;
        spn.implementation = mImplementationTypes.value(k, 2);
        spn.varname = mVariableNameAttributes.contains(k) ? mVariableNameAttributes.value(k) : makeVariableName(name);
        spn.bitsize = quint16(mBitSizes.value(k, 0));
        spn.bitposition = quint16(signal.startBit);
        write(mDatabase->addSPN(mLine, mCurrentPGN, Transmit, number, spn));
        position = qMax(position, signal.startBit + signal.bitLength);
        ++index;
    }
}

void DBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mWriteFailed = false;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else {
        QFile file(mFile);
        if (const QString error = openFile(file); !error.isEmpty()) {
            failJob(error);
        } else {
            ImportTransaction transaction(mDatabase);
            QTextStream in(&file);
            QString line;
            quint32 pgn = 0;
            while (in.readLineInto(&line)) {
                if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                    continue;
                firstPass(line, pgn);
            }
            in.seek(0);
            QStringList signalLines;
            while (!mWriteFailed && in.readLineInto(&line))
                secondPass(line, signalLines);
            if (!mWriteFailed)
                importMessageSignals(signalLines);
            mDatabase->updatePGNMappingCounts();
            if (const QString error = finish(transaction, mWriteFailed, mFile); !error.isEmpty())
                failJob(error);
        }
    }
    qDebug() << "Import completeted";
    endJob();
}
