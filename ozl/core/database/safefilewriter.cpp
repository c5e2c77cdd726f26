#include "safefilewriter.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kTemporaryMark(".ozl-save-");
constexpr int kRandomLength = 8;
constexpr qint64 kWritebackStep = 1 << 20;

SafeFileWriter::Fault sFault;

QString tr(const char* text)
{
    return QCoreApplication::translate("SafeFileWriter", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The file a path names: the path itself, or the end of its chain of
// symbolic links (which need not exist yet).
QString resolveLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            break;
        current = target;
    }
    return current;
}

QString temporaryPrefix(const QString& target)
{
    return QLatin1Char('.') + QFileInfo(target).fileName() + kTemporaryMark;
}

// A new name beside `target` of the form removeStaleTemporaries() knows.
QString randomTemporary(const QString& target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QFileInfo(target).absolutePath() + QLatin1Char('/') + temporaryPrefix(target);
    for (int i = 0; i < kRandomLength; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

// Makes the writes of a rename in `folder` durable; best effort.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path)
    : mPath(path)
{
}

SafeFileWriter::~SafeFileWriter()
{
    cancel();
}

void SafeFileWriter::injectFault(const Fault& fault)
{
    sFault = fault;
}

bool SafeFileWriter::fail(const QString& what, int error)
{
    if (mError.isEmpty()) {
        mError = error ? QStringLiteral("%1: %2").arg(what, systemError(error)) : what;
        if (error)
            mSystemReason = systemError(error);
    }
    cancel();
    return false;
}

bool SafeFileWriter::faulted(Fault::Step step) const
{
    return sFault.step == step
        && (sFault.fileName.isEmpty() || sFault.fileName == QFileInfo(mPath).fileName()
            || sFault.fileName == QFileInfo(mTarget).fileName());
}

bool SafeFileWriter::open()
{
    mError.clear();
    mSystemReason.clear();
    mWritten = 0;
    mWritebackFrom = 0;
    if (mPath.isEmpty())
        return fail(tr("No file name given."), 0);
    mTarget = resolveLinks(mPath);
    const QByteArray target = QFile::encodeName(mTarget);

    mode_t mode = 0;
    struct stat status;
    if (::stat(target.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return fail(tr("%1 is not a regular file.").arg(native(mPath)), 0);
        // Refused like a read-only file in the file manager: also when the
        // superuser could write it all the same.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.constData(), W_OK) != 0)
            return fail(tr("%1 is read-only.").arg(native(mPath)), 0);
        mExisting = true;
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(tr("Cannot write %1").arg(native(mPath)), errno);
    }

    removeStaleTemporaries(mPath);
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        const QString name = randomTemporary(mTarget);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(tr("Cannot write %1").arg(native(mPath)), errno);
        mFd = fd;
        mTemporary = name;
    }
    if (mFd < 0)
        return fail(tr("Cannot write %1").arg(native(mPath)), EEXIST);
    // Held until the file is renamed or removed: a file of this name whose
    // lock is free belongs to a save that was killed.
    ::flock(mFd, LOCK_EX | LOCK_NB);
    if (mExisting)
        ::fchmod(mFd, mode);
    return true;
}

bool SafeFileWriter::write(const char* data, qint64 size)
{
    if (mFd < 0)
        return false;
    while (size > 0) {
        qint64 chunk = size;
        if (faulted(Fault::Write) && mWritten + chunk >= sFault.afterBytes) {
            chunk = qMax<qint64>(0, sFault.afterBytes - mWritten);
            if (chunk == 0) {
                const int error = sFault.error;
                sFault = Fault();
                return fail(tr("Cannot write %1").arg(native(mPath)), error);
            }
        }
        const ssize_t written = ::write(mFd, data, size_t(chunk));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(tr("Cannot write %1").arg(native(mPath)), errno);
        }
        data += written;
        size -= written;
        mWritten += written;
    }
    startWriteback();
    return true;
}

void SafeFileWriter::startWriteback()
{
    if (mFd < 0 || mWritten - mWritebackFrom < kWritebackStep)
        return;
#ifdef __linux__
    // Best effort: a failure here shows again at the flush of commit().
    ::sync_file_range(mFd, mWritebackFrom, mWritten - mWritebackFrom, SYNC_FILE_RANGE_WRITE);
#endif
    mWritebackFrom = mWritten;
}

bool SafeFileWriter::writeFrom(QFile& source, QString* readError)
{
    readError->clear();
    if (mFd < 0)
        return false;
    if (faulted(Fault::Write)) {
        // The seam counts the bytes that write() takes.
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
                break;
            if (!write(chunk))
                return false;
        }
        if (source.error() != QFileDevice::NoError) {
            *readError = source.errorString();
            return false;
        }
        return true;
    }
    const qint64 start = source.pos();
    int writeError = 0;
    const bool ok = RegularFile::copyContent(source, mFd, readError, &writeError);
    mWritten += source.pos() - start;
    if (ok)
        startWriteback();
    if (ok || !readError->isEmpty())
        return ok;
    return fail(tr("Cannot write %1").arg(native(mPath)), writeError);
}

bool SafeFileWriter::makeBackup()
{
    const QString backup = mPath + QStringLiteral(".bak");
    const QString failure = tr("Cannot keep the previous file as %1").arg(native(backup));
    // A second name for the previous file, under a temporary name first and
    // then renamed over the old backup, so that the old backup stays until
    // the new one is complete: nothing is copied, and the backup is never a
    // half-written file. While the temporary name exists the previous file is
    // locked, so that no other save takes it for the leftover of a killed one.
    const int previous = ::open(QFile::encodeName(mTarget).constData(), O_RDONLY | O_CLOEXEC);
    if (previous >= 0)
        ::flock(previous, LOCK_EX | LOCK_NB);
    const auto unlock = qScopeGuard([previous] {
        if (previous >= 0)
            ::close(previous);
    });
    QString linked;
    int linkError = EEXIST;
    for (int attempt = 0; attempt < 100 && linked.isEmpty() && linkError == EEXIST; ++attempt) {
        const QString name = randomTemporary(backup);
        if (faulted(Fault::BackupLink)) {
            linkError = sFault.error;
            sFault = Fault();
        } else if (::link(QFile::encodeName(mTarget).constData(), QFile::encodeName(name).constData()) == 0) {
            linked = name;
        } else {
            linkError = errno;
        }
    }
    if (linked.isEmpty()) {
        if (linkError == EXDEV || linkError == EPERM || linkError == ENOTSUP || linkError == EMLINK)
            return copyBackup(backup);
        return fail(failure, linkError);
    }
    if (faulted(Fault::BackupStop)) {
        const int error = sFault.error;
        sFault = Fault();
        // As killed: the temporary files stay for the next save to remove.
        ::close(mFd);
        mFd = -1;
        mTemporary.clear();
        return fail(failure, error);
    }
    if (::rename(QFile::encodeName(linked).constData(), QFile::encodeName(backup).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(linked).constData());
        return fail(failure, error);
    }
    return true;
}

bool SafeFileWriter::copyBackup(const QString& backup)
{
    // No hard links here: a copy, written the same safe way.
    QFile previous(mTarget);
    SafeFileWriter copy(backup);
    if (!previous.open(QIODevice::ReadOnly) || !copy.open())
        return fail(tr("Cannot keep the previous file as %1: %2")
                        .arg(native(backup), copy.errorString().isEmpty() ? previous.errorString() : copy.errorString()),
                    0);
    QString readError;
    if (!copy.writeFrom(previous, &readError) || !copy.commit(false))
        return fail(tr("Cannot keep the previous file as %1: %2")
                        .arg(native(backup), copy.errorString().isEmpty() ? readError : copy.errorString()),
                    0);
    return true;
}

bool SafeFileWriter::commit(bool keepBackup)
{
    if (mFd < 0)
        return false;
    if (faulted(Fault::Sync)) {
        const int error = sFault.error;
        sFault = Fault();
        return fail(tr("Cannot write %1").arg(native(mPath)), error);
    }
    if (::fdatasync(mFd) != 0)
        return fail(tr("Cannot write %1").arg(native(mPath)), errno);
    if (keepBackup && mExisting && !makeBackup())
        return false;
    if (::rename(QFile::encodeName(mTemporary).constData(), QFile::encodeName(mTarget).constData()) != 0)
        return fail(tr("Cannot write %1").arg(native(mPath)), errno);
    ::close(mFd);
    mFd = -1;
    mTemporary.clear();
    syncFolder(QFileInfo(mTarget).absolutePath());
    return true;
}

void SafeFileWriter::cancel()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTemporary.isEmpty()) {
        ::unlink(QFile::encodeName(mTemporary).constData());
        mTemporary.clear();
    }
}

void SafeFileWriter::removeStaleTemporaries(const QString& path)
{
    removeStale(path);
    removeStale(path + QStringLiteral(".bak"));
}

void SafeFileWriter::removeStale(const QString& path)
{
    const QString target = resolveLinks(path);
    const QByteArray prefix = QFile::encodeName(temporaryPrefix(target));
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath()) + '/';
    // A plain scan of the folder: a name filter of QDir costs a regular
    // expression at every save.
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        if (length != size_t(prefix.size()) + kRandomLength
            || std::memcmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        const QByteArray file = folder + entry->d_name;
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        // Only a file that nobody writes, and still the one of that name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && !S_ISDIR(opened.st_mode)
            && ::lstat(file.constData(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(file.constData());
        ::close(fd);
    }
    ::closedir(listing);
}
