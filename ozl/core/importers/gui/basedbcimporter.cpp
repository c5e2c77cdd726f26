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

QStringList fields(const QString& line)
{
    return line.split(QLatin1Char(' '));
}

quint32 cNumber(const QString& text)
{
    return ImportNumbers::cNumber(text);
}

quint32 decimal(const QString& text)
{
    return ImportNumbers::decimal(text);
}

bool endsWithClosingPair(const QString& text)
{
    return text.endsWith(QLatin1String("\";"));
}

QString unquote(const QString& text)
{
    QString result = text.mid(1);
    if (endsWithClosingPair(result))
        result.chop(2);
    return result;
}

QString signalName(const QStringList& f)
{
    if (f.size() < 3)
        return f.value(1);
    if (f.at(2) != QLatin1String(":"))
        return f.at(1) + QLatin1Char(' ') + f.at(2);
    return f.at(1);
}

bool parseSignal(const QString& trimmedLine, bool honourSign, DBCSignal& signal)
{
    const QStringList f = fields(trimmedLine);
    if (f.size() < 3)
        return false;
    const int k = f.at(2) != QLatin1String(":") ? 1 : 0;
    if (f.size() < k + 7)
        return false;
    const QString bitSpec = f.at(k + 3);
    if (f.at(k + 4).split(QLatin1Char(',')).size() < 2 || f.at(k + 5).split(QLatin1Char('|')).size() < 2)
        return false;
    const int bar = bitSpec.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    const int at = bitSpec.indexOf(QLatin1Char('@'), bar + 1);
    const quint32 start = decimal(bitSpec.left(bar));
    const quint32 length = decimal(at < 0 ? bitSpec.mid(bar + 1) : bitSpec.mid(bar + 1, at - bar - 1));
    const bool isSigned = honourSign && bitSpec.endsWith(QLatin1Char('-'));
    signal.dataType = BaseDataImporter::bitLengthToDataType(quint16(length), isSigned ? 1 : 0);
    signal.startBit = start;
    signal.bitLength = quint16(length);
    signal.name = signalName(f);
    return true;
}

QString openFile(QFile& file)
{
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QCoreApplication::translate("DBCImporter", "Cannot open %1.").arg(file.fileName());
    if (file.peek(4096).contains('\0'))
        return QCoreApplication::translate("DBCImporter", "%1 is not a DBC text file.").arg(file.fileName());
    return QString();
}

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
    const QStringList f = fields(line.trimmed());
    if (f.size() < 3)
        return 65535;
    const bool shifted = f.at(2) != QLatin1String(":");
    if (shifted ? f.size() <= 4 : f.size() <= 3)
        return 65535;
    const QString spec = f.at(shifted ? 4 : 3);
    return quint16(cNumber(spec.section(QLatin1Char('|'), 0, 0)));
}

bool BASEDBCImporter::lessByStartBit(const QString& a, const QString& b)
{
    return getSignalStartBit(a) < getSignalStartBit(b);
}

QList<DBCSignal> BASEDBCImporter::getSignals(quint32 identifier) const
{
    const QString prefix = QString::number(identifier) + QLatin1Char('_');
    QList<DBCSignal> result;
    // The keys of one identifier are neighbours in the map.
    for (auto it = mSignals.lowerBound(prefix); it != mSignals.cend() && it.key().startsWith(prefix); ++it)
        result.append(it.value());
    std::stable_sort(result.begin(), result.end(),
                     [](const DBCSignal& a, const DBCSignal& b) { return a.startBit < b.startBit; });
    return result;
}

void BASEDBCImporter::readLine(const QString& line, quint32& current)
{
    const QString trimmed = line.trimmed();
    if (mCommentOpen) {
        QString& text = mMessageComments[mCommentCanId];
        if (!endsWithClosingPair(trimmed)) {
            text += QLatin1Char('\n') + line;
        } else {
            text += QLatin1Char('\n') + trimmed.chopped(2);
            mCommentOpen = false;
        }
        return;
    }
    const QStringList f = fields(trimmed);
    if (line.startsWith(QLatin1String("BA_ \"GenMsgCycleTime\" BO_"))) {
        if (f.size() < 5)
            return;
        const quint32 id = cNumber(f.at(3));
        qDebug() << "CANID: " << id;
        mCycleTimes[id] = cNumber(f.at(4).chopped(qMin<int>(1, f.at(4).size())));
    } else if (line.startsWith(QLatin1String("BO_ "))) {
        if (f.size() < 3)
            return;
        const quint32 id = cNumber(f.at(1));
        current = id;
        if (!mMessageNames.contains(id)) {
            mCanIds.append(id);
            mMessageNames[id] = f.at(2).chopped(qMin<int>(1, f.at(2).size()));
        }
    } else if (trimmed.startsWith(QLatin1String("SG_ "))) {
        DBCSignal signal;
        if (parseSignal(trimmed, true, signal))
            mSignals[QStringLiteral("%1_%2").arg(current).arg(signal.name)] = signal;
    } else if (line.startsWith(QLatin1String("CM_ BO_"))) {
        const QStringList raw = fields(line);
        if (raw.size() < 4)
            return;
        const quint32 id = cNumber(raw.at(2));
        QString text = raw.mid(3).join(QLatin1Char(' ')).mid(1);
        if (endsWithClosingPair(trimmed)) {
            if (endsWithClosingPair(text))
                text.chop(2);
            mMessageComments[id] = text;
        } else {
            mMessageComments[id] = text;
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
                if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                    continue;
                readLine(line, current);
            }
        }
        mDatabase->updatePGNMappingCounts();
    }
    qDebug() << "Import completeted";
    endJob();
}
