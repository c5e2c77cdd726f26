#ifndef WORKINGFILES_H
#define WORKINGFILES_H

#include <QString>

// The working copies of project databases: files "goxdatatemp_<n>_<m>" in
// the application's local data folder. Each has a lock file "<name>.lock"
// that the process owning the copy holds (flock) for as long as the copy
// lives, so that a later start can tell the copies of processes that were
// killed from those of processes still running, and remove the former.
class WorkingFiles
{
public:
    // The folder of the working files (created when missing).
    static QString folder();
    // Creates a new, empty working file and takes its lock; `lock` is the
    // lock's descriptor, to be handed back to release().
    static bool create(QString* path, int* lock, QString* error);
    // Removes a working file, what SQLite made beside it and its lock file.
    static void release(const QString& path, int lock);
    // Removes the working files whose lock no process holds; a working
    // file without a lock file (of an older version) only when it was not
    // touched for a day. Runs once per process; `force` runs it again.
    static void removeStale(bool force = false);
};

#endif // WORKINGFILES_H
