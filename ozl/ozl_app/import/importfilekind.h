#pragma once

#include <QString>

// What the import dialogs make of a file name. The complete suffix is
// everything after the first dot of the file name, the last suffix
// everything after its last dot, both lower-cased: "profile.bar.codb" has
// the complete suffix "bar.codb" and the last suffix "codb".
namespace ImportFileKind {

QString completeSuffix(const QString& path);
QString lastSuffix(const QString& path);

// The importer that reads a file. A CODB profile is told by its complete
// suffix, every other kind by its last suffix ("backup.pxap.bak" is a
// project); None for a file no importer reads.
enum class Reader { None, Codb, Project, Eds, Dcf, Xdd, Csv };
Reader readerOf(const QString& path);

// Project files for the option box and the import step: "pxap", "pxat"
// and "pxap.bak" as complete suffix.
bool isProjectSuffix(const QString& completeSuffix);

}  // namespace ImportFileKind
