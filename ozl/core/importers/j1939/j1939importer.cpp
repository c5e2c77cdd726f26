/*
 * Turns the text export into database rows record by record. doImport joins the lines of a record,
 * opens a group when the PGN changes and hands the fields to importSPN, which reads length and
 * start bit, checks them against the longest message and lets placeParameter write fillers and
 * parameter. The running bit position, the next pos and the filler number are shared state of the
 * current group, so beginGroup has to run before its first parameter. A failed write is remembered
 * in mWriteFailed, which stops the loops and goes to finishTransaction together with the collected
 * errors.
 */
#include "j1939importer.h"

#include "cohelper.h"
#include "importnumbers.h"
#include "importtransaction.h"
#include "j1939limits.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace {

constexpr quint8 kJ1939Transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 kJ1939Receive = ObjectDataBase::DirectionReceive;
constexpr int kFields = 30;
const QChar kSeparator(0x00A7);

} // namespace

J1939Importer::J1939Importer() = default;

void J1939Importer::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
}

bool J1939Importer::getCycleTimeAndInhibitTime(quint16& cycleTime, quint16& inhibitTime, const QString& rate)
{
    // A number counts as a time only when another word follows as its unit, so a number at the
    // very end of the text is passed over, and so is "100ms" written without a space.
    const QStringList words = rate.split(QLatin1Char(' '));
    QList<quint16> values;
    QStringList pairs;
    bool faster = false;
    for (int i = 0; i < words.size(); ++i) {
        if (words.at(i).contains(QLatin1String("faster")))
            faster = true;
        bool ok = false;
        double value = words.at(i).toDouble(&ok);
        if (!ok || i + 1 >= words.size())
            continue;
        pairs << words.at(i) + QLatin1Char(' ') + words.at(i + 1);
        // Seconds become milliseconds before the fraction is cut, so "0.5 s" gives 500 and not 0.
        // A unit such as "ms" does not begin with s and leaves the value as it is.
        if (words.at(i + 1).startsWith(QLatin1Char('s')))
            value *= 1000;
        // Truncated and kept in 16 bits; values no integer holds give 0.
        const double whole = std::trunc(value);
        values << (std::isfinite(whole) && std::fabs(whole) < 9e15 ? quint16(qint64(whole)) : quint16(0));
    }
    switch (values.size()) {
    case 0:
        return false;
    // A single time is the cycle time, unless the text says "faster": "no faster than every 50 ms"
    // leaves the cycle time alone and sets the inhibit time to 50.
    case 1:
        (faster ? inhibitTime : cycleTime) = values.at(0);
        return true;
    case 2:
        cycleTime = values.at(0);
        // The inhibit time may not exceed the cycle time: "100 ms ... 10 ms" gives 100 and 10,
        // while "10 ms ... 100 ms" gives 10 and an inhibit time of 0.
        inhibitTime = values.at(1) > values.at(0) ? 0 : values.at(1);
        return true;
    default:
        qDebug() << "UNhandled: " << pairs;
        return false;
    }
}

qint64 J1939Importer::lengthInBits(QString text, bool& variable)
{
    if (text.contains(QLatin1String("Variable"))) {
        // Takes the maximum with or without a blank between the thousands: "up to 1785 bytes" and
        // "up to 1 785 bytes" both give 1785 * 8 = 14280 bits. Without a match the length is 0 and
        // variable keeps the value the caller gave it.
        static const QRegularExpression maximum(
            QStringLiteral("to\\s*([0-9]{1,3}(?:\\s[0-9]{3})*\\s?[0-9]{1,3})\\s*bytes"));
        const QRegularExpressionMatch match = maximum.match(text);
        if (!match.hasMatch())
            return 0;
        variable = true;
        return qint64(ImportNumbers::decimal(match.captured(1).remove(QLatin1Char(' ')))) * 8;
    }
    const QStringList words = text.split(QLatin1Char(' '));
    const std::optional<quint32> number =
        ImportNumbers::within(words.at(0), 0xFFFFFFFFu, ImportNumbers::Form::CPrefixes);
    if (!number)
        return -1;
    qint64 length = *number;
    // Only a text of exactly two words is scaled: "2 bytes" gives 16 and "4 bits" stays 4. The
    // product is formed in 64 bits, so eight times the largest 32 bit number still fits.
    if (words.size() == 2 && words.at(1).startsWith(QLatin1String("byt")))
        length *= 8;
    return length;
}

quint16 J1939Importer::getLength(QString text, bool& variable)
{
    const qint64 length = lengthInBits(text, variable);
    return length < 0 ? 0 : quint16(length);
}

qint64 J1939Importer::startBit(QString text)
{
    // Byte and bit both count from 1, hence 8 + 1 = 9 is taken off: "3.5" is 8 * 3 - 9 + 5 = 20,
    // the fifth bit of the third byte.
    const auto byteAndBit = [](const QString& part) {
        const QStringList numbers = part.split(QLatin1Char('.'));
        return 8 * qint64(ImportNumbers::decimal(numbers.at(0))) - 9 + qint64(ImportNumbers::decimal(numbers.value(1)));
    };
    const auto byteOnly = [](const QString& part) { return 8 * qint64(ImportNumbers::decimal(part)) - 8; };
    // A range starts where its first part starts. That part may lack a bit number although the
    // second has one: "4.1-5.8" gives 24, "3-4.2" gives 16.
    if (text.contains(QLatin1Char('-')) && text.contains(QLatin1Char('.'))) {
        const QString first = text.section(QLatin1Char('-'), 0, 0);
        return first.contains(QLatin1Char('.')) ? byteAndBit(first) : byteOnly(first);
    }
    if (text.contains(QLatin1Char(',')))
        return startBit(text.section(QLatin1Char(','), 0, 0));
    if (text.contains(QLatin1Char('.')))
        return byteAndBit(text);
    if (text.contains(QLatin1Char('-')))
        return byteOnly(text.section(QLatin1Char('-'), 0, 0));
    for (const QChar c : qAsConst(text)) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return 0;
    }
    return byteOnly(text);
}

quint16 J1939Importer::getPosition(QString text)
{
    return quint16(startBit(text));
}

bool J1939Importer::fitsMessage(quint32 pgn, quint32 number, const QString& name, qint64 start, qint64 length,
                                bool variable)
{
    constexpr qint64 message = J1939Limits::MessageBits;
    // A fixed length has to end within the message: 16 bits from bit 14264 just reach 14280, from
    // bit 14272 they do not fit. Once this holds, start and length also fit the 16 bits to which
    // the callers cut them.
    const bool fits = start >= 0 && length >= 0 && length <= message
                      && (variable ? start < message : start + length <= message);
    if (fits)
        return true;
    QString where;
    if (start < 0)
        where = tr("its position lies before the first byte");
    else if (length < 0)
        where = tr("its length has more bits than 32 bits can count");
    else
        where = tr("it takes the bits %1 to %2").arg(start).arg(start + qMax<qint64>(length, 1) - 1);
    logNote(tr("%1: SPN %2 (%3) of PGN %4 is left out: %5, beyond the %6 bits (1785 bytes) of a J1939 message.")
                .arg(mRecord)
                .arg(number)
                .arg(name)
                .arg(pgn)
                .arg(where)
                .arg(message));
    return false;
}

quint16 J1939Importer::keptBitSize(quint16 dataType, quint16 length)
{
    return COHelper::getDataLengthBits(dataType) == 0 ? length : 0;
}

void J1939Importer::fillGap(quint32 pgn, quint16 startBit, FillerNames names)
{
    // A start at or before the running position leaves no gap; the parameter then simply follows
    // the previous one.
    quint16 rest = startBit > mBitPosition ? quint16(startBit - mBitPosition) : 0;
    // Each turn takes one data type off the gap and goes on with the remainder. If the type chosen
    // for 24 bits covers 16, a filler of width 16 is written and 8 bits are left for the next
    // turn; its name is dummy16 with FillerNames::Width and dummy8 with FillerNames::Remainder.
    while (rest > 0 && !mWriteFailed) {
        quint16 remainder = rest;
        CAN::CANopenDataType type = bitLengthToFittingDataType(remainder, 0);
        // A remainder that does not shrink would keep the loop running forever, so the whole rest
        // goes into one filler then.
        if (type == CAN::TYPE_NONE || remainder >= rest) {
            // Widths beyond the tabled ones are one octet string.
            type = CAN::TYPE_OCTET_STRING;
            remainder = 0;
        }
        const quint16 width = quint16(rest - remainder);
        ObjectDataBase::SPN filler;
        filler.name = QStringLiteral("dummy%1").arg(names == FillerNames::Width ? width : remainder);
        filler.varname = filler.name;
        filler.spnnumber = mFillerNumber;
        filler.pgnnumber = pgn;
        filler.datatype = type;
        filler.pos = quint8(mPosition);
        filler.direction = kJ1939Transmit;
        filler.bitsize = keptBitSize(type, width);
        write(mDatabase->addSPN(mLine, pgn, kJ1939Transmit, mFillerNumber, filler));
        ++mFillerNumber;
        ++mPosition;
        mBitPosition = quint16(mBitPosition + width);
        rest = remainder;
    }
}

void J1939Importer::removeEmptyGroup(quint32 pgn, bool log)
{
    // The initial mCurrentGroup, 0xFFFFFFFF, lies above the PGN range and names no group, so the
    // call before the first group has nothing to delete.
    for (const quint8 direction : { kJ1939Transmit, kJ1939Receive }) {
        if (!mDatabase->getSPNs(mLine, pgn, direction).isEmpty() || !mDatabase->existsPGN(mLine, pgn, direction))
            continue;
        if (log)
            qDebug() << "remove PGN" << pgn << "with 0 SPNs";
        write(mDatabase->deletePGN(mLine, pgn, direction));
    }
}

void J1939Importer::beginGroup(quint32 pgn)
{
    mBitPosition = 0;
    mFillerNumber = 10000;
    mPosition = quint8(mDatabase->getSPNs(mLine, pgn, kJ1939Transmit).size());
}

void J1939Importer::importSPN(quint32 pgn, const QStringList& fields)
{
    const quint32 number = ImportNumbers::cNumber(fields.value(17));
    const QString name = fields.value(18).trimmed();
    if (name.isEmpty())
        return;
    // The text importer gives a variable length its maximum as an octet string.
    bool variable = false;
    const qint64 length = lengthInBits(fields.value(19), variable);
    const qint64 start = startBit(fields.value(16));
    if (fitsMessage(pgn, number, name, start, length, variable))
        placeParameter(pgn, number, name, quint16(start), quint16(length), false, FillerNames::Width);
}

void J1939Importer::placeParameter(quint32 pgn, quint32 number, const QString& name, quint16 startBit,
                                   quint16 length, bool variable, FillerNames names)
{
    // The gap comes first, since its fillers take the pos values before that of the parameter.
    fillGap(pgn, startBit, names);
    mBitPosition = quint16(mBitPosition + length);

    ObjectDataBase::SPN spn;
    spn.spnnumber = number;
    spn.pgnnumber = pgn;
    spn.name = name;
    spn.pos = quint8(mPosition++);
    spn.datatype = variable ? quint16(CAN::TYPE_VIS_STRING_ASTERIKS) : quint16(bitLengthToDataType(length, 0));
    spn.bitsize = variable ? length : keptBitSize(spn.datatype, length);
    spn.varname = makeUniqueVariableName(pgn, name);
    spn.direction = kJ1939Transmit;
    write(mDatabase->addSPN(mLine, pgn, kJ1939Transmit, number, spn));
}

QString J1939Importer::pgnsTooLargeText(const QString& file, const QStringList& entries)
{
    constexpr int kNamed = 10;
    QString list = QStringList(entries.mid(0, kNamed)).join(QStringLiteral(", "));
    if (entries.size() > kNamed)
        list += tr(" and %1 more").arg(entries.size() - kNamed);
    return tr("%1 is not imported: PGNs larger than the largest PGN %2 (0x%3) in %4.")
        .arg(file)
        .arg(J1939Limits::PgnMax)
        .arg(J1939Limits::PgnMax, 0, 16)
        .arg(list);
}

QString J1939Importer::writeError() const
{
    return tr("Writing the parameter groups of %1 into the project failed.").arg(mFile);
}

void J1939Importer::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mBitPosition = 0;
    mWriteFailed = false;
    QFile file(mFile);
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot open %1.").arg(mFile));
    } else if (file.peek(4096).contains('\0')) {
        // The check only peeks, so the text stream below still starts at the first byte.
        failJob(tr("%1 is not a text file.").arg(mFile));
    } else {
        ImportTransaction transaction(mDatabase);
        QTextStream in(&file);
        QString line;
        int lineNumber = 0;
        bool records = false;
        bool truncated = false;
        QStringList tooLarge;
        while (!mWriteFailed && in.readLineInto(&line)) {
            ++lineNumber;
            const int recordLine = lineNumber;
            if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                continue;
            QStringList fields = line.split(kSeparator);
            if (fields.size() < 3)
                continue;
            // A line break inside a field continues the record on the next line.
            while (fields.size() < kFields) {
                QString next;
                if (!in.readLineInto(&next)) {
                    truncated = true;
                    break;
                }
                ++lineNumber;
                // The pieces are joined without the line break and split anew, because the break
                // may lie in the middle of a field and the next line then begins with the rest of
                // that field.
                line += next;
                fields = line.split(kSeparator);
            }
            if (truncated)
                break;
            if (fields.at(29) != QLatin1String("J1939DA"))
                continue;
            const std::optional<quint32> number =
                ImportNumbers::within(fields.at(4), J1939Limits::PgnMax, ImportNumbers::Form::Decimal);
            if (!number) {
                // The loop goes on after such a record so that the message can count them all; the
                // entries in tooLarge refuse the file at the end.
                tooLarge << tr("line %1 (PGN %2)").arg(lineNumber == recordLine ? QString::number(recordLine)
                                                                                 : QStringLiteral("%1-%2").arg(recordLine).arg(lineNumber),
                                                        fields.at(4).trimmed());
                continue;
            }
            const quint32 pgn = *number;
            if (pgn == 0)
                continue;
            records = true;
            mRecord = lineNumber == recordLine ? tr("line %1").arg(recordLine)
                                               : tr("lines %1-%2").arg(recordLine).arg(lineNumber);
            if (pgn != mCurrentGroup) {
                // The group left behind is complete now; if none of its records gave an SPN, it
                // goes before the new one is added.
                removeEmptyGroup(mCurrentGroup, true);
                ObjectDataBase::PGN group;
                group.name = fields.at(6) + QLatin1Char(' ') + fields.at(5);
                group.priority = quint8(ImportNumbers::decimal(fields.at(14)));
                getCycleTimeAndInhibitTime(group.cycletime_ms, group.inhibittime_ms, fields.at(12));
                group.direction = kJ1939Transmit;
                write(mDatabase->addPGN(mLine, pgn, group));
                beginGroup(pgn);
            }
            importSPN(pgn, fields);
            mCurrentGroup = pgn;
        }
        removeEmptyGroup(mCurrentGroup, true);

        // Only the first reason that applies is reported. A truncated file comes first, as its
        // records were not all read.
        QStringList errors;
        if (truncated)
            errors << tr("%1 ends inside a record: its last record has fewer than %2 fields.").arg(mFile).arg(kFields);
        else if (!tooLarge.isEmpty())
            errors << pgnsTooLargeText(mFile, tooLarge);
        else if (!records)
            errors << tr("%1 holds no record of the J1939 digital annex (\"J1939DA\").").arg(mFile);
        // Each group counts the SPN rows it has now.
        if (errors.isEmpty() && !mWriteFailed)
            mDatabase->updatePGNMappingCounts();
        finishTransaction(transaction, errors, mWriteFailed, writeError());
    }
    qDebug() << "Import completeted";
    endJob();
}
