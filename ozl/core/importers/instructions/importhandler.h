#ifndef IMPORTHANDLER_H
#define IMPORTHANDLER_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ObjectDataBase;
class PXAPImporter;

// Applies an import-instruction file (INI text) to the object dictionary of
// a project: deletes objects, copies objects between lines and imports
// lines of other project files, with an optional index offset.
//
//   [Projects]  p<number>=<project file>
//   [Options]   delete_objects=true|false
//   [Actions]   a<key>=delete L:R | import P:L to D [offset N] | copy L:R to D [offset N]
//
// Actions run in the order of their keys ("a1", "a10", "a2"). The whole file
// is one transaction: when an action fails, the project is left as it was
// and getErrorString() names the action. Numbers too large for their field
// (a line above 255, an index above 0xFFFF, an offset that moves an index
// beyond 0xFFFF) are refused, never cut. Runs in the caller's thread; an
// import waits for the project line importer in short local event loops.
class ImportHandler : public QObject
{
    Q_OBJECT

public:
    struct actionSetting
    {
        quint32 kind = 0; // 0 delete, 1 import, 2 copy
        quint16 first = 0;
        quint16 last = 0;
        quint16 offset = 0;
        quint8 line = 0;
        quint8 destinationLine = 0;
        QString text;
        QString projectFile;
    };
    enum ActionKind : quint32 { Delete = 0, Import = 1, Copy = 2 };

    explicit ImportHandler(ObjectDataBase* database);
    ~ImportHandler() override;

    // Checks the file; stores its path when it can be applied.
    bool setImportFile(QString path);
    // Applies the stored file; false when an action failed.
    bool applyImportFile();
    QString getErrorString() const { return mErrorString; }

    // Reads one action text; false when it is no action or lacks a part.
    bool parseAction(QString text, actionSetting& setting);
    bool processImport(const actionSetting& setting);

private:
    bool processDelete(const actionSetting& setting);
    bool processCopy(const actionSetting& setting);
    ObjectDataBase* stagingDatabase();
    QString projectPath(const QString& path) const;
    // "<action> failed", with the reason when there is one.
    QString failureText(const QString& action) const;

    PXAPImporter* mImporter = nullptr;
    QPointer<ObjectDataBase> mDatabase;
    // Receives the lines of other projects in its line 255; a database of
    // its own, so that the import thread never waits on the project's
    // open transaction.
    QPointer<ObjectDataBase> mStagingDatabase;
    std::unique_ptr<ObjectDataBase> mOwnStaging;
    QString mFile;
    QString mErrorString;
    // Why the action being read or run is refused (a number out of range).
    QString mReason;
    QMap<quint8, QString> mProjects;
    QList<actionSetting> mActions;
    bool mDeleteObjects = false;
};

#endif // IMPORTHANDLER_H
