/*
 * Ties an importer to its reading database for one run and puts off their disposal while the
 * worker is busy.
 */
#include "import/importrun.h"

#include "basedataimporter.h"
#include "objectdatabase.h"

#include <QThread>

ImportRun::ImportRun(BaseDataImporter* importer, ObjectDataBase* database, QObject* parent)
    : QObject(parent), mDatabase(database), mImporter(importer)
{
}

ImportRun::~ImportRun()
{
    if (mImporter)
        mImporter->wait();
}

bool ImportRun::start()
{
    mStarted = mImporter && mImporter->start();
    return mStarted;
}

bool ImportRun::isDone() const
{
    return mStarted && !mImporter->isRunning();
}

void ImportRun::dispose()
{
    setParent(nullptr);
    if (mStarted && !mImporter->isFinished()) {
        // The importer lives in its worker thread since start().
        connect(mImporter->thread(), &QThread::finished, this, &QObject::deleteLater);
        // Asked again because the worker may have finished before the connection was made; its
        // signal would then be missed.
        if (!mImporter->isFinished())
            return;
    }
    deleteLater();
}
