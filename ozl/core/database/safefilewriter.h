#ifndef SAFEFILEWRITER_H
#define SAFEFILEWRITER_H

#include <QByteArray>
#include <QFile>
#include <QString>

// Replaces a file only by a complete new one. The content goes to a
// temporary file beside the target ("." + name + ".ozl-save-" + random),
// which commit() flushes to the disk (fdatasync) and renames over the
// target; the disk starts writing it while it is written, so that the
// flush waits only for the last part. The previous file can stay behind
// as "<path>.bak". Until the rename the target is untouched, so a failed
// write, a full disk or a killed process leave the old complete file.
//
// A symbolic link is written through to its target, as the path names that
// file; a read-only target, or one that is no regular file, is refused.
// Every failure says why ("No space left on device").
//
// The temporary file is locked (flock) while it is written, so that
// removeStaleTemporaries() can tell the leftovers of killed saves from the
// saves in progress of other processes.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file; false with errorString() when the target
    // cannot be replaced.
    bool open();
    // Appends to the temporary file; the first failure sticks.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Appends the rest of `source`. When reading it fails, *readError says
    // why and the writer stays as it was; a failed write sticks as above.
    bool writeFrom(QFile& source, QString* readError);
    // Syncs the temporary file, keeps the previous file as "<path>.bak"
    // when `keepBackup` is set and it exists, and renames the temporary
    // file over the target. On failure the temporary file is removed and
    // the target is as it was.
    bool commit(bool keepBackup);
    // Removes the temporary file; the target stays as it was.
    void cancel();

    bool isOpen() const { return mFd >= 0; }
    QString errorString() const { return mError; }
    // The system's own words for the first failure ("No space left on
    // device"); empty when it was no system error (a read-only target).
    QString systemReason() const { return mSystemReason; }
    // The file that is replaced: the path, or the target of its links.
    QString targetPath() const { return mTarget; }

    // Removes the temporary files of killed saves of `path` and of its
    // "<path>.bak" from their folder: only names of this writer's form for
    // those files, and only when no process holds their lock.
    static void removeStaleTemporaries(const QString& path);

    // Test seam: the next write that reaches `afterBytes` in total, the
    // next sync, or the next link of the previous file as the new backup
    // fails with the system error `error` (an errno value); at BackupStop
    // the commit stops where the new backup replaces the old one, leaving
    // what it made as a killed process would. With `fileName` set, only in a
    // writer of a file of that name.
    struct Fault
    {
        enum Step { None, Write, Sync, BackupLink, BackupStop };
        Step step = None;
        qint64 afterBytes = 0;
        int error = 0;
        QString fileName;
    };
    static void injectFault(const Fault& fault);

private:
    bool fail(const QString& what, int error);
    bool makeBackup();
    bool copyBackup(const QString& backup);
    static void removeStale(const QString& path);
    // Whether the injected fault applies to this writer at `step`.
    bool faulted(Fault::Step step) const;
    // Starts the disk writing what was written since the last start, once
    // that is kWritebackStep or more; it does not wait for the disk.
    void startWriteback();

    QString mPath;
    QString mTarget;
    QString mTemporary;
    int mFd = -1;
    qint64 mWritten = 0;
    qint64 mWritebackFrom = 0;
    bool mExisting = false;
    QString mError;
    QString mSystemReason;
};

#endif // SAFEFILEWRITER_H
