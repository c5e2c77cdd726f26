#include "importhandler.h"

#include "importnumbers.h"
#include "importtransaction.h"
#include "objectdatabase.h"
#include "pxapimporter.h"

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

// "a-b" or "a"; false when a part is missing.
bool parseRange(const QString& text, quint16& first, quint16& last)
{
    // Without a dash the list has one part, so first() and last() are the same: "0x2000" gives
    // 0x2000 to 0x2000, "0x2000-0x20FF" gives both bounds. The order of the bounds is left to the
    // callers.
    const QStringList bounds = text.split(QLatin1Char('-'));
    if (bounds.size() > 2 || bounds.first().isEmpty() || (bounds.size() == 2 && bounds.at(1).isEmpty()))
        return false;
    first = quint16(ImportNumbers::cNumber(bounds.first()));
    last = quint16(ImportNumbers::cNumber(bounds.last()));
    return true;
}

// Anything but an empty text, "0" or "false" in any case counts as true, so "no" does too.
bool isTrue(const QString& text)
{
    return !(text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

QStringList keysWithPrefix(QSettings& settings, QLatin1Char prefix)
{
    QStringList keys;
    for (const QString& key : settings.childKeys()) {
        if (key.startsWith(prefix))
            keys << key;
    }
    // The sort compares text, so "a10" comes before "a2"; numbers written with the same count of
    // digits run in numeric order.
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
        const QString path = projectPath(settings.value(key).toString());
        // The digits after the "p" are the project number, read with C prefixes: "p2" gives 2,
        // "p010" gives 8.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            mProjects.insert(quint8(ImportNumbers::cNumber(key.mid(1))), path);
    }
    settings.endGroup();
    qDebug() << mProjects;
    // This does not end the run: delete and copy need no project, and an import without a path
    // fails in processImport().
    if (mProjects.isEmpty())
        mErrorString = tr("No projects found.");

    settings.beginGroup(QStringLiteral("Options"));
    if (settings.contains(QStringLiteral("delete_objects")))
        mDeleteObjects = isTrue(settings.value(QStringLiteral("delete_objects")).toString());
    settings.endGroup();

    // The list is read anew, so that a second call runs each action once.
    mActions.clear();
    // All actions are parsed before the first one runs, so a malformed one ends the call before
    // the transaction opens.
    settings.beginGroup(QStringLiteral("Actions"));
    for (const QString& key : keysWithPrefix(settings, QLatin1Char('a'))) {
        const QString text = settings.value(key).toString();
        qDebug() << text;
        actionSetting action;
        if (parseAction(text, action)) {
            mActions.append(action);
            continue;
        }
        // A known action that lacks a part is an error, not a text to skip.
        const QString word = text.toLower().section(QLatin1Char(' '), 0, 0);
        if (word == QLatin1String("delete") || word == QLatin1String("import") || word == QLatin1String("copy")) {
            mErrorString = text + tr(" failed");
            return false;
        }
    }
    settings.endGroup();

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
            mErrorString = action.text + tr(" failed");
            return false;
        }
    }
    if (transaction.isOpen() && !transaction.commit()) {
        mErrorString = tr("Writing the changes of %1 into the project failed.").arg(mFile);
        return false;
    }
    return true;
}

bool ImportHandler::parseAction(QString text, actionSetting& setting)
{
    setting = actionSetting();
    setting.text = text;
    const QStringList words = text.toLower().split(QLatin1Char(' '));
    if (words.size() < 2)
        return false;
    const QString& kind = words.at(0);
    const QStringList source = words.at(1).split(QLatin1Char(':'));
    if (kind == QLatin1String("delete")) {
        setting.kind = Delete;
        if (source.size() != 2)
            return false;
        setting.line = quint8(ImportNumbers::cNumber(source.at(0)));
        return parseRange(source.at(1), setting.first, setting.last);
    }
    if (kind != QLatin1String("import") && kind != QLatin1String("copy"))
        return false;
    if (source.size() != 2 || words.size() < 4)
        return false;
    setting.line = quint8(ImportNumbers::cNumber(source.at(0)));
    setting.destinationLine = quint8(ImportNumbers::cNumber(words.at(3)));
    if (words.size() >= 6 && words.at(4) == QLatin1String("offset"))
        setting.offset = quint16(ImportNumbers::cNumber(words.at(5)));
    if (kind == QLatin1String("import")) {
        setting.kind = Import;
        setting.line = quint8(ImportNumbers::cNumber(source.at(1)));
        setting.projectFile = mProjects.value(quint8(ImportNumbers::cNumber(source.at(0))));
        return true;
    }
    setting.kind = Copy;
    return parseRange(source.at(1), setting.first, setting.last);
}

bool ImportHandler::processDelete(const actionSetting& setting)
{
    qDebug() << "delete" << setting.line << setting.first << setting.last;
    // A reversed range holds no object, so there is nothing to delete and the action succeeds;
    // processCopy() treats the same range as a failure.
    if (setting.first > setting.last)
        return true;
    bool ok = true;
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
    if (indices.isEmpty())
        return false;
    // Within one line a copy upwards starts at the top, so that no object
    // is overwritten before it has been copied.
    if (setting.destinationLine == setting.line && quint16(setting.first + setting.offset) > setting.first)
        std::reverse(indices.begin(), indices.end());
    bool ok = true;
    // Targets are cut to 16 bits, so a large offset moves objects down: 0x2100 with offset 0xFF00
    // lands on 0x2000, and the test above then keeps the order of the list.
    for (const quint16 index : qAsConst(indices))
        ok = mDatabase->copyIndex(setting.line, index, setting.destinationLine, quint16(index + setting.offset)) && ok;
    return ok;
}

// Made on first use and kept for later imports. mOwnStaging owns the database made here, while
// mStagingDatabase is the pointer in use. A failed creation clears the owner again, so the next
// call makes a new attempt.
ObjectDataBase* ImportHandler::stagingDatabase()
{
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
    // Objects left from an earlier import must go first, or they would be copied along with this
    // one.
    staging->deleteNode(StagingLine);
    if (!staging->addNode(StagingLine, ObjectDataBase::NODE_DATA_T()))
        return false;

    PXAPImporter importer;
    mImporter = &importer;
    importer.mSourceLine = setting.line;
    importer.setCurrentLine(StagingLine);
    importer.setDatabase(staging);
    importer.setIndexRange(0, 0xFFFF);
    importer.setFile(setting.projectFile);
    const bool started = importer.start();
    while (started && !importer.isFinished()) {
        // Event loops of 100 ms keep this thread's events running while the importer works;
        // isFinished() is checked between them.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    importer.wait();
    mImporter = nullptr;
    if (!started || !importer.succeeded())
        return false;

    // Taken before the copying, so that it holds just what the line had before. Both lists start
    // at 0x1000, so lower indices are neither copied nor deleted.
    const QList<quint16> before = mDatabase->getIndices(setting.destinationLine, 0x1000, 0xFFFF);
    const QList<quint16> staged = staging->getIndices(StagingLine, 0x1000, 0xFFFF);
    QSet<quint16> written;
    bool ok = true;
    for (const quint16 index : staged) {
        const quint16 target = quint16(index + setting.offset);
        ok = mDatabase->copyIndexFrom(staging, StagingLine, index, setting.destinationLine, target, true) && ok;
        written.insert(target);
    }
    // Objects the import did not write go: with 0x2000 and 0x2001 there before and 0x2001 and
    // 0x2002 written, 0x2000 is deleted. The comparison uses the targets, with the offset added.
    if (mDeleteObjects) {
        for (const quint16 index : before) {
            if (!written.contains(index))
                ok = mDatabase->deleteIndex(setting.destinationLine, index, false) && ok;
        }
    }
    return ok;
}
