/*
 * Reads a tab-separated text line by line and writes its parameter groups and their SPNs into the
 * current line of the project. A "PGN:" line selects the current group, and the indented
 * description and SPN lines after it are attached to that group through mCurrentPgn and
 * mCurrentDirection. A direction of 0 means that no group is selected, and such lines are then
 * ignored. One transaction spans the whole file, and the first failed write ends the reading and
 * rolls everything back.
 */
#include "doctxtimporter.h"

#include "cohelper.h"
#include "importtransaction.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

namespace {

const QChar kTab = QLatin1Char('\t');

// Accepts decimal only: empty text or "0x10" gives false and leaves value at 0.
bool readUnsigned(const QString& text, quint32& value)
{
    bool ok = false;
    value = text.toUInt(&ok, 10);
    return ok;
}

} // namespace

DOCTXTImporter::DOCTXTImporter() = default;

// Remembers a failure until the next job starts; a later successful write does not clear it.
bool DOCTXTImporter::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
    return ok;
}

void DOCTXTImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    // The importer can run more than once, so nothing may remain selected from the job before.
    mCurrentPgn = 0xFFFFFFFF;
    mCurrentDirection = 0;
    mPosition = 0;
    mWriteFailed = false;

    QFile file(mFile);
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot open %1.").arg(mFile));
        mDatabase->updatePGNMappingCounts();
    } else {
        ImportTransaction transaction(mDatabase);
        QTextStream in(&file);
        QString line;
        int groups = 0;
        while (!mWriteFailed && in.readLineInto(&line)) {
            qDebug() << line;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("PGN/SPN Do")))
                continue;
            if (line.startsWith(QLatin1String("PGN:"))) {
                if (parsePGN(line)) {
                    // SPN positions start again at 0 in each group.
                    mPosition = 0;
                    ++groups;
                } else {
                    // parsePGN() may already have set the number and direction before it refused
                    // the line. Clearing them keeps the following SPN lines from landing in a
                    // half-read group.
                    mCurrentPgn = 0xFFFFFFFF;
                    mCurrentDirection = 0;
                    qDebug() << "invalid pgn: " << line;
                }
            } else if (mCurrentDirection != 0) {
                if (line.startsWith(QLatin1String("\tDescription:")))
                    parseDescription(line);
                else if (line.startsWith(QLatin1String("\tSPN:")))
                    parseSPN(line);
            }
        }
        // Runs before the commit, so that the counts are kept or rolled back together with the
        // groups.
        mDatabase->updatePGNMappingCounts();
        // A file of which nothing could be read is no documentation text.
        if (!mWriteFailed && groups == 0) {
            transaction.rollback();
            failJob(tr("%1 holds no parameter group line (\"PGN:\" with its number, name, direction, cycle time and "
                       "priority) that could be read.")
                        .arg(mFile));
        } else if (mWriteFailed) {
            transaction.rollback();
            failJob(tr("Writing the parameter groups of %1 into the project failed.").arg(mFile));
        } else if (transaction.isOpen() && !transaction.commit()) {
            failJob(tr("Writing the parameter groups of %1 into the project failed.").arg(mFile));
        }
    }
    qDebug() << "Import completeted";
    endJob();
}

// Labels and values alternate, with the values at odd indexes: 1 number, 3 name, 5 direction, 7
// cycle time, 9 priority and, optionally, 11 inhibit time. Of the number field only the part after
// the slash is read, so "F004/61444" gives 61444.
bool DOCTXTImporter::parsePGN(const QString& line)
{
    const QStringList fields = line.split(kTab);
    if (fields.size() < 10)
        return false;
    const QStringList numbers = fields.at(1).split(QLatin1Char('/'));
    if (numbers.size() < 2)
        return false;
    quint32 pgn = 0;
    if (!readUnsigned(numbers.at(1), pgn))
        return false;
    mCurrentPgn = pgn;

    const QString& direction = fields.at(5);
    if (direction == QLatin1String("TX")) {
        mCurrentDirection = ObjectDataBase::DirectionTransmit;
    } else if (direction == QLatin1String("RX")) {
        mCurrentDirection = ObjectDataBase::DirectionReceive;
    } else {
        mCurrentDirection = 0;
        return false;
    }

    quint32 cycle = 0;
    quint32 priority = 0;
    if (!readUnsigned(fields.at(7), cycle) || !readUnsigned(fields.at(9), priority))
        return false;
    quint32 inhibit = 0;
    // A missing inhibit time means 0, but one that is present and unreadable refuses the whole
    // line.
    if (fields.size() >= 12 && !readUnsigned(fields.at(11), inhibit))
        return false;

    ObjectDataBase::PGN group;
    group.number = pgn;
    group.name = fields.at(3);
    group.direction = mCurrentDirection;
    group.cycletime_ms = quint16(cycle);
    group.priority = quint8(priority);
    group.inhibittime_ms = quint16(inhibit);
    if (!mDatabase)
        return false;
    // The result tells whether the line could be read, not whether the write worked; doImport()
    // sees a failed write in mWriteFailed.
    write(mDatabase->addPGN(mLine, pgn, group));
    return true;
}

void DOCTXTImporter::parseDescription(const QString& line)
{
    ObjectDataBase::PGN group;
    // Loads the stored group first, because writing a fresh record would lose the name, cycle time
    // and priority set by parsePGN().
    if (!mDatabase || !mDatabase->getPGNData(mLine, mCurrentPgn, mCurrentDirection, group))
        return;
    const QStringList fields = line.split(kTab);
    // The leading tab makes field 0 empty, so the label is field 1 and the text field 2.
    if (fields.size() <= 2)
        return;
    group.desc = fields.at(2);
    group.number = mCurrentPgn;
    group.direction = mCurrentDirection;
    write(mDatabase->addPGN(mLine, mCurrentPgn, group));
}

// Expects the number in field 2, the name in 4 and the data type in 6. A line that is too short or
// has an unreadable number is skipped without using up a position, so the positions in a group
// stay consecutive.
void DOCTXTImporter::parseSPN(const QString& line)
{
    const QStringList fields = line.split(kTab);
    if (fields.size() < 7 || !mDatabase)
        return;
    quint32 spnNumber = 0;
    if (!readUnsigned(fields.at(2), spnNumber))
        return;
    mSpnNumber = spnNumber;

    ObjectDataBase::SPN spn;
    spn.name = fields.at(4);
    spn.datatype = quint16(COHelper::mapDataTypeString(fields.at(6)));
    spn.bitsize = 0;
    // The optional tail is either "Size:" with a value, which "Variable:" with a name may follow
    // at fields 9 and 10, or "Variable:" alone at fields 7 and 8. Without a readable size, bitsize
    // stays 0.
    if (fields.size() > 7) {
        const QString& label = fields.at(7);
        if (fields.size() > 8) {
            if (label == QLatin1String("Size:"))
                spn.bitsize = quint16(fields.at(8).toUInt(nullptr, 10));
            else if (label == QLatin1String("Variable:"))
                spn.varname = fields.at(8);
        }
        if (fields.size() > 9 && fields.at(9) == QLatin1String("Variable:") && fields.size() > 10)
            spn.varname = fields.at(10);
    }
    // Follows from the variable name, so it has to come after the optional fields are read.
    spn.implementation = spn.varname.isEmpty() ? 0 : 2;
    spn.pos = mPosition;
    spn.pgnnumber = mCurrentPgn;
    spn.direction = mCurrentDirection;
    spn.spnnumber = spnNumber;
    spn.defaultvalue = QStringLiteral("0");
    write(mDatabase->addSPN(mLine, mCurrentPgn, mCurrentDirection, spnNumber, spn));
    ++mPosition;
}
