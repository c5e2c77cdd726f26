#ifndef J1939DBCIMPORTER_H
#define J1939DBCIMPORTER_H

#include "basedbcimporter.h"

#include <QMap>
#include <QStringList>

// Reads a DBC file of J1939 messages: every message becomes a transmit PGN
// of the current line, every signal an SPN of it.
class DBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DBCImporter();

    void addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition);
    void importMessageSignals(QStringList lines);
    static QString makeVariableName(QString name);

public slots:
    void doImport() override;

private:
    void firstPass(const QString& line, quint32& pgn);
    void secondPass(const QString& line, QStringList& signalLines);
    QString key(quint32 pgn, const QString& name) const;
    void write(bool ok);

    bool mCommentOpen = false;
    QString mCommentText;
    quint32 mCurrentPGN = 0;
    bool mMessageOpen = false;
    bool mWriteFailed = false;
    QMap<QString, DBCSignal> mSignals;
    QMap<QString, quint32> mSpnNumbers;
    QMap<QString, quint32> mSignalTypes;
    QMap<QString, quint32> mBitSizes;
    QMap<QString, quint8> mImplementationTypes;
    QMap<QString, QString> mSignalComments;
    QMap<QString, QString> mVariableNameAttributes;
    QMap<quint32, quint32> mCycleTimes;
};

#endif // J1939DBCIMPORTER_H
