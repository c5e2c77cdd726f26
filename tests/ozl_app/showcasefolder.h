#pragma once

#include <QDir>
#include <QString>

// The folder a showcase program keeps its project files in while it takes
// a picture: one fixed, neutral path, emptied first and removed at the end,
// so that a picture shows no folder of the machine it was taken on.
class ShowcaseFolder
{
public:
    ShowcaseFolder() : mDir(QStringLiteral("/tmp/ozl-example"))
    {
        mDir.removeRecursively();
        mValid = QDir().mkpath(mDir.path());
    }
    ~ShowcaseFolder() { mDir.removeRecursively(); }
    ShowcaseFolder(const ShowcaseFolder&) = delete;
    ShowcaseFolder& operator=(const ShowcaseFolder&) = delete;

    bool isValid() const { return mValid; }
    QString path() const { return mDir.path(); }
    QString filePath(const QString& name) const { return mDir.filePath(name); }

private:
    QDir mDir;
    bool mValid = false;
};
