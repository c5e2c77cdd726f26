/*
 * Runs file imports, project merges, modifier files and saving on the database of the generator
 * handler, which is looked up again for each operation. importFile() picks an importer by the
 * file's suffix, or hands a .pxap file to mergeProject(), which copies line by line under one
 * transaction. applyDbModifier(), importFile() and saveProject() clear mLastError on entry and set
 * it on failure, so lastError() must be read before the next of these calls.
 */
#include "consoleprojectoperations.h"

#include "csvimporter.h"
#include "databasemodifier.h"
#include "doctxtimporter.h"
#include "edsimporter.h"
#include "generatormainhandler.h"
#include "importtransaction.h"
#include "objectdatabase.h"
#include "projectoptions.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The class is no QObject and has no tr() of its own; this one looks texts up under the class name
// as translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("ConsoleProjectOperations", text);
}

} // namespace

ConsoleProjectOperations::ConsoleProjectOperations(GeneratorMainHandler* handler)
    : mHandler(handler)
{
}

ObjectDataBase* ConsoleProjectOperations::database() const
{
    // mHandler is a QPointer and turns null when the handler is destroyed, so callers get null
    // then and not a dangling pointer.
    return mHandler ? mHandler->database() : nullptr;
}

QString ConsoleProjectOperations::lastError() const
{
    return mLastError;
}

QString ConsoleProjectOperations::tamperWarning() const
{
    const ObjectDataBase* db = database();
    if (!db || !db->mFileHashMismatch)
        return QString();
    return tr("Warning: This project file has been modified outside of the tool. The modification has been recorded "
              "in the project file.");
}

bool ConsoleProjectOperations::applyDbModifier(QString filePath)
{
    mLastError.clear();
    DatabaseModifier modifier(database());
    bool result = modifier.setFile(filePath);
    if (!result) {
        mLastError = tr("The modifier file %1 is missing, unreadable or too short.").arg(filePath);
    } else {
        result = modifier.applyModifierFile();
        if (!result) {
            // The modifier's error string is the line that failed; when it is empty, no single
            // line can be named and the message speaks of the whole file.
            mLastError = modifier.getErrorString().isEmpty()
                ? tr("The modifier file %1 holds no applicable setting.").arg(filePath)
                : tr("The modifier line \"%1\" could not be applied.").arg(modifier.getErrorString());
        }
    }
    if (!result)
        qDebug() << Q_FUNC_INFO << modifier.getErrorString();
    return result;
}

QStringList ConsoleProjectOperations::importReport() const
{
    if (mImportNotes.isEmpty())
        return {};
    return QStringList{tr("Not kept or changed by the import of %1:").arg(mImportedFile)} + mImportNotes;
}

bool ConsoleProjectOperations::importFile(QString filePath)
{
    mLastError.clear();
    mImportedFile = filePath;
    // Cleared before the first check, so that importReport() does not show an earlier import's
    // notes after this one is refused.
    mImportNotes.clear();
    // Regular files only: a FIFO or a device would block the import for ever.
    if (!RegularFile::check(filePath, &mLastError))
        return false;
    ObjectDataBase* db = database();
    if (!db) {
        mLastError = tr("No project is open.");
        return false;
    }

    const QString fileName = QFileInfo(filePath).fileName();
    // The suffix starts after the last dot and is lower-cased, while the base name ends at the
    // first dot and keeps its case. "my_doc.v2.TXT" gives "txt" and "my_doc", which the
    // case-sensitive test for "doc" below accepts.
    const QString suffix = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const QString baseName = fileName.left(fileName.indexOf(QLatin1Char('.')));
    // Without a dot, lastIndexOf() gives -1 and the suffix becomes the whole name, so a file named
    // just "csv" would be taken for a CSV file.
    if (!fileName.contains(QLatin1Char('.'))) {
        mLastError = tr("The kind of the file %1 is not supported.").arg(filePath);
        return false;
    }

    std::unique_ptr<BaseDataImporter> importer;
    // The index range for CSV, EDS and DCF files; the text importer replaces both bounds.
    quint32 first = 0x1000;
    quint32 last = 0xBFFF;
    if (suffix == QLatin1String("csv")) {
        importer = std::make_unique<CsvImporter>();
    } else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf")) {
        importer = std::make_unique<EDSImporter>();
    } else if (suffix == QLatin1String("txt") && baseName.contains(QLatin1String("doc"))) {
        importer = std::make_unique<DOCTXTImporter>();
        first = 0;
        last = 0x3FFFF;
    } else if (suffix == QLatin1String("pxap")) {
        // A project needs no importer, and since mImportNotes stays empty, importReport() is empty
        // after a merge.
        return mergeProject(filePath);
    } else {
        mLastError = tr("The kind of the file %1 is not supported.").arg(filePath);
        return false;
    }

    importer->setIndexRange(first, last);
    importer->setCurrentLine(0);
    importer->setDatabase(db);
    if (!importer->setFile(filePath)) {
        mLastError = tr("The file %1 cannot be read.").arg(filePath);
        return false;
    }
    if (!importer->start()) {
        mLastError = tr("The import of %1 could not be started.").arg(filePath);
        return false;
    }
    // The outcome and the notes are read only after this wait, when the import has ended.
    importer->wait();
    // Taken before the success check, so the notes of a failed import are reported too.
    mImportNotes = importer->importLog();
    if (!importer->succeeded()) {
        mLastError = importer->errorString();
        return false;
    }
    return true;
}

bool ConsoleProjectOperations::mergeProject(const QString& filePath)
{
    ObjectDataBase* db = database();
    ObjectDataBase other(nullptr);
    if (!other.openDataBase(filePath, true)) {
        mLastError = tr("The project %1 cannot be opened.").arg(filePath);
        if (!other.getLastError().isEmpty())
            mLastError += QLatin1Char(' ') + other.getLastError();
        return false;
    }
    // All lines or none: one transaction, rolled back when any statement of
    // the copies failed (their results do not tell a failure from an empty
    // source).
    ImportTransaction transaction(db);
    // Read before the first copy, so that statements that failed earlier on this database do not
    // make the merge fail.
    const int failedBefore = db->failedStatementCount();
    const ProjectOptions options = ProjectOptions::read(db);
    // The lines and their options come from the open project, not from the merged file: a line
    // that only the other project has is not copied.
    for (quint8 line : db->getNodes()) {
        const ProjectOptions::Line entry = options.line(line);
        if (entry.isCANopen())
            db->copyLine(&other, line, line, 0x1000, 0xFFFF);
        // The three tests are independent, so a line with several protocols gets the data of each.
        if (entry.isJ1939()) {
            db->copyPGNs(&other, line, line, 0, 0x1FFFF, ObjectDataBase::DirectionReceive);
            db->copyPGNs(&other, line, line, 0, 0x1FFFF, ObjectDataBase::DirectionTransmit);
        }
        if (entry.isRawCan())
            copyCANIDs(db, &other, line, line, 0, 0x1FFFFFFF, 0);
    }
    // Noted before the transaction is ended, because the error text may promise an unchanged
    // project only if there was a transaction to roll back.
    const bool atomic = transaction.isOpen();
    const bool failed = db->failedStatementCount() != failedBefore;
    if (failed)
        transaction.rollback();
    // A commit is tried only when no statement failed, and a failed commit counts as a failed
    // merge. Without an open transaction the statement count alone decides.
    if (failed || (atomic && !transaction.commit())) {
        mLastError = atomic ? tr("Merging %1 into the project failed; the project stays as it was.").arg(filePath)
                            : tr("Merging %1 into the project failed.").arg(filePath);
        return false;
    }
    return true;
}

bool ConsoleProjectOperations::saveProject()
{
    mLastError.clear();
    ObjectDataBase* db = database();
    if (!db) {
        mLastError = tr("No project is open.");
        return false;
    }
    if (!db->saveDatabase(QString())) {
        mLastError = db->getLastError();
        return false;
    }
    return true;
}

void ConsoleProjectOperations::setStackPath(QString path)
{
    ProjectOptions::writeStackPath(database(), path);
}

bool ConsoleProjectOperations::copyCANIDs(ObjectDataBase* target, ObjectDataBase* src, quint8 srcLine,
                                          quint8 dstLine, quint32 firstId, quint32 lastId, quint8 direction)
{
    if (!src || !target)
        return false;
    QList<quint8> directions;
    if (direction != 0)
        directions << direction;
    else
        directions << ObjectDataBase::DirectionReceive << ObjectDataBase::DirectionTransmit;

    bool copied = false;
    for (quint8 dir : qAsConst(directions)) {
        for (quint32 id : src->getCANIDs(srcLine, dir)) {
            // The bits above the 29-bit identifier are ignored for the range test only: 0x20000123
            // is compared as 0x123, but copyCANID() gets the full id with its flag.
            const quint32 plain = id & 0x1FFFFFFF;
            if (plain < firstId || plain > lastId)
                continue;
            if (target->copyCANID(src, srcLine, dstLine, id, dir, dir, 255))
                copied = true;
        }
    }
    return copied;
}
