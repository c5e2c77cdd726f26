/*
 * Opens the file as a second database and copies its line in two steps inside one transaction:
 * copyLine first, then copyPGNs for the groups that copyLine does not reach. A failure is reported
 * before endJob, which ends every path.
 */
#include "pxapimporter.h"

#include "importtransaction.h"
#include "objectdatabase.h"

#include <QDebug>

PXAPImporter::PXAPImporter() = default;

void PXAPImporter::doImport()
{
    qDebug() << "Importing " << mFile;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else {
        mDatabase->setBlocked(false);
        // Lives and dies in the import thread.
        ObjectDataBase source(nullptr);
        if (mFile.isEmpty() || !source.openDataBase(mFile, true)) {
            failJob(tr("Cannot open the project %1.").arg(mFile));
        } else {
            ImportTransaction transaction(mDatabase);
            mDatabase->copyLine(&source, mSourceLine, targetLine, quint16(mFirst & 0xFFFF), quint16(mLast & 0xFFFF));
            // The line copy took every group up to 0x1FFFF already.
            constexpr quint32 firstBeyondLine = 0x20000;
            // With mFirst 0x1F000 and mLast 0x2FFFF this step starts at 0x20000, so no group is
            // copied twice. A direction of 0 skips it.
            if (mDirection != 0 && mLast >= firstBeyondLine)
                mDatabase->copyPGNs(&source, mSourceLine, targetLine, qMax(mFirst, firstBeyondLine), mLast,
                                    quint8(mDirection));
            if (transaction.isOpen() && !transaction.commit())
                failJob(tr("Copying the line of %1 into the project failed.").arg(mFile));
        }
    }
    qDebug() << "Import completeted";
    endJob();
}
