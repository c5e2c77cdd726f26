/*
 * Opens a project file in stages: checks on the path, the open itself, the question about outside
 * changes, the corrections, and last the handling of version 3 projects. Each stage records what
 * it found in the Result, and a failed or declined stage ends the run there. Templates share only
 * the checks and the open. The texts for the user are built here, but showing them is left to the
 * caller.
 */
#include "projectopener.h"

#include "edition.h"
#include "objectdatabase.h"
#include "projectconverter.h"
#include "settingkeys.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum class Form { Text, Database, Unknown };

// The form of a project file by the end of its name.
Form formOf(const QString& path)
{
    // The comparison looks only at the last characters of the name and is case-sensitive.
    if (path.endsWith(QLatin1String("pxat")))
        return Form::Text;
    if (path.endsWith(QLatin1String("pxap")) || path.endsWith(QLatin1String(".db")))
        return Form::Database;
    return Form::Unknown;
}

// The notice about the stack files a project saved by tool version 3.x
// needs, by its minor version; empty when there is none.
QString olderVersionNotice(bool hasMinor, quint8 minor)
{
    const bool withoutMapping = !EditionInfo::current().olderProjectsNeedMapping;
    // The minor version picks the longer list first: 3.5 is below 7 and gets it, 3.8 gets the
    // shorter one, and 3.10 gets none because 10 is compared as a number. A version without a
    // minor part gets no notice.
    if (hasMinor && minor < 7)
        return withoutMapping ? ProjectOpener::tr("This project has been created by an older version. Please add the "
                                                  "file co_common.c and co_memcpy.c to your project or makefile.")
                              : ProjectOpener::tr("This project has been created by an older version. Please add the "
                                                  "file co_common.c, co_memcpy.c and co_mapping.c to your project or "
                                                  "makefile.");
    if (hasMinor && minor < 9)
        return withoutMapping ? ProjectOpener::tr("This project has been created by an older version. Please add the "
                                                  "file co_memcpy.c to your project or makefile.")
                              : ProjectOpener::tr("This project has been created by an older version. Please add the "
                                                  "file co_memcpy.c and co_mapping.c to your project or makefile.");
    return QString();
}

// The generic and CANopen corrections run for every edition, then those the edition names. For
// RawCanThenJ1939 the PGN deletion comes first, so the J1939 updates work on the records that
// remain.
void runCorrections(ObjectDataBase* database)
{
    ProjectConverter converter;
    converter.setDatabase(database);
    converter.doGenericCorrection();
    converter.doCANopenCorrection();
    switch (EditionInfo::current().correction) {
    case ProjectCorrection::EnergyBus:
        converter.doEnergyBusCorrection();
        break;
    case ProjectCorrection::J1939:
        converter.doJ1939Correction();
        break;
    case ProjectCorrection::RawCanThenJ1939:
        converter.doRawCANCorrection();
        converter.doJ1939Correction();
        break;
    case ProjectCorrection::None:
        break;
    }
}

} // namespace

namespace {

// Checks the file and opens the database on it in its form (a name of no
// project form in the SQLite form when anyName); false with the outcome
// Failed and its reason.
bool openFile(ObjectDataBase* database, const QString& path, bool anyName, ProjectOpener::Result& result)
{
    // Filled in before the checks, so a failed result still carries the path. An empty path stays
    // empty, since making it absolute would yield the current folder.
    result.path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // Returns false so that a check can record its reason and leave the function in one statement.
    auto fail = [&result](const QString& reason) {
        result.outcome = ProjectOpener::Outcome::Failed;
        result.reason = reason;
        return false;
    };
    if (!database)
        return fail(ProjectOpener::tr("There is no project database to open it in."));
    if (path.isEmpty())
        return fail(ProjectOpener::tr("No project file given."));

    // Only regular files: a folder, a FIFO or a device must not block.
    const QFileInfo info(result.path);
    if (!info.exists())
        return fail(ProjectOpener::tr("The file does not exist."));
    if (!info.isFile())
        return fail(ProjectOpener::tr("It is not a file."));
    if (!info.isReadable())
        return fail(ProjectOpener::tr("The file is not readable."));
    Form form = formOf(result.path);
    if (form == Form::Unknown) {
        if (!anyName)
            return fail(ProjectOpener::tr("It is no project file: project files end in .pxap, .pxat or .db."));
        form = Form::Database;
    }
    // SQLite accepts a zero-length file as a new, empty database, so the open alone could not be
    // relied on to reject it.
    if (info.size() == 0)
        return fail(ProjectOpener::tr("The file is empty."));

    // Set before the call because a failed open also costs the database its previous project;
    // failures above this point leave that project in place.
    result.replaced = true;
    const bool opened = form == Form::Text ? database->openTextDataBase(result.path)
                                           : database->openDataBase(result.path, true);
    if (!opened) {
        // The database's own text is preferred and flagged as such; the general sentence is used
        // only when that text is blank.
        const QString reason = database->getLastError().trimmed();
        if (!reason.isEmpty()) {
            result.databaseReason = true;
            return fail(reason);
        }
        return fail(ProjectOpener::tr("It is not a project of this tool, or it is damaged."));
    }
    return true;
}

} // namespace

ProjectOpener::Result ProjectOpener::openTemplate(ObjectDataBase* database, const QString& path)
{
    Result result;
    // On failure openFile has already set the outcome and the reason.
    if (openFile(database, path, true, result))
        result.outcome = Outcome::Opened;
    return result;
}

ProjectOpener::Result ProjectOpener::open(ObjectDataBase* database, const QString& path, const Options& options)
{
    Result result;
    if (!openFile(database, path, options.anyName, result))
        return result;

    result.modifiedOutside = database->mFileHashMismatch;
    // Without a callback a changed file is accepted, and modifiedOutside still reports it. When
    // the user declines, the database stays open on the file, uncorrected, so the caller sees
    // Declined together with replaced.
    if (result.modifiedOutside && options.acceptModifiedOutside && !options.acceptModifiedOutside()) {
        result.outcome = Outcome::Declined;
        return result;
    }

    runCorrections(database);

    // A project of tool version 3.x: the stack files it needs, and a copy
    // of the file as it was.
    if (!EditionInfo::current().energyBus) {
        const QString saved = database->getMiscSetting(QLatin1String(SettingKeys::saveToolVersion));
        const QStringList parts = saved.split(QLatin1Char('.'));
        // value() gives an empty text for a part that is not there, which converts to 0, so a
        // version without a dot is handled without an index check.
        const quint8 major = quint8(parts.value(0).toUInt());
        const quint8 minor = quint8(parts.value(1).toUInt());
        if (!saved.isEmpty() && major == 3) {
            const QString notice = olderVersionNotice(parts.size() > 1, minor);
            if (options.notices && !notice.isEmpty()) {
                result.notices << notice;
                database->setMiscSetting(QLatin1String(SettingKeys::previousToolVersion), saved);
            }
            const QString copy = result.path + QStringLiteral(".bak_v3");
            // An existing copy is never overwritten, so the first one is kept. backupPath then
            // stays empty and backupNotice has nothing to say; it is set before the copy so that a
            // failed attempt can still be named.
            if (options.backupV3 && !QFileInfo::exists(copy)) {
                result.backupPath = copy;
                result.backupWritten = QFile::copy(result.path, copy);
            }
        }
    }
    result.outcome = Outcome::Opened;
    return result;
}

QString ProjectOpener::backupNotice(const Result& result)
{
    if (result.backupPath.isEmpty())
        return QString();
    const QString first = result.backupWritten
        ? tr("The project had been created using V3.x of the tool. A copy has been saved as %1.").arg(result.backupPath)
        : tr("The project had been created using V3.x of the tool. A copy could not be saved as %1.")
              .arg(result.backupPath);
    // completeBaseName cuts only the last suffix: "motor.pxap.bak_v3" gives "motor.pxap", the name
    // of the project itself.
    return first + QStringLiteral("\n\n")
        + tr(" In order to use the current project %1 with this version of Varnafold, make sure to use the "
             "corresponding stack version.")
              .arg(QFileInfo(result.backupPath).completeBaseName());
}

QString ProjectOpener::modifiedOutsideWarning()
{
    return tr("This project file has been modified outside of the tool.");
}
