#pragma once

#include "abstractgenerator.h"
#include "candb.h"
#include "dbcnameset.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QMap>
#include <QTemporaryFile>

// "<base>.dbc" of a J1939 line: one extended message per PGN and direction,
// one signal per SPN, the J1939 attributes, the acknowledgement message and,
// when enabled, the DM1 message. Written through the CAN database library
// into a temporary file that is copied to the output folder.
class DBCGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    DBCGenerator();
    ~DBCGenerator() override;

    bool checkOutputWritable() override;
    int start() override;
    void doJob() override;
    bool deferStartWrites() override;
    void makeDeferredStartWrites() override;

    bool prepareOutputFile(QString& targetName, QString& tempName);
    // Writes the line's transmit PGN 60928 as claimRecords() gives it, in
    // place of what the line had.
    bool declareIdentify();
    void addDiagnosticMessage(int number, quint8 sourceAddress);

    // Source address of `line` from the J1939 setting "startaddress".
    static quint8 sourceAddressFor(const PerLine<CLiteral>& startAddress, quint8 line);

    QMap<int, QString> sigTypeNames;

private:
    // The address claim of the line as the generator writes and reads it.
    struct Claim
    {
        ObjectDataBase::PGN pgn;
        QList<ObjectDataBase::SPN> spns;
    };
    Claim claimRecords() const;
    // The line's PGNs of a direction as the job sees them: with the claim
    // in its place when the job reads it from its own records.
    QList<quint32> linePgns(quint8 direction) const;
    QString targetName() const;
    void defineAttributes();
    void addPgnMessage(quint32 pgn, quint8 direction, quint8 sourceAddress);
    MessageHandle addMessageHead(quint32 pgn, quint8 direction, quint8 sourceAddress, const ObjectDataBase::PGN& data);
    int addPgnSignals(MessageHandle msg, const QList<ObjectDataBase::SPN>& records);
    void describeSignal(SignalHandle sig, const ObjectDataBase::SPN& spn, int start, int length);
    void addFixedMessage(const char* name, quint32 id, const QList<QPair<const char*, QPair<int, int>>>& signalList);
    void report(const char* operation, int result, const QByteArray& name = QByteArray());

    QTemporaryFile mTempFile;
    DatabaseHandle mDbHandle = nullptr;
    AttributeDefinitionHandle mAdhCycleTime = nullptr;
    AttributeDefinitionHandle mAdhSendType = nullptr;
    AttributeDefinitionHandle mAdhSigType = nullptr;
    AttributeDefinitionHandle mAdhVFrameFormat = nullptr;
    AttributeDefinitionHandle mAdhSpn = nullptr;
    AttributeDefinitionHandle mAdhImplType = nullptr;
    AttributeDefinitionHandle mAdhVarName = nullptr;
    AttributeDefinitionHandle mAdhBitSize = nullptr;
    DbcNameSet mMessageNames;
    // The line's PGNs and SPNs while the job runs.
    ProjectSnapshot mRows;
    bool mImplInfo = false;
    bool mCanFd = false;
    // Set before start(): the claim is written at the driver's call of
    // makeDeferredStartWrites(), and the job reads it from mClaim.
    bool mClaimDeferred = false;
    Claim mClaim;
};
