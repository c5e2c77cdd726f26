#ifndef DBCLAYOUT_H
#define DBCLAYOUT_H

#include "dbcfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the project holds of a DBC signal. A signal (an SPN or a data
// element) is a little-endian bit field with a data type; it has no byte
// order, factor, offset, range, unit, value table or multiplexer. The
// importers place each signal by these rules and name in their log, per
// message, what they could not keep.
namespace DbcLayout {

// A signal as the project holds it.
struct Placement
{
    bool placed = false;
    // Why the signal is not imported, when it is not.
    QString refusal;
    // The little-endian start bit and the length.
    quint16 startBit = 0;
    quint16 bitLength = 0;
    // The data type code; when it does not give the length (a byte string),
    // the record's bit size must.
    quint16 dataType = 0;
    bool lengthInBitSize = false;
    // The file's sign could not be kept (no signed type of this length).
    bool signDropped = false;
    // A number of a length without a number type, kept as a byte string.
    bool byteString = false;
};

// The data type code of an unsigned bit field of `bits` bits; 0 when the
// project has no type of that length.
quint16 unsignedType(quint16 bits);
// The code of a signed integer of `bits` bits; 0 when there is none.
quint16 signedType(quint16 bits);
// The data type of a filler of `bits` bits: the unsigned type of that
// length, else a byte string (OCTET_STRING) whose bit size gives the length.
quint16 fillerType(quint16 bits);

// A big-endian signal as the little-endian bits it occupies: the same bits
// when they lie in one byte; false when they span bytes (the byte order
// cannot be held).
bool littleEndianStart(quint32 motorolaStart, quint16 length, quint16& start);

// Places one signal. Multiplexed signals are not placed.
Placement place(const DBCSignal& signal);

class Losses;

// The signals of a message as the file names them, also those the reader
// refused ("name (reason)"), separated by ", ".
QString signalNames(const DbcFile::Message& message);
// "the message is not imported", for a message with signals "the message
// and its signals are not imported: A, B".
QString messageNotImported(const DbcFile::Message& message);

// A signal of the file with its placement.
struct PlacedSignal
{
    const DBCSignal* signal = nullptr;
    Placement placement;
};
// The signals the project holds, by ascending start bit; what each of
// them (and each that is not placed) loses goes to `losses`. With
// `frameBits` a signal that ends beyond that bit is not placed, its reason
// `beyondFrame` ("beyond the N bytes of a frame" when empty). The records
// point into `signalList`.
QList<PlacedSignal> placeSignals(const QList<DBCSignal>& signalList, Losses& losses, quint32 frameBits = 0,
                                 const QString& beyondFrame = QString());

// The texts of the loss notes in the current language, looked up once for
// the many messages of an import.
struct LossTexts
{
    LossTexts();
    QString oneSignal;
    QString signalCount;
    QString scaling;
    QString range;
    QString unit;
    QString valueTable;
    QString notKept;
    QString multiplexed;
    QString signDropped;
    QString byteStrings;
    QString notImported;
    QString message;
    // A file identifier above 0x7FF without the extended-frame flag.
    QString plainExtended;
    // "%1": the signals given SPN numbers, each "name as number".
    QString numbered;
    QString renumbered;
    // Why a signal that ends beyond the longest J1939 message is left out.
    QString beyondMessage;

    // "not kept: ..." for the counts of signals that lose scaling, range,
    // unit and value table; empty when all are 0. Made once per set of
    // counts.
    QString notKeptText(int scaling, int range, int unit, int valueTable) const;

private:
    mutable QHash<quint64, QString> mNotKept;
};

// What one message loses on import, for the log.
class Losses
{
public:
    // Counts what the placed (or refused) signal loses.
    void add(const DBCSignal& signal, const Placement& placement);
    void refuse(const QString& text) { mRefused << text; }
    void note(const QString& text) { mNotes << text; }
    bool isEmpty() const;
    // One log line for the message; empty when it lost nothing.
    QString text(const QString& messageName, quint32 id) const;
    QString text(const QString& messageName, quint32 id, const LossTexts& texts) const;

private:
    int mScaling = 0;
    int mRange = 0;
    int mUnit = 0;
    int mValueTable = 0;
    QStringList mMultiplexed;
    QStringList mSignDropped;
    QStringList mByteStrings;
    QStringList mRefused;
    QStringList mNotes;
};

} // namespace DbcLayout

#endif // DBCLAYOUT_H
