/*
 * Turns an INI text of actions into deletes, copies and imports of objects in one database, run
 * inside one ImportTransaction. setImportFile() has to accept a path first; applyImportFile() then
 * reads the projects before the actions, because parseAction() looks up the project path while it
 * parses. An import takes a detour: PXAPImporter fills one line of a separate staging database,
 * and the result is copied from there index by index. The number helpers put the reason for a
 * refusal into mReason, from which failureText() builds the error string.
 */
#include "importhandler.h"

#include "importnumbers.h"
#include "importtransaction.h"
#include "objectdatabase.h"
#include "pxapimporter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

constexpr quint8 StagingLine = 255;

QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// A number of the action text for a field that holds at most `max`; false
// with the reason when the text is a larger number.
bool readNumber(const QString& text, quint32 max, const QString& what, quint32& value, QString& reason)
{
    // Only a number above `max` is refused: for a line, "0x1F" gives 31, "010" gives 8 as octal,
    // "256" gives nothing. A text that is no number passes as 0.
    const std::optional<quint32> number = ImportNumbers::within(text, max, ImportNumbers::Form::CPrefixes);
    if (!number) {
        reason = QCoreApplication::translate("ImportHandler", "the %1 %2 is larger than %3").arg(what, text, hex(max));
        return false;
    }
    value = *number;
    return true;
}

bool readLine(const QString& text, quint8& line, QString& reason)
{
    quint32 value = 0;
    if (!readNumber(text, 0xFF, QCoreApplication::translate("ImportHandler", "line"), value, reason))
        return false;
    line = quint8(value);
    return true;
}

// "a-b" or "a"; false when a part is missing or an index is too large.
bool parseRange(const QString& text, quint16& first, quint16& last, QString& reason)
{
    const QStringList bounds = text.split(QLatin1Char('-'));
    // A missing part leaves `reason` empty, so the message then says only that the action failed.
    if (bounds.size() > 2 || bounds.first().isEmpty() || (bounds.size() == 2 && bounds.at(1).isEmpty()))
        return false;
    const QString index = QCoreApplication::translate("ImportHandler", "index");
    quint32 a = 0;
    quint32 b = 0;
    // For a single index first() and last() are the same element: "0x2000" gives the range 0x2000
    // to 0x2000. A descending range is not refused here; processDelete() and processCopy() each
    // deal with it.
    if (!readNumber(bounds.first(), 0xFFFF, index, a, reason) || !readNumber(bounds.last(), 0xFFFF, index, b, reason))
        return false;
    first = quint16(a);
    last = quint16(b);
    return true;
}

// Whether every index moved by the offset stays an index; false with the
// reason, naming the first that would not.
bool offsetFits(const QList<quint16>& indices, quint16 offset, QString& reason)
{
    for (const quint16 index : indices) {
        // Added in 32 bits, since a 16-bit sum would wrap: 0xF000 + 0x2000 is 0x11000 and is
        // refused, where the wrapped value 0x1000 would pass as an index.
        if (quint32(index) + offset > 0xFFFF) {
            reason = QCoreApplication::translate("ImportHandler", "the offset %1 moves the index %2 beyond %3")
                         .arg(hex(offset), hex(index), hex(0xFFFF));
            return false;
        }
    }
    return true;
}

bool isTrue(const QString& text)
{
    // Any other text switches the option on, "no" included.
    return !(text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

QStringList keysWithPrefix(QSettings& settings, QLatin1Char prefix)
{
    QStringList keys;
    for (const QString& key : settings.childKeys()) {
        if (key.startsWith(prefix))
            keys << key;
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

ImportHandler::ImportHandler(ObjectDataBase* database)
    : QObject(nullptr)
    , mDatabase(database)
{
}

ImportHandler::~ImportHandler() = default;

bool ImportHandler::setImportFile(QString path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    if (info.size() <= 10) {
        mErrorString = tr("File too small");
        return false;
    }
    QFile file(path);
    // A zero byte in the first 4096 bytes marks the file as binary, and one that cannot be opened
    // is treated the same.
    const bool binary = !file.open(QIODevice::ReadOnly) || file.peek(4096).contains('\0');
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        qDebug() << key;
    if (binary || settings.status() != QSettings::NoError || keys.size() < 2) {
        mErrorString = tr("Invalid file structure");
        return false;
    }
    mFile = path;
    return true;
}

QString ImportHandler::projectPath(const QString& path) const
{
    // A relative path is taken from the folder of the instruction file first.
    if (QFileInfo(path).isRelative()) {
        const QString beside = QFileInfo(mFile).dir().filePath(path);
        if (QFileInfo(beside).isFile())
            return beside;
    }
    // A relative path that is not found beside the instruction file ends up here too, and is then
    // resolved from the working directory.
    return path;
}

bool ImportHandler::applyImportFile()
{
    if (!mDatabase) {
        mErrorString = tr("No project database to apply %1 to.").arg(mFile);
        return false;
    }
    mDatabase->setBlocked(false);
    qDebug() << "Applying " << mFile;
    QSettings settings(mFile, QSettings::IniFormat);

    settings.beginGroup(QStringLiteral("Projects"));
    for (const QString& key : keysWithPrefix(settings, QLatin1Char('p'))) {
        quint32 project = 0;
        if (!readNumber(key.mid(1), 0xFF, tr("project number"), project, mReason)) {
            mErrorString = tr("The project entry %1 of %2 cannot be used: %3.").arg(key, mFile, mReason);
            return false;
        }
        const QString path = projectPath(settings.value(key).toString());
        // A project file that does not exist is no error yet: its number stays unassigned, and
        // only an import that names it fails.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            mProjects.insert(quint8(project), path);
    }
    settings.endGroup();
    qDebug() << mProjects;
    // Does not end the call, because deletes and copies need no project. A later failure replaces
    // this text.
    if (mProjects.isEmpty())
        mErrorString = tr("No projects found.");

    settings.beginGroup(QStringLiteral("Options"));
    if (settings.contains(QStringLiteral("delete_objects")))
        mDeleteObjects = isTrue(settings.value(QStringLiteral("delete_objects")).toString());
    settings.endGroup();

    // The list is read anew, so that a second call runs each action once.
    mActions.clear();
    settings.beginGroup(QStringLiteral("Actions"));
    for (const QString& key : keysWithPrefix(settings, QLatin1Char('a'))) {
        const QString text = settings.value(key).toString();
        qDebug() << text;
        actionSetting action;
        if (parseAction(text, action)) {
            mActions.append(action);
            continue;
        }
        // A known action that lacks a part or holds a number too large for
        // its field is an error, not a text to skip.
        const QString word = text.toLower().section(QLatin1Char(' '), 0, 0);
        if (word == QLatin1String("delete") || word == QLatin1String("import") || word == QLatin1String("copy")) {
            mErrorString = failureText(text);
            return false;
        }
    }
    settings.endGroup();

    // Opened only after the whole list has been parsed, so a malformed action ends the call before
    // anything is written.
    ImportTransaction transaction(mDatabase);
    for (const actionSetting& action : qAsConst(mActions)) {
        bool ok = false;
        switch (action.kind) {
        case Delete: ok = processDelete(action); break;
        case Import: ok = processImport(action); break;
        case Copy: ok = processCopy(action); break;
        }
        if (!ok) {
            transaction.rollback();
            // mReason can only come from the action that just failed: parseAction() cleared it,
            // and a parse that set it has already ended the call.
            mErrorString = failureText(action.text);
            return false;
        }
    }
    if (transaction.isOpen() && !transaction.commit()) {
        mErrorString = tr("Writing the changes of %1 into the project failed.").arg(mFile);
        return false;
    }
    return true;
}

QString ImportHandler::failureText(const QString& action) const
{
    return mReason.isEmpty() ? action + tr(" failed") : action + tr(" failed: ") + mReason + QLatin1Char('.');
}

bool ImportHandler::parseAction(QString text, actionSetting& setting)
{
    setting = actionSetting();
    setting.text = text;
    // Cleared for each action, so that the reason of an earlier one is not reported with this one.
    mReason.clear();
    // Keywords match in any case because the words are lowered; setting.text keeps the original
    // spelling for messages. Each single space separates, so a doubled space adds an empty word
    // and shifts the positions used below.
    const QStringList words = text.toLower().split(QLatin1Char(' '));
    if (words.size() < 2)
        return false;
    const QString& kind = words.at(0);
    const QStringList source = words.at(1).split(QLatin1Char(':'));
    if (kind == QLatin1String("delete")) {
        setting.kind = Delete;
        if (source.size() != 2)
            return false;
        return readLine(source.at(0), setting.line, mReason) && parseRange(source.at(1), setting.first, setting.last, mReason);
    }
    if (kind != QLatin1String("import") && kind != QLatin1String("copy"))
        return false;
    if (source.size() != 2 || words.size() < 4)
        return false;
    const bool import = kind == QLatin1String("import");
    if (!readLine(import ? source.at(1) : source.at(0), setting.line, mReason)
        || !readLine(words.at(3), setting.destinationLine, mReason))
        return false;
    if (words.size() >= 6 && words.at(4) == QLatin1String("offset")) {
        quint32 offset = 0;
        if (!readNumber(words.at(5), 0xFFFF, tr("offset"), offset, mReason))
            return false;
        setting.offset = quint16(offset);
    }
    if (import) {
        setting.kind = Import;
        quint32 project = 0;
        if (!readNumber(source.at(0), 0xFF, tr("project number"), project, mReason))
            return false;
        // An unassigned number gives an empty path here; the action still parses, and
        // processImport() refuses it when it runs.
        setting.projectFile = mProjects.value(quint8(project));
        return true;
    }
    setting.kind = Copy;
    return parseRange(source.at(1), setting.first, setting.last, mReason);
}

bool ImportHandler::processDelete(const actionSetting& setting)
{
    qDebug() << "delete" << setting.line << setting.first << setting.last;
    // A descending range selects nothing and counts as done, as does a range without objects.
    // processCopy() fails in both cases.
    if (setting.first > setting.last)
        return true;
    bool ok = true;
    // The call stands before `&& ok`, so the remaining indices are still tried after a failure,
    // while the result stays false and the caller rolls everything back.
    for (const quint16 index : mDatabase->getIndices(setting.line, setting.first, setting.last))
        ok = mDatabase->deleteIndex(setting.line, index, false) && ok;
    return ok;
}

bool ImportHandler::processCopy(const actionSetting& setting)
{
    qDebug() << "copy" << setting.line << setting.first << setting.last << setting.destinationLine << setting.offset;
    QList<quint16> indices =
        setting.first > setting.last ? QList<quint16>() : mDatabase->getIndices(setting.line, setting.first, setting.last);
    // Nothing to copy is a failure: the instruction names objects the line does not have.
    if (indices.isEmpty() || !offsetFits(indices, setting.offset, mReason))
        return false;
    // Within one line a copy upwards starts at the top, so that no object
    // is overwritten before it has been copied.
    if (setting.destinationLine == setting.line && setting.offset != 0)
        std::reverse(indices.begin(), indices.end());
    bool ok = true;
    for (const quint16 index : qAsConst(indices))
        ok = mDatabase->copyIndex(setting.line, index, setting.destinationLine, quint16(index + setting.offset)) && ok;
    return ok;
}

ObjectDataBase* ImportHandler::stagingDatabase()
{
    // Created on the first import and kept for the later ones. When creation fails the pointer
    // stays null, so the next call tries again.
    if (!mStagingDatabase) {
        mOwnStaging = std::make_unique<ObjectDataBase>();
        if (!mOwnStaging->createNewDataBase()) {
            mOwnStaging.reset();
            return nullptr;
        }
        mStagingDatabase = mOwnStaging.get();
    }
    return mStagingDatabase;
}

bool ImportHandler::processImport(const actionSetting& setting)
{
    // A project number that names no project stages nothing; with
    // "delete_objects" the line would lose every object.
    ObjectDataBase* staging = stagingDatabase();
    if (setting.projectFile.isEmpty() || !staging)
        return false;
    // Empties the line, so that objects staged by an earlier import are not copied again with this
    // one.
    staging->deleteNode(StagingLine);
    if (!staging->addNode(StagingLine, ObjectDataBase::NODE_DATA_T()))
        return false;

    PXAPImporter importer;
    // Points to a local object, so it has to be null again before this method returns.
    mImporter = &importer;
    // The source line is the one read in the project file; the current line set next is the one
    // written in the staging database.
    importer.mSourceLine = setting.line;
    importer.setCurrentLine(StagingLine);
    importer.setDatabase(staging);
    importer.setIndexRange(0, 0xFFFF);
    importer.setFile(setting.projectFile);
    const bool started = importer.start();
    // Checks about every 100 ms whether the importer is done. The local loop keeps delivering the
    // events of this thread meanwhile, so other code can run here while the project's transaction
    // is open.
    while (started && !importer.isFinished()) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    importer.wait();
    mImporter = nullptr;
    if (!started || !importer.succeeded())
        return false;

    // Taken before the first copy, so it lists just the objects the line had already. Both lists
    // start at 0x1000: objects below that are neither copied nor deleted, although the importer
    // reads from 0.
    const QList<quint16> before = mDatabase->getIndices(setting.destinationLine, 0x1000, 0xFFFF);
    const QList<quint16> staged = staging->getIndices(StagingLine, 0x1000, 0xFFFF);
    if (!offsetFits(staged, setting.offset, mReason))
        return false;
    QSet<quint16> written;
    bool ok = true;
    for (const quint16 index : staged) {
        const quint16 target = quint16(index + setting.offset);
        ok = mDatabase->copyIndexFrom(staging, StagingLine, index, setting.destinationLine, target, true) && ok;
        written.insert(target);
    }
    // Removes the earlier objects that no staged object replaced. With 0x2000 and 0x2001 in the
    // line and 0x2000 imported at offset 1, only 0x2001 is written, so 0x2000 is deleted.
    if (mDeleteObjects) {
        for (const quint16 index : before) {
            if (!written.contains(index))
                ok = mDatabase->deleteIndex(setting.destinationLine, index, false) && ok;
        }
    }
    return ok;
}
