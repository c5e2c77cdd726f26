#pragma once

#include "projectoptions.h"
#include "projectsnapshot.h"
#include "runshare.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>

class ObjectDataBase;
class QThread;

// Base of every generator. A generator object serves one run: the driver
// sets its parameters, asks checkOutputWritable(), calls start() and waits
// with waitForFinished(); the job runs in doJob() in a worker thread of the
// generator's own and ends with progress(100).
class AbstractGenerator : public QObject
{
    Q_OBJECT

public:
    AbstractGenerator();
    ~AbstractGenerator() override;

    // Setters: 5 while the job runs (nothing changed); otherwise the value
    // is stored and the result tells what is wrong with it (0: nothing).
    int setDatabase(ObjectDataBase* db);         // 3: null or without nodes
    int setNode(quint8 line);                    // 4: no such node
    int setOutputDirectory(QString dir);         // 1: missing, 2: not readable
    int setBaseName(QString name);
    void setFileNameSuffix(QString suffix);

    // The project options of the run. The driver sets them once for all
    // generators; a generator used on its own reads them from its database
    // at the first use.
    void setOptions(const ProjectOptions& options);
    const ProjectOptions& options() const;
    // What the jobs of the driver's run make once for all of them; a
    // generator used on its own makes everything itself. Let go when the
    // job ends.
    void setRunShare(std::shared_ptr<RunShare> share);

    bool hasGeneratorError() const;
    QString generatorErrorText() const;
    // Parts of the output the job could not write because this build lacks
    // them; the file is written without them and the run reports them.
    QStringList leftOut() const;
    // What the job had to mend or leave out of a file it read or wrote;
    // the run reports each as a warning.
    QStringList warnings() const;
    // Keeps the caller's events flowing until the job has ended.
    void waitForFinished();

    // A generator whose start() writes the project may leave those writes
    // to its turn in a run, so that its job can start before the turn: true
    // when it does (called before start(); its job then reads what they
    // write from records of its own), and the run makes them with
    // makeDeferredStartWrites() at the turn. By default it does not.
    virtual bool deferStartWrites();
    virtual void makeDeferredStartWrites();

    bool isRunning() const;
    quint8 node() const;
    QString baseName() const;
    QString outputDirectory() const;
    QString fileNameSuffix() const;
    ObjectDataBase* database() const;

    void readGenerateML();
    // C initialiser of a 24/40/48/64-bit value through the stack's byte macros.
    static QString formatValueMacro(int dataType, quint64 value, qint64 signedValue);

    // The rows of all lines in the run's snapshot (0 without one): sizes
    // the output buffers.
    qsizetype projectRowCount() const;
    // One part of a line from the run's snapshot (read from SQL when there
    // is none); without rows when its tables are missing or cannot be read.
    ProjectSnapshot lineRows(quint8 line, ProjectSnapshot::Part part) const;

    // True when `path` may be (over)written: an existing file must be
    // writable, a missing one counts as writable.
    static bool isFileWritable(const QString& path);

signals:
    void progress(quint8 percent);

public slots:
    virtual bool checkOutputWritable() = 0;
    virtual int start() = 0;
    virtual int abort();
    virtual QString completionInfo();
    virtual void doJob() = 0;

public:
    // Run parameters and state; set by the driver or the job.
    quint8 mNode = 0;
    std::atomic<bool> mAbort { false };
    std::atomic<bool> mRunning { false };
    bool mMultiLine = false;
    QString mBaseName;
    QString mOutputDirectory;
    QPointer<ObjectDataBase> mDatabase;
    QPointer<QThread> mThread;
    QString mAppVersion;
    bool mHasJ1939 = false;
    bool mMultiProtocol = false;
    bool mGenerateML = false;
    std::atomic<bool> mError { false };
    QString mErrorText;
    QString mFileNameSuffix;

protected:
    // The common start protocol: names the generator, refuses with 5 while
    // running, moves the generator into a new worker thread, queues doJob()
    // there and returns 0.
    int startJob(const QString& outputName);

    // First and last step of every doJob(): beginJob() marks the job as
    // running and blocks the database for the worker thread (false when no
    // database is set: the job has failed and must call finishJob()).
    // finishJob() releases the block and the thread's connection, clears
    // the running flag, quits the worker thread and emits progress(100).
    bool beginJob();
    void finishJob();

    // The value of the run's share under `key`, which the first job that
    // asks for it makes with `make`; `make`'s own without a share.
    template <typename T>
    std::shared_ptr<const T> shared(const char* key, const std::function<std::shared_ptr<const T>()>& make)
    {
        return mRunShare ? mRunShare->get<T>(key, make) : make();
    }

    // Records a failure of the job (the first text is kept).
    void setGeneratorError(const QString& text);
    // Whether every number of the J1939 rows (ProjectSnapshot::J1939 in
    // `parts`) of the J1939 lines among `lines`, and of the raw CAN rows
    // (ProjectSnapshot::RawCan) of their raw CAN lines, fits its record
    // (StoredNumbers); otherwise the job fails naming each value, which it
    // would write cut to its field.
    bool storedNumbersFit(const QList<quint8>& lines, int parts);
    // Records a part of the output that this build cannot write.
    void noteLeftOut(const QString& what);
    // Records a warning for the run (written from the worker thread, read
    // after the job has ended).
    void noteWarning(const QString& text);
    // Called after each object: lets other threads run now and then, at
    // most every few milliseconds, instead of giving the CPU away per object.
    void yieldNowAndThen();

private:
    QElapsedTimer mYieldTimer;
    bool mBlockedDatabase = false;
    mutable ProjectOptions mOptions;
    mutable bool mOptionsSet = false;
    std::shared_ptr<RunShare> mRunShare;
    QStringList mLeftOut;
    QStringList mWarnings;
};
