/*
 * Creates, releases and sweeps up temporary database files, each paired with a lock file whose
 * open descriptor marks the owner as alive. create() hands the path and that descriptor to the
 * caller, who keeps both until release(). removeStale() tries each lock without waiting and
 * deletes the files whose lock it can get. Both deletions take the copy before its lock file, so
 * an interruption leaves a lock without a copy rather than the reverse.
 */
#include "workingfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("goxdatatemp_");
const QString kLockSuffix = QStringLiteral(".lock");
// What SQLite may leave beside a database file.
const QStringList kCompanions = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

void removeWithCompanions(const QString& path)
{
    ::unlink(encodedPath(path).constData());
    for (const QString& companion : kCompanions)
        ::unlink(encodedPath(path + companion).constData());
}

} // namespace

QString WorkingFiles::folder()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(location);
    return location;
}

bool WorkingFiles::create(QString* path, int* lock, QString* error)
{
    const QString location = folder();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = QStringLiteral("%1/%2%3_%4")
                                 .arg(location, kPrefix)
                                 .arg(QRandomGenerator::global()->bounded(RAND_MAX))
                                 .arg(QRandomGenerator::global()->bounded(RAND_MAX));
        // The lock first: a working file never exists without its lock.
        const QByteArray lockName = encodedPath(name + kLockSuffix);
        // O_EXCL lets just one process make a given lock file: a taken name gives EEXIST and the
        // loop draws new numbers, while another error ends the search. O_CLOEXEC keeps the
        // descriptor, and with it the lock, out of programs this process starts.
        const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        struct stat opened;
        struct stat named;
        // Still the lock of that name once it is held (a cleanup of another
        // process may have taken it away in between).
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::stat(lockName.constData(), &named) != 0
            || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const int file = ::open(encodedPath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file < 0) {
            // unlink() and close() may change errno, so it is saved before the clean-up.
            const int reason = errno;
            ::unlink(lockName.constData());
            ::close(fd);
            if (reason == EEXIST)
                continue;
            *error = QString::fromLocal8Bit(std::strerror(reason));
            return false;
        }
        ::close(file);
        *path = name;
        *lock = fd;
        // The descriptor stays open on success, since closing it would drop the lock.
        return true;
    }
    *error = QStringLiteral("no free name");
    return false;
}

void WorkingFiles::release(const QString& path, int lock)
{
    removeWithCompanions(path);
    // A negative descriptor leaves the lock file alone. Otherwise it is unlinked while still
    // locked, so nobody can take the lock under that name in between.
    if (lock >= 0) {
        ::unlink(encodedPath(path + kLockSuffix).constData());
        ::close(lock);
    }
}

void WorkingFiles::removeStale(bool force)
{
    static std::once_flag once;
    bool run = force;
    // A forced first call uses up the once-only run as well, so a later plain call returns at
    // once.
    std::call_once(once, [&run] { run = true; });
    if (!run)
        return;

    const QDir location(folder());
    static const QRegularExpression pattern(QStringLiteral("^(goxdatatemp_\\d+_\\d+)(\\.lock|-journal|-wal|-shm)?$"));
    QSet<QString> bases;
    const QStringList names = location.entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        // Any file of a group is enough: goxdatatemp_12_34-wal alone yields the base
        // goxdatatemp_12_34, and the set keeps each base once.
        if (match.hasMatch())
            bases.insert(match.captured(1));
    }
    for (const QString& base : qAsConst(bases)) {
        const QString path = location.filePath(base);
        const QByteArray lockName = encodedPath(path + kLockSuffix);
        const int fd = ::open(lockName.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // No lock: an older version's copy, left alone while it may be in use.
            const QFileInfo info(path);
            if (!info.exists() || info.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600)
                removeWithCompanions(path);
            continue;
        }
        // flock() belongs to the open file description, so this fresh descriptor is refused even
        // for copies this same process holds; a forced run therefore spares them.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: the process that made the copy is gone.
            removeWithCompanions(path);
            ::unlink(lockName.constData());
        }
        ::close(fd);
    }
}
