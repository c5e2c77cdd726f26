#ifndef J1939IMPORTER_H
#define J1939IMPORTER_H

#include "basedataimporter.h"

#include <QStringList>

// Reads a text export of the J1939 digital annex ("§"-separated records,
// one parameter each) into transmit PGNs and SPNs of one line. The layout
// of a group is carried by the order of its SPNs and by filler SPNs in
// the gaps. All of it in one transaction: a file that cannot be read, is no
// such export, ends inside a record or names a PGN above 18 bits leaves
// the project as it was.
//
// Also the base of the XLSX importer, which shares the text readers, the
// gap fillers and the removal of groups without SPNs.
class J1939Importer : public BaseDataImporter
{
    Q_OBJECT

public:
    J1939Importer();

    // Cycle and inhibit time from a transmission rate text ("100 ms",
    // "no faster than every 50 ms", "100 ms ... 10 ms"); false, the outputs
    // untouched, when the text gives no time or more than two.
    static bool getCycleTimeAndInhibitTime(quint16& cycleTime, quint16& inhibitTime, const QString& rate);
    // Bit length from a length text ("2 bytes", "4 bits", "Variable - up to
    // 1785 bytes"); variable is set for a variable length with a maximum.
    static quint16 getLength(QString text, bool& variable);
    // Start bit from a position of 1-based byte and bit numbers ("3.5",
    // "5-8", "4.1-5.8").
    static quint16 getPosition(QString text);
    // The same readings without cutting them to 16 bits: a position before
    // the first byte is negative (an empty one -8), a length in a number of
    // more than 32 bits -1.
    static qint64 lengthInBits(QString text, bool& variable);
    static qint64 startBit(QString text);

    void importSPN(quint32 pgn, const QStringList& fields);

    // The refusal of a file with PGNs above 18 bits; `entries` say where
    // they are, the first few of them are listed.
    static QString pgnsTooLargeText(const QString& file, const QStringList& entries);

public slots:
    void doImport() override;

protected:
    enum class FillerNames { Width, Remainder };

    // Starts the layout of a group: its SPNs are placed after the ones it
    // already has.
    void beginGroup(quint32 pgn);
    // Fills the gap from the running bit position up to the start bit with
    // filler SPNs of fitting data types, one bit gaps too.
    void fillGap(quint32 pgn, quint16 startBit, FillerNames names);
    // Fills the gap before the start bit and writes the SPN after the fillers.
    void placeParameter(quint32 pgn, quint32 number, const QString& name, quint16 startBit, quint16 length,
                        bool variable, FillerNames names);
    // Whether a parameter lies within the longest J1939 message (a variable
    // length: starts within it and its maximum fits it); otherwise notes
    // the record, which is left out.
    bool fitsMessage(quint32 pgn, quint32 number, const QString& name, qint64 start, qint64 length, bool variable);
    // Where the record being read is ("line 12", "row 7"), for the notes.
    QString mRecord;
    // Deletes the group in both directions where it has no SPNs.
    void removeEmptyGroup(quint32 pgn, bool log);
    // The bit size an SPN of that data type and length keeps: its length
    // where the data type does not give one.
    static quint16 keptBitSize(quint16 dataType, quint16 length);
    void write(bool ok);
    QString writeError() const;

    quint32 mFillerNumber = 10000;
    quint32 mCurrentGroup = 0xFFFFFFFF;
    quint16 mBitPosition = 0;
    // The pos of the next SPN of the current group.
    quint16 mPosition = 0;
    bool mWriteFailed = false;
};

#endif // J1939IMPORTER_H
