#ifndef BASEDBCIMPORTER_H
#define BASEDBCIMPORTER_H

#include "basedataimporter.h"
#include "dbcfile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

class ImportTransaction;

// Small pieces of the DBC grammar shared by the DBC importers. Fields are
// views into the line they were split from.
namespace DbcGrammar {
using Fields = QVarLengthArray<QStringView, 16>;
// Splits at runs of white space; no field is empty.
Fields fields(QStringView line);
// Unsigned 32-bit number with C rules ("0x" hex, leading "0" octal); 0 when no number.
quint32 cNumber(QStringView text);
// The start bit a trimmed "SG_" line's fields give for ordering the signals
// of a message (C number rules); 65535 without a bit specification.
quint16 sortStartBit(const Fields& fields);
// Commits the transaction of an import, or rolls it back when a write
// failed; the error text, empty on success.
QString finish(ImportTransaction& transaction, bool writeFailed, const QString& path);
// Whether a file identifier is a CAN identifier: 11 or 29 bits, with bit
// 31 for an extended frame.
inline bool isCanId(quint32 identifier) { return (identifier & 0x7FFFFFFFu) <= 0x1FFFFFFFu; }
// Whether it is one of 29 bits: bit 31 set, or above 11 bits.
inline bool isExtendedId(quint32 identifier) { return isCanId(identifier) && ((identifier & 0x80000000u) || identifier > 0x7FF); }
// PGN of a DBC message identifier (bits 8 to 25).
inline quint32 pgnOf(quint32 identifier) { return (identifier >> 8) & 0x3FFFF; }
inline quint8 priorityOf(quint32 identifier) { return quint8((identifier >> 26) & 7); }
} // namespace DbcGrammar

// Reads a DBC file into tables keyed by the message identifier as the file
// writes it: identifiers, names, cycle times, comments and signals. The
// whole file, as read, is file(); what the reader could not take is in the
// job's log.
class BASEDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    BASEDBCImporter();

    QList<quint32> getCanIds() const { return mCanIds; }
    // The "GenMsgCycleTime" of the message, or its default; 0 without either.
    quint32 getCycleTime(quint32 identifier) const { return mCycleTimes.value(identifier); }
    QString getMessageName(quint32 identifier) const { return mMessageNames.value(identifier); }
    QString getMessageComment(quint32 identifier) const { return mMessageComments.value(identifier); }
    // The signals of the message by ascending start bit as the file gives
    // it, each with the data type its length and sign give.
    QList<DBCSignal> getSignals(quint32 identifier) const;
    const DbcFile& file() const { return mDbc; }

    static quint16 getSignalStartBit(const QString& line);
    static bool lessByStartBit(const QString& a, const QString& b);

public slots:
    void doImport() override;

private:
    DbcFile mDbc;
    QList<quint32> mCanIds;
    QMap<quint32, quint32> mCycleTimes;
    QMap<quint32, QString> mMessageNames;
    QMap<quint32, QString> mMessageComments;
};

#endif // BASEDBCIMPORTER_H
