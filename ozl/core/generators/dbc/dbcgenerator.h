#pragma once

#include "abstractgenerator.h"
#include "candb.h"
#include "dbcnameset.h"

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

    bool prepareOutputFile(QString& targetName, QString& tempName);
    bool declareIdentify();
    void addDiagnosticMessage(int number, quint8 sourceAddress);

    // Source address of `line` from the J1939 setting "startaddress".
    static quint8 sourceAddressFor(const PerLine<CLiteral>& startAddress, quint8 line);

    QMap<int, QString> sigTypeNames;

private:
    QString targetName() const;
    void defineAttributes();
    void addPgnMessage(quint32 pgn, quint8 direction, quint8 sourceAddress);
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
    bool mImplInfo = false;
    bool mCanFd = false;
};
