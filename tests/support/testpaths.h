#pragma once

// The folders of this checkout and of its build. ctest passes them in the
// environment (OZL_SOURCE_DIR, OZL_BINARY_DIR, see ozl_add_test), so that no
// object file holds a path of the checkout and a second checkout reuses the
// compiler cache. A program started by hand finds its build folder as the
// nearest one above it with a CMakeCache.txt, and the checkout in that cache.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace TestPaths {

namespace Detail {

inline QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // File-scope constants are made before the application object.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

inline QString buildAboveProgram()
{
    QDir dir(programFolder());
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return dir.absolutePath();
    } while (dir.cdUp());
    return QString();
}

inline QString sourceInCache(const QString& build)
{
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray key("CMAKE_HOME_DIRECTORY:INTERNAL=");
    while (!cache.atEnd()) {
        const QByteArray line = cache.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromLocal8Bit(line.mid(key.size()));
    }
    return QString();
}

inline QString checked(const QString& folder, const char* variable)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        qFatal("test folders: %s is not set and no build folder lies above this program", variable);
    return folder;
}

} // namespace Detail

inline QString binaryDir()
{
    static const QString folder = [] {
        const QString set = qEnvironmentVariable("OZL_BINARY_DIR");
        return Detail::checked(set.isEmpty() ? Detail::buildAboveProgram() : set, "OZL_BINARY_DIR");
    }();
    return folder;
}

inline QString sourceDir()
{
    static const QString folder = [] {
        const QString set = qEnvironmentVariable("OZL_SOURCE_DIR");
        return Detail::checked(set.isEmpty() ? Detail::sourceInCache(binaryDir()) : set, "OZL_SOURCE_DIR");
    }();
    return folder;
}

inline QString fixturesDir() { return sourceDir() + QStringLiteral("/tests/fixtures"); }

// The public files of other projects beside the checkout (optional).
inline QString sharedFixturesDir() { return sourceDir() + QStringLiteral("/../shared/fixtures"); }

inline QString stackStubDir() { return sourceDir() + QStringLiteral("/tests/stack_stub"); }

} // namespace TestPaths
