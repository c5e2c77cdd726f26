#pragma once

// Where the tests find their input files. The project's own fixtures live in
// tests/fixtures and are always there. The public files of other CAN
// projects (a "shared/fixtures" folder beside the checkout) are extra cases:
// a test that needs one skips with a message when it is absent, so a clone
// of the project alone passes.
//
//   const QString file = TestFixtures::shared(QStringLiteral("eds/sample.eds"));
//   OZL_SKIP_WITHOUT_FIXTURE(file);
//
// OZL_SHARED_FIXTURES in the environment names another folder for the
// public files (a folder that does not exist runs the tests as a clone).

#include "testpaths.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

namespace TestFixtures {

inline QString own(const QString& relative)
{
    return TestPaths::fixturesDir() + QStringLiteral("/") + relative;
}

inline QString sharedRoot()
{
    const QByteArray folder = qgetenv("OZL_SHARED_FIXTURES");
    return folder.isEmpty() ? TestPaths::sharedFixturesDir() : QString::fromLocal8Bit(folder);
}

inline QString shared(const QString& relative)
{
    return sharedRoot() + QLatin1Char('/') + relative;
}

// The files matching `patterns` in `folder` (not below it), sorted; none
// when the folder is absent.
inline QStringList files(const QString& folder, const QStringList& patterns)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

inline QString absent(const QString& path)
{
    return QStringLiteral("fixture %1 is not there (the public fixtures are optional)").arg(path);
}

} // namespace TestFixtures

// Skips the running test function or data row when `path` does not exist.
#define OZL_SKIP_WITHOUT_FIXTURE(path)                                                                                 \
    do {                                                                                                               \
        const QString ozlFixturePath = (path);                                                                         \
        if (!QFileInfo::exists(ozlFixturePath))                                                                        \
            QSKIP(qPrintable(TestFixtures::absent(ozlFixturePath)));                                                   \
    } while (false)
