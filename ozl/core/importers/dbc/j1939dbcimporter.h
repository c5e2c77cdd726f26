#ifndef J1939DBCIMPORTER_H
#define J1939DBCIMPORTER_H

#include "basedbcimporter.h"
#include "objectdatabase.h"

#include <memory>
#include <thread>

class ImportTransaction;
struct DbcGroupHandover;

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
    // a name that generated C cannot give a variable (a C keyword, a C
    // library name: CText::isReservedName) gets a "_" appended
    // ("ABS_fault_info" gives abs_).
    static QString makeVariableName(QString name);

    // The groups go from the reader thread to the writes in parts, the
    // first of FirstPartGroups groups, each next one PartGrowth times the
    // one before: the writes begin soon, in few calls.
    static constexpr qsizetype FirstPartGroups = 8;
    static constexpr qsizetype PartGrowth = 4;

public slots:
    void doImport() override;

protected:
    // Starts reading the file beside the start of the job's thread.
    void prepareJob() override;

private:
    // Reads mFile on a thread of its own (mReader), which then builds the
    // groups of the file from the SPN numbers the line uses and hands them
    // to doImport() in parts through mHandover.
    void startReading();
    // Whether mReader is the reader of the coming or running job (not one
    // of a job before that was let go).
    bool readerOfThisJob() const;
    // Tells the reader thread that no more parts are taken; it frees what
    // it still holds and ends on its own.
    void releaseReading();
    // releaseReading() and joins the reader thread.
    void finishReading();
    // Undoes what `transaction` wrote so far: what prepareJ1939Writes()
    // made of the line and mended counts, which leave the caches as they
    // were (the rollback drops the snapshot).
    void takeBackSchema(ImportTransaction& transaction);
    // Writes the parts the reader thread hands over, logging their notes.
    void writeGroups(ImportTransaction& transaction, bool schemaChanged);

    std::unique_ptr<DbcGroupHandover> mHandover;
    std::thread mReader;
    // Whether mReader has been let go by its job (releaseReading()).
    bool mReaderReleased = false;
};

#endif // J1939DBCIMPORTER_H
