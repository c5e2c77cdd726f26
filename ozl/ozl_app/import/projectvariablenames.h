#pragma once

#include <QSet>
#include <QString>

class ObjectDataBase;

// The variable names the lines of a project use (sub-objects, SPNs, data
// elements), and new names made unique among them.
class ProjectVariableNames
{
public:
    explicit ProjectVariableNames(ObjectDataBase& project);

    // The name the DBC import gives a signal called `name`
    // (DBCImporter::makeVariableName), "_2", "_3" ... appended while the
    // project uses it; the project uses it from then on.
    QString claim(const QString& name);

private:
    QSet<QString> mTaken;
};
