#ifndef BASEDBCIMPORTER_H
#define BASEDBCIMPORTER_H

#include "basedataimporter.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

class ImportTransaction;

// One signal definition ("SG_" line) of a DBC file.
struct DBCSignal
{
    quint32 dataType = 0;
    quint32 startBit = 0;
    quint16 bitLength = 0;
    QString name;
};

// The line grammar of DBC files, shared by the DBC importers. Fields are
// views into the line they were split from.
namespace DbcGrammar {
using Fields = QVarLengthArray<QStringView, 16>;
// Splits at every single blank; empty fields are kept.
Fields fields(QStringView line);
// The text from field `first` to the end of `line`, as joining the fields
// from there with blanks gives it; empty when there is no such field.
QStringView tail(QStringView line, const Fields& fields, qsizetype first);
// Unsigned 32-bit number with C rules ("0x" hex, leading "0" octal); 0 when no number.
quint32 cNumber(QStringView text);
// Unsigned decimal number; 0 when no number.
quint32 decimal(QStringView text);
// Whether the text ends with a quotation mark directly followed by ";".
bool endsWithClosingPair(QStringView text);
// The text without its first character and, when it ends with the closing pair, without those two.
QString unquote(QStringView text);
// The signal name of a trimmed "SG_" line's fields, with a multiplexer indicator when present.
QStringView signalName(const Fields& fields);
// Parses the fields of a trimmed "SG_" line; false when the grammar rejects
// it. The sign is honoured only when honourSign is set.
bool parseSignal(const Fields& fields, bool honourSign, DBCSignal& signal);
// The start bit a trimmed "SG_" line's fields give for ordering the signals
// of a message (C number rules); 65535 without a bit specification.
quint16 sortStartBit(const Fields& fields);
// Opens a DBC file for reading as text; the error text, empty on success.
QString openFile(QFile& file);
// Commits the transaction of an import, or rolls it back when a write
// failed; the error text, empty on success.
QString finish(ImportTransaction& transaction, bool writeFailed, const QString& path);
// PGN of a DBC message identifier (bits 8 to 25).
inline quint32 pgnOf(quint32 identifier) { return (identifier >> 8) & 0x3FFFF; }
inline quint8 priorityOf(quint32 identifier) { return quint8((identifier >> 26) & 7); }
} // namespace DbcGrammar

// Reads a DBC file into tables keyed by the message identifier as the file
// writes it: identifiers, names, cycle times, comments and signals.
class BASEDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    BASEDBCImporter();

    QList<quint32> getCanIds() const { return mCanIds; }
    quint32 getCycleTime(quint32 identifier) const { return mCycleTimes.value(identifier); }
    QString getMessageName(quint32 identifier) const { return mMessageNames.value(identifier); }
    QString getMessageComment(quint32 identifier) const { return mMessageComments.value(identifier); }
    QList<DBCSignal> getSignals(quint32 identifier) const;

    static quint16 getSignalStartBit(const QString& line);
    static bool lessByStartBit(const QString& a, const QString& b);

public slots:
    void doImport() override;

private:
    void readLine(QStringView line, quint32& current);

    bool mCommentOpen = false;
    quint32 mCommentCanId = 0;
    QList<quint32> mCanIds;
    QMap<QString, DBCSignal> mSignals;
    QMap<quint32, quint32> mCycleTimes;
    QMap<quint32, QString> mMessageNames;
    QMap<quint32, QString> mMessageComments;
};

#endif // BASEDBCIMPORTER_H
