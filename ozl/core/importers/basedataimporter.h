#ifndef BASEDATAIMPORTER_H
#define BASEDATAIMPORTER_H

#include "canopendefs.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class ImportTransaction;
class ObjectDataBase;

// Base of every importer: the target database and line, the index range
// and the source file; runs doImport() in a worker thread of its own.
//
// A caller configures the importer, connects progress() and
// importError(QString), calls start() and then wait()s, polls isFinished()
// or reacts to progress(100). The importer must not be destroyed before its
// thread has finished. After the job, succeeded() tells whether the file
// was imported; a failed job leaves the project as it was.
class BaseDataImporter : public QObject
{
    Q_OBJECT

public:
    BaseDataImporter();
    ~BaseDataImporter() override;

    bool setCurrentLine(quint8 line);
    bool setDatabase(ObjectDataBase* database);
    bool setIndexRange(quint32 first, quint32 last);
    bool setFile(QString path);

    bool start();
    void wait();
    bool isFinished() const;
    // Whether a job is queued or running; false from the moment the job
    // ends, before its progress(100) is delivered.
    bool isRunning() const { return mRunning; }

    // Whether the last job imported its file; errorString() says why not.
    bool succeeded() const;
    QString errorString() const;
    // The log of the last job: what it could not keep of the file or
    // refused, each note naming its entry. Read it after the job.
    QStringList importLog() const;

    quint8 currentLine() const { return mLine; }
    quint32 firstIndex() const { return mFirst; }
    quint32 lastIndex() const { return mLast; }
    QString file() const { return mFile; }

    static CAN::CANopenDataType bitLengthToDataType(quint16 bits, quint8 isSigned);
    static CAN::CANopenDataType bitLengthToFittingDataType(quint16& bits, quint8 isSigned);
    // The lower-cased text without blanks and "-#().,/", made a C
    // identifier (CText::madeIdentifier); a name given out before gets "_"
    // and the number in hexadecimal appended.
    QString makeUniqueVariableName(quint32 number, QString text);

    // The variable of a sub-object that the application provides: "v_"
    // with the index and the sub-index in decimal (0x1F50 sub-index 1
    // gives v_80161).
    static QString applicationVariableName(quint16 index, quint8 sub);
    // The implementation the stack serves for a DOMAIN or string
    // sub-object: DOMAIN and strings that can be written are application
    // variables (2, named by applicationVariableName), strings that are not
    // written managed constants (1); the stack keeps no managed variable of
    // either. A data type that the object dictionary's tables have no place
    // for (needsVirtualObject) is a virtual object (3). False, nothing set,
    // for the other data types.
    static bool servedImplementation(quint16 dataType, const QString& access, quint16 index, quint8 sub,
                                     quint8& implementation, QString& varname);
    // The length in bytes of a string value as the project holds it: "|x"
    // and hexadecimal digit pairs, or the UTF-8 of the text.
    static quint32 stringValueLength(const QString& value);
    // A string the object dictionary's tables keep (VISIBLE_STRING,
    // OCTET_STRING, UTF-8), with the sub-object's size as its length.
    static bool isTableString(quint16 dataType);
    // A known CiA 301 data type without a place in the object dictionary's
    // tables (REAL64, INTEGER40 to INTEGER64, UNSIGNED56, UNICODE_STRING,
    // ...): only gen_vobjdict.c can serve it.
    static bool needsVirtualObject(quint16 dataType);

    // The CAN line of another project that the project line importer copies.
    quint8 mSourceLine = 0;
    // The direction (0x55 transmit, 0x77 receive) of the groups above the
    // first 17 bits that the project line importer copies; 0 copies none.
    quint16 mDirection = 0;

signals:
    void progress(quint8 progress);
    void importError(uint line, ushort index, uchar sub);
    void importError(QString errorString);
    // One note of the import's log, as it is written.
    void importNote(QString note);

public slots:
    virtual void doImport() = 0;

protected:
    // Called by start() on the calling thread just before the job's thread
    // starts: an importer can begin work there that needs nothing of the
    // database (reading its file). doImport() runs after it.
    virtual void prepareJob() {}
    // Job frame: beginJob() sets the running flag and enables the
    // database's writers; endJob() clears the flag, quits the thread's event
    // loop and emits progress(100).
    void beginJob();
    void endJob();
    // Records a failure of the running job and reports it to the user.
    void failJob(const QString& message);
    // Adds a note to the job's log.
    void logNote(const QString& note);
    // Notes the default value and, with `limits`, the limits of a sub-object
    // that its data type cannot hold (they are kept as the file gives them;
    // the model check refuses them).
    void noteMisfits(quint16 index, quint8 sub, quint16 dataType, const QString& defaultValue, bool limits,
                     const QString& lowLimit, const QString& highLimit);
    // Ends the transaction of a job: commits when there is no error and no
    // write failed; otherwise rolls back and reports each error, a failed
    // write or commit as writeError. False when the job failed.
    bool finishTransaction(ImportTransaction& transaction, QStringList errors, bool writeFailed,
                           const QString& writeError);

    QPointer<ObjectDataBase> mDatabase;
    QPointer<QThread> mImportThread;
    quint8 mLine = 0;
    std::atomic<bool> mRunning{false};
    QString mFile;
    QSet<QString> mVariableNames;
    quint32 mFirst = 0x1000;
    quint32 mLast = 0xBFFF;

private:
    std::atomic<bool> mFailed{false};
    QString mErrorString;
    mutable QMutex mLogMutex;
    QStringList mLog;
};

#endif // BASEDATAIMPORTER_H
