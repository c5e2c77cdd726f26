/*
 * Sorts file names by suffix alone, without opening the file, to choose an importer and to tell
 * project files apart.
 */
#include "import/importfilekind.h"

#include <QFileInfo>

namespace ImportFileKind {

QString completeSuffix(const QString& path)
{
    return QFileInfo(path).completeSuffix().toLower();
}

QString lastSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

Reader readerOf(const QString& path)
{
    // Needs the whole suffix to match: "a.codb" is a profile, but "a.b.codb" passes every test and
    // ends as None.
    if (completeSuffix(path) == QLatin1String("codb"))
        return Reader::Codb;
    const QString last = lastSuffix(path);
    if (last == QLatin1String("pxap") || last == QLatin1String("pxat") || last == QLatin1String("bak"))
        return Reader::Project;
    if (last == QLatin1String("eds"))
        return Reader::Eds;
    if (last == QLatin1String("xdd"))
        return Reader::Xdd;
    if (last == QLatin1String("dcf"))
        return Reader::Dcf;
    if (last == QLatin1String("csv") || last == QLatin1String("icsv"))
        return Reader::Csv;
    return Reader::None;
}

bool isProjectSuffix(const QString& suffix)
{
    // Narrower than readerOf, which takes any last suffix "bak" as a project.
    return suffix == QLatin1String("pxap") || suffix == QLatin1String("pxat") || suffix == QLatin1String("pxap.bak");
}

}  // namespace ImportFileKind
