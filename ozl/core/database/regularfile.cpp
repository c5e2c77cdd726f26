/*
 * Tests that a path names a regular file, opens it for reading and copies an open file into a
 * descriptor. open() runs check() first for a clear message, then on Unix judges again by the
 * descriptor it got. copyContent() uses neither: on Linux it lets the kernel copy what it can, and
 * a buffered loop goes on from the offset reached.
 */
#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString regularFileTr(const char* text)
{
    return QCoreApplication::translate("RegularFile", text);
}

QString notRegular(const QString& path)
{
    return regularFileTr("%1 is not a regular file.").arg(QDir::toNativeSeparators(path));
}

} // namespace

bool RegularFile::check(const QString& path, QString* error)
{
    const QFileInfo info(path);
    QString reason;
    // A symbolic link whose target is gone counts as missing, since exists() follows links.
    if (path.isEmpty() || !info.exists())
        reason = regularFileTr("The file %1 does not exist.").arg(QDir::toNativeSeparators(path));
    else if (!info.isFile())
        reason = notRegular(path);
    // Written on success too, which clears an old message.
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool RegularFile::open(QFile& file, const QString& path, QString* error)
{
    QString reason;
    if (!check(path, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Compiled-in resources (the new-project templates) are plain data.
    if (path.startsWith(QLatin1String(":/"))) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    }
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        if (error)
            *error = notRegular(path);
        return false;
    }
    // Only the open needed the non-blocking mode; later reads go without it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success QFile owns the descriptor and closes it; after a failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#endif
}

bool RegularFile::copyContent(QFile& source, int target, QString* readError, int* writeError)
{
    readError->clear();
    *writeError = 0;
#ifdef Q_OS_UNIX
    qint64 offset = source.pos();
#ifdef Q_OS_LINUX
    const int from = source.handle();
    while (from >= 0) {
        // The call advances this variable and not the source descriptor's own offset; the null
        // target offset makes it write at the target's current position and advance that.
        loff_t at = offset;
        const ssize_t copied = ::copy_file_range(from, &at, target, nullptr, size_t(1) << 30, 0);
        if (copied > 0) {
            offset = at;
            continue;
        }
        // Zero means the end of the source; the seek moves QFile to the offset reached, which the
        // kernel calls did not tell it.
        if (copied == 0)
            return source.seek(offset);
        if (errno == EINTR)
            continue;
        // Not between these two files: the copy below.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
            break;
        *writeError = errno;
        return false;
    }
#endif
    if (!source.seek(offset)) {
        *readError = source.errorString();
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0) {
            *readError = source.errorString();
            return false;
        }
        if (got == 0)
            return true;
        const char* data = buffer.constData();
        qint64 left = got;
        // write() may take less than asked: of 1000 bytes with 600 taken, 400 remain and data
        // moves on by 600.
        while (left > 0) {
            const ssize_t put = ::write(target, data, size_t(left));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                *writeError = errno;
                return false;
            }
            data += put;
            left -= put;
        }
    }
#else
    Q_UNUSED(source)
    Q_UNUSED(target)
    *writeError = ENOSYS;
    return false;
#endif
}
