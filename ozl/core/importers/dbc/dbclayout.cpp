/*
 * Decides how a DBC signal becomes a little-endian bit field with a data type code, and gathers
 * per message what that conversion drops. placeSignals() runs place() on each signal of a message,
 * refuses those past the frame end, hands every result to Losses::add(), and returns the placed
 * ones sorted by start bit. Losses holds counts and name lists until text() turns them into one
 * log line. The wording comes from a LossTexts, which an import builds once and passes to each
 * text() call.
 */
#include "dbclayout.h"

#include "basedataimporter.h"
#include "canopendatatype.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString layoutTr(const char* text)
{
    return QCoreApplication::translate("DbcLayout", text);
}

// ASCII digits only; QChar::isDigit() would also accept the decimal digits of other scripts.
bool isLayoutDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// For a plain decimal text (an optional "-", digits without a leading 0,
// an optional fraction; at most 15 characters): whether its value is
// `neutral` (0 or 1). -1 for any other text, which the number parser reads.
int plainDecimalEquals(const QString& text, int neutral)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 15)
        return -1;
    qsizetype i = 0;
    const bool negative = text.at(0) == QLatin1Char('-');
    if (negative)
        ++i;
    const qsizetype integerBegin = i;
    while (i < n && isLayoutDigit(text.at(i)))
        ++i;
    const qsizetype integerDigits = i - integerBegin;
    if (integerDigits == 0 || (integerDigits > 1 && text.at(integerBegin) == QLatin1Char('0')))
        return -1;
    bool fractionZero = true;
    if (i < n) {
        if (text.at(i) != QLatin1Char('.'))
            return -1;
        const qsizetype fractionBegin = ++i;
        for (; i < n && isLayoutDigit(text.at(i)); ++i)
            fractionZero = fractionZero && text.at(i) == QLatin1Char('0');
        if (i == fractionBegin || i < n)
            return -1;
    }
    // With a leading 0 already rejected, several digits mean 10 or more, which is neither neutral
    // value. The null QChar then matches neither comparison below.
    const QChar integer = integerDigits == 1 ? text.at(integerBegin) : QChar();
    // The sign is ignored for 0, since "-0.0" equals 0, but it counts for 1, since "-1" does not.
    if (neutral == 0)
        return integer == QLatin1Char('0') && fractionZero ? 1 : 0;
    return !negative && integer == QLatin1Char('1') && fractionZero ? 1 : 0;
}

// A number text of the file that is not `neutral` (factor 1, offset 0).
bool differs(const QString& text, int neutral)
{
    const int plain = plainDecimalEquals(text, neutral);
    if (plain >= 0)
        return plain == 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return !ok || value != neutral;
}

QString signalCountText(int count, const DbcLayout::LossTexts& texts)
{
    return count == 1 ? texts.oneSignal : texts.signalCount.arg(count);
}

} // namespace

namespace DbcLayout {

quint16 unsignedType(quint16 bits)
{
    // The codes the bit-length table of the importers leaves out.
    switch (bits) {
    case 0: return CAN::TYPE_NONE;
    case 9: return CAN::TYPE_UNSIGNED9;
    case 15: return CAN::TYPE_UNSIGNED15;
    case 56: return CAN::TYPE_UNSIGNED56;
    default:
        // Lengths above 64 are caught before the table lookup, so the table is asked only for 1 to
        // 64 bits.
        return bits > 64 ? quint16(CAN::TYPE_NONE) : quint16(BaseDataImporter::bitLengthToDataType(bits, 0));
    }
}

quint16 signedType(quint16 bits)
{
    switch (bits) {
    case 8: case 16: case 32: return quint16(BaseDataImporter::bitLengthToDataType(bits, 1));
    case 24: return CAN::TYPE_INTEGER24;
    case 40: return CAN::TYPE_INTEGER40;
    case 48: return CAN::TYPE_INTEGER48;
    case 56: return CAN::TYPE_INTEGER56;
    case 64: return CAN::TYPE_INTEGER64;
    // TYPE_NONE makes place() fall back to the unsigned type, as for a signed signal of 12 bits.
    default: return CAN::TYPE_NONE;
    }
}

quint16 fillerType(quint16 bits)
{
    const quint16 type = unsignedType(bits);
    return type != CAN::TYPE_NONE ? type : quint16(CAN::TYPE_OCTET_STRING);
}

bool littleEndianStart(quint32 motorolaStart, quint16 length, quint16& start)
{
    // The most significant bit is numbered within its byte from 7 down; the
    // signal lies in that byte when its length does not pass bit 0 of it.
    const quint32 inByte = motorolaStart % 8;
    // Start 13 with length 3 covers bits 13, 12 and 11: inByte is 5, the length fits in 6, and the
    // start becomes 11. Length 7 would pass bit 8 into the next byte and is refused. Length 0 is
    // refused too, as the subtraction below would then give a start one bit too high. `start`
    // stays untouched on false.
    if (length == 0 || length > inByte + 1)
        return false;
    start = quint16(motorolaStart - (length - 1));
    return true;
}

Placement place(const DBCSignal& signal)
{
    Placement p;
    // Checked first, so a multiplexed signal leaves with only its refusal set; its start bit and
    // length stay 0.
    if (signal.isMultiplexed()) {
        p.refusal = layoutTr("multiplexed");
        return p;
    }
    p.bitLength = signal.bitLength;
    if (signal.bigEndian) {
        if (!littleEndianStart(signal.startBit, signal.bitLength, p.startBit)) {
            p.refusal = layoutTr("big-endian over several bytes");
            return p;
        }
    } else {
        p.startBit = quint16(signal.startBit);
    }
    // The float types need both the marker and the matching length. A float marker on any other
    // length falls through to the integer rules below.
    if (signal.valueType == 1 && signal.bitLength == 32) {
        p.dataType = CAN::TYPE_REAL32;
    } else if (signal.valueType == 2 && signal.bitLength == 64) {
        p.dataType = CAN::TYPE_REAL64;
    } else if (signal.isSigned && signedType(signal.bitLength) != CAN::TYPE_NONE) {
        p.dataType = signedType(signal.bitLength);
    } else if (unsignedType(signal.bitLength) != CAN::TYPE_NONE) {
        p.dataType = unsignedType(signal.bitLength);
        // A signed signal gets here only when signedType() had no code for its length, so isSigned
        // alone tells that the sign is lost.
        p.signDropped = signal.isSigned;
    } else {
        p.dataType = CAN::TYPE_OCTET_STRING;
        // The byte string code says nothing about the length, so the caller has to store bitLength
        // in the record.
        p.lengthInBitSize = true;
        p.byteString = true;
    }
    p.placed = true;
    return p;
}

QString signalNames(const DbcFile::Message& message)
{
    QStringList names;
    names.reserve(message.signalList.size() + message.refused.size());
    for (const DBCSignal& signal : message.signalList)
        names << signal.name;
    names << message.refused;
    return names.join(QStringLiteral(", "));
}

QString messageNotImported(const DbcFile::Message& message)
{
    if (message.signalList.isEmpty() && message.refused.isEmpty())
        return layoutTr("the message is not imported");
    return layoutTr("the message and its signals are not imported: %1").arg(signalNames(message));
}

QList<PlacedSignal> placeSignals(const QList<DBCSignal>& signalList, Losses& losses, quint32 frameBits,
                                 const QString& beyondFrame)
{
    QList<PlacedSignal> placed;
    placed.reserve(signalList.size());
    for (const DBCSignal& signal : signalList) {
        Placement placement = place(signal);
        // The sum is taken in 32 bits so that it cannot wrap. With 64 frame bits, start 56 and
        // length 8 end at 64 and fit; start 60 and length 8 end at 68 and are refused.
        if (placement.placed && frameBits > 0 && quint32(placement.startBit) + placement.bitLength > frameBits) {
            placement.placed = false;
            placement.refusal =
                beyondFrame.isEmpty() ? layoutTr("beyond the %1 bytes of a frame").arg(frameBits / 8) : beyondFrame;
        }
        // Must follow the frame check, because add() reads `placed` and `refusal` to choose
        // between a refusal and the counted losses.
        losses.add(signal, placement);
        if (placement.placed)
            placed.append(PlacedSignal{&signal, placement});
    }
    // Only the start bit is compared, and the stable sort keeps file order among signals that
    // share one. The J1939 importer relies on the ascending order to find the gaps it fills.
    const auto byStart = [](const PlacedSignal& a, const PlacedSignal& b) {
        return a.placement.startBit < b.placement.startBit;
    };
    // Files mostly list the signals in order already.
    if (!std::is_sorted(placed.cbegin(), placed.cend(), byStart))
        std::stable_sort(placed.begin(), placed.end(), byStart);
    return placed;
}

void Losses::add(const DBCSignal& signal, const Placement& placement)
{
    // Multiplexed signals are also unplaced, so this test has to come before the next one to keep
    // them in their own list. Both early returns keep signals that are not imported out of the
    // counts below.
    if (signal.isMultiplexed()) {
        mMultiplexed << signal.name;
        return;
    }
    if (!placement.placed) {
        mRefused << QStringLiteral("%1 (%2)").arg(signal.name, placement.refusal);
        return;
    }
    // One signal raises this count once, even if both factor and offset differ, but it may also
    // raise the range, unit and value table counts.
    if (differs(signal.factor, 1) || differs(signal.offset, 0))
        ++mScaling;
    // Only a minimum and maximum that are both 0 count as no range; 0 to 250 is a loss.
    if (differs(signal.minimum, 0) || differs(signal.maximum, 0))
        ++mRange;
    if (!signal.unit.isEmpty())
        ++mUnit;
    if (signal.hasValueTable)
        ++mValueTable;
    if (placement.signDropped)
        mSignDropped << signal.name;
    if (placement.byteString)
        mByteStrings << signal.name;
}

// Both text() overloads return nothing when this is true, so a new kind of loss has to be tested
// here or it would not reach the log on its own.
bool Losses::isEmpty() const
{
    return mScaling == 0 && mRange == 0 && mUnit == 0 && mValueTable == 0 && mMultiplexed.isEmpty()
        && mSignDropped.isEmpty() && mByteStrings.isEmpty() && mRefused.isEmpty() && mNotes.isEmpty();
}

// The texts are fixed in the language active at construction; a later language change does not
// reach an existing object. The %1 markers stay in place until the notes are built.
LossTexts::LossTexts()
    : oneSignal(layoutTr("1 signal"))
    , signalCount(layoutTr("%1 signals"))
    , scaling(layoutTr("factor and offset of %1"))
    , range(layoutTr("range of %1"))
    , unit(layoutTr("unit of %1"))
    , valueTable(layoutTr("value table of %1"))
    , notKept(layoutTr("not kept: %1"))
    , multiplexed(layoutTr("multiplexed by a switch, not imported (the switch is kept as a plain signal): %1"))
    , signDropped(layoutTr("imported unsigned, no signed type of their length: %1"))
    , byteStrings(layoutTr("imported as byte strings, no number type of their length: %1"))
    , notImported(layoutTr("not imported: %1"))
    , message(layoutTr("Message \"%1\" (0x%2): %3."))
    , plainExtended(layoutTr("the identifier lies above 0x7FF without the flag of an extended frame; it is taken as "
                             "an identifier of 29 bits"))
    , numbered(layoutTr("SPN numbers the file does not give, taken from the lowest free: %1"))
    , renumbered(layoutTr("SPN numbers already used in the group, moved to the next free: %1"))
    , beyondMessage(layoutTr("beyond the 1785 bytes of the longest J1939 message"))
{
}

// Fills a cache although it is const, so one object must not be used by several threads without a
// lock.
QString LossTexts::notKeptText(int scaling, int range, int unit, int valueTable) const
{
    if (scaling == 0 && range == 0 && unit == 0 && valueTable == 0)
        return QString();
    // Messages of a file mostly lose the same: the text of a set of counts
    // is kept (counts above 65535 are not).
    const bool keyed = scaling <= 0xFFFF && range <= 0xFFFF && unit <= 0xFFFF && valueTable <= 0xFFFF;
    // Each count has its own 16 bits: scaling 2 and range 1 give 0x0002000100000000. A larger
    // count would run into its neighbour's bits, so the key is then not used.
    const quint64 key = quint64(scaling) << 48 | quint64(range) << 32 | quint64(unit) << 16 | quint64(valueTable);
    if (keyed) {
        const auto known = mNotKept.constFind(key);
        if (known != mNotKept.constEnd())
            return *known;
    }
    QStringList parts;
    // The parameters hide the members of the same name, hence `this->` for the text templates.
    if (scaling)
        parts << this->scaling.arg(signalCountText(scaling, *this));
    if (range)
        parts << this->range.arg(signalCountText(range, *this));
    if (unit)
        parts << this->unit.arg(signalCountText(unit, *this));
    if (valueTable)
        parts << this->valueTable.arg(signalCountText(valueTable, *this));
    // Counts 3, 0, 1, 0 give "not kept: factor and offset of 3 signals, unit of 1 signal" in the
    // untranslated wording.
    const QString text = notKept.arg(parts.join(QStringLiteral(", ")));
    if (keyed)
        mNotKept.insert(key, text);
    return text;
}

QString Losses::text(const QString& messageName, quint32 id) const
{
    // Tested here as well, so that a message without losses does not cost the lookup of all texts.
    if (isEmpty())
        return QString();
    return text(messageName, id, LossTexts());
}

QString Losses::text(const QString& messageName, quint32 id, const LossTexts& texts) const
{
    if (isEmpty())
        return QString();
    QStringList parts;
    const QString notKept = texts.notKeptText(mScaling, mRange, mUnit, mValueTable);
    if (!notKept.isEmpty())
        parts << notKept;
    if (!mMultiplexed.isEmpty())
        parts << texts.multiplexed.arg(mMultiplexed.join(QStringLiteral(", ")));
    if (!mSignDropped.isEmpty())
        parts << texts.signDropped.arg(mSignDropped.join(QStringLiteral(", ")));
    if (!mByteStrings.isEmpty())
        parts << texts.byteStrings.arg(mByteStrings.join(QStringLiteral(", ")));
    if (!mRefused.isEmpty())
        parts << texts.notImported.arg(mRefused.join(QStringLiteral(", ")));
    parts << mNotes;
    // The arguments go into a single arg() call, which replaces all markers in one pass; a "%2"
    // inside a message name therefore stays as it is.
    return texts.message.arg(messageName, QString::number(id, 16).toUpper(), parts.join(QStringLiteral("; ")));
}

} // namespace DbcLayout
