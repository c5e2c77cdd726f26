#pragma once

// Disks and folders that cannot take what is written to them, for the tests
// of failures that must be reported (header only).
//
//   DiskFaults::SmallDisk disk(dir.filePath("small"));
//   if (!disk.mounted())
//       QSKIP("A small tmpfs cannot be mounted here (needs the superuser).");
//   ... write the first files ...
//   QVERIFY(disk.fill());           // nothing more fits
//   ... a write that must fail ...
//   QVERIFY(disk.release());

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

namespace DiskFaults {

// A small file system of its own (tmpfs) at `folder` while the object
// lives. Mounting needs the superuser; mounted() tells whether it worked.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder, const QString& size = QStringLiteral("1m"))
        : mFolder(folder)
    {
        mMounted = QDir().mkpath(folder) && ::geteuid() == 0
            && QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder})
                == 0;
    }
    ~SmallDisk()
    {
        if (mMounted)
            QProcess::execute(QStringLiteral("umount"), {mFolder});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mMounted; }
    QString path() const { return mFolder; }
    QString filePath(const QString& name) const { return mFolder + QLatin1Char('/') + name; }

    // Takes what is left of the disk, to the last byte, with a file of its
    // own; release() gives it back.
    bool fill()
    {
        QFile filler(filePath(fillerName()));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
        return true;
    }
    bool release() { return QFile::remove(filePath(fillerName())); }
    static QString fillerName() { return QStringLiteral("filler"); }

private:
    QString mFolder;
    bool mMounted = false;
};

// Sets the application name and puts a file where the working folder of
// that application (its local data folder) must be, so that no working file
// can be created; returns that path. The caller removes the file and sets
// the name back.
inline QString blockWorkingFolder(const QString& applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    if (!blocker.open(QIODevice::WriteOnly))
        return QString();
    return folder;
}

} // namespace DiskFaults
