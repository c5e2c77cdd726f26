#ifndef J1939DBCIMPORTER_H
#define J1939DBCIMPORTER_H

#include "basedbcimporter.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <thread>

class ImportTransaction;

namespace DbcLayout {
class Losses;
}

// Reads a DBC file of J1939 messages: every message becomes a transmit PGN
// of the current line, every signal an SPN of it, gaps between signals
// "Dummy" fillers. The messages of one PGN from several source addresses
// make one group: the last of them gives it, and the log names each
// merge. What the project cannot hold of a message (factor, offset, range,
// unit, value tables, multiplexing, byte order across bytes) is named in
// the log per message.
class DBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DBCImporter();
    ~DBCImporter() override;

    // A C identifier made from a signal name: the upper-case letters
    // lower-cased with the digits that follow one ("EngSpeed_1" gives es1);
    // a name without upper-case letters gives its letters, digits and "_"
    // lower-cased ("speed" gives speed), a leading digit a "v_" in front;
    // a C keyword gets a "_" appended.
    static QString makeVariableName(QString name);

public slots:
    void doImport() override;

protected:
    // Starts reading the file beside the start of the job's thread.
    void prepareJob() override;

private:
    // Reads mFile into mParsed on a thread of its own (mReader), mRead
    // telling whether it could; doImport() joins it.
    void startReading();
    // Undoes what prepareJ1939Writes() made of the line (nothing else was
    // written in `transaction` yet).
    void takeBackSchema(ImportTransaction& transaction);

    std::unique_ptr<DbcFile> mParsed;
    std::thread mReader;
    bool mRead = false;

    // The SPNs of one message for the current PGN, appended to `spns`; a
    // message without any keeps its length as one filler.
    void addMessageSignals(const DbcFile::Message& message, DbcLayout::Losses& losses,
                           QList<ObjectDataBase::SPN>& spns);
    // A filler of `bits` bits; its number is the first free one of `used`
    // (the numbers of the current PGN) from the first filler number on.
    void addDummySPN(quint16 bits, quint8 pos, quint16 bitPosition, QSet<quint32>& used,
                     QList<ObjectDataBase::SPN>& spns);

    quint32 mCurrentPGN = 0;
    // The SPN numbers in use per transmit PGN of the line: those there
    // before the import, read once, and those it gives.
    QHash<quint32, QSet<quint32>> mUsedSpns;
};

#endif // J1939DBCIMPORTER_H
