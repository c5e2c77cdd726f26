#pragma once

#include <QObject>

#include <memory>

class BaseDataImporter;
class ObjectDataBase;

// One run of an importer, with the database it reads into when that
// database belongs to the run. The importer must outlive its worker
// thread, and so must the database the thread writes into: dispose() hands
// the run over to itself, and it goes once that thread has ended.
class ImportRun : public QObject
{
    Q_OBJECT

public:
    // Owns `importer` and, when given, `database`.
    ImportRun(BaseDataImporter* importer, ObjectDataBase* database, QObject* parent);
    // Deleting a run whose job still runs waits for the job.
    ~ImportRun() override;

    BaseDataImporter* importer() const { return mImporter.get(); }
    ObjectDataBase* database() const { return mDatabase.get(); }
    // The job was started and has ended (its results can be read).
    bool isDone() const;
    bool start();

    // Leaves the parent and deletes the run as soon as the importer's thread
    // has ended (at once when it has). Never blocks.
    void dispose();

private:
    // Declared first, so that the importer (and its thread) goes before
    // the database it writes into.
    std::unique_ptr<ObjectDataBase> mDatabase;
    std::unique_ptr<BaseDataImporter> mImporter;
    bool mStarted = false;
};
