#ifndef J1939DBCIMPORTER_H
#define J1939DBCIMPORTER_H

#include "basedbcimporter.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringView>

// Reads a DBC file of J1939 messages: every message becomes a transmit PGN
// of the current line, every signal an SPN of it.
class DBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DBCImporter();

    void addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition);
    void importMessageSignals(const QList<QStringView>& lines);
    static QString makeVariableName(QString name);

public slots:
    void doImport() override;

private:
    // A signal of a PGN, by its name as the file writes it.
    struct SignalKey
    {
        quint32 pgn = 0;
        QString name;
        bool operator==(const SignalKey& other) const { return pgn == other.pgn && name == other.name; }
        friend size_t qHash(const SignalKey& key, size_t seed = 0) { return qHashMulti(seed, key.pgn, key.name); }
    };
    // What the file says about one signal: its "SG_" line and its attributes.
    struct SignalInfo
    {
        bool defined = false;
        DBCSignal signal;
        quint32 spnNumber = 0;
        quint32 signalType = 0;
        quint32 bitSize = 0;
        quint8 implementation = 2;
        bool hasVariableName = false;
        QString variableName;
        QString comment;
    };

    void firstPass(QStringView line, quint32& pgn);
    void secondPass(QStringView line, QList<QStringView>& signalLines);
    SignalInfo& signalInfo(quint32 pgn, QStringView name);
    // The first SPN number from `from` on that the current PGN does not use.
    quint32 freeSpnNumber(quint32 from);
    void write(bool ok);

    bool mCommentOpen = false;
    QString mCommentText;
    quint32 mCurrentPGN = 0;
    bool mMessageOpen = false;
    bool mWriteFailed = false;
    QHash<SignalKey, SignalInfo> mSignals;
    QHash<quint32, quint32> mCycleTimes;
    // The SPN numbers in use per transmit PGN of the line, read once per PGN.
    QHash<quint32, QSet<quint32>> mUsedSpns;
    // The transmit groups this import wrote, as it wrote them.
    QHash<quint32, ObjectDataBase::PGN> mWrittenPgns;
};

#endif // J1939DBCIMPORTER_H
