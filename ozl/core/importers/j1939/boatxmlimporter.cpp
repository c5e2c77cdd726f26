/*
 * Reads an XML list of parameter groups into one line of the database, with all writes in one
 * transaction. doImport() walks the start elements: readPGNInfo() writes a group from its header,
 * and readField() adds the fields that follow as SPNs of that group until the next header. All
 * three advance the same XML reader, so each continues where the last one stopped. mWriteFailed,
 * mTooLarge and mWrittenGroups gather the outcome on the way and decide what happens before
 * finishTransaction().
 */
#include "boatxmlimporter.h"

#include "importnumbers.h"
#include "importtransaction.h"
#include "j1939importer.h"
#include "j1939limits.h"
#include "objectdatabase.h"
#include "xmlerrortext.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace {

constexpr quint8 Transmit = ObjectDataBase::DirectionTransmit;

quint16 slotOf(quint16 dataType)
{
    switch (dataType) {
    case CAN::TYPE_UNSIGNED8: return 53;
    case CAN::TYPE_UNSIGNED16: return 54;
    case CAN::TYPE_UNSIGNED32: return 55;
    case CAN::TYPE_UNSIGNED64: return 56;
    default: return 52;
    }
}

} // namespace

BoatXMLImporter::BoatXMLImporter() = default;

void BoatXMLImporter::write(bool ok)
{
    // A later success does not reset the flag, so one failed write is enough to stop the walk.
    if (!ok)
        mWriteFailed = true;
}

void BoatXMLImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
        endJob();
        return;
    }
    // Has to be matched by the call with false near the end; nothing in between may return early.
    mDatabase->setBlockUpdates(true);
    mWriteFailed = false;
    mWrittenGroups.clear();
    mTooLarge.clear();

    QFile file(mFile);
    if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot open %1.").arg(mFile));
    } else {
        ImportTransaction transaction(mDatabase);
        QXmlStreamReader xml(&file);
        quint32 current = 0;
        while (!xml.atEnd() && !mWriteFailed) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // A header without a usable PGN gives 0, so its fields are skipped and not added to
            // the group before it.
            if (xml.name() == QLatin1String("PGNInfo"))
                current = readPGNInfo(xml);
            else if (xml.name() == QLatin1String("Field") && current != 0)
                readField(xml, current);
        }

        QStringList errors;
        // Malformed XML is reported first, since it may also be why groups are missing. A failed
        // write adds no entry here, because it has its own message below.
        if (xml.hasError())
            errors << xmlErrorText(xml);
        else if (!mTooLarge.isEmpty())
            errors << J1939Importer::pgnsTooLargeText(mFile, mTooLarge);
        else if (mWrittenGroups.isEmpty() && !mWriteFailed)
            errors << tr("%1 holds no parameter group (no \"PGNInfo\" element with a \"PGN\").").arg(mFile);
        if (errors.isEmpty()) {
            // Runs before the counts are updated, and can itself set mWriteFailed.
            removeIncompleteGroups();
            // Each group counts the SPN rows it has now.
            if (!mWriteFailed)
                mDatabase->updatePGNMappingCounts();
        }
        finishTransaction(transaction, errors, mWriteFailed,
                          tr("Writing the parameter groups of %1 into the project failed.").arg(mFile));
    }

    mDatabase->setBlockUpdates(false);
    qDebug() << "Import completeted";
    endJob();
}

quint32 BoatXMLImporter::readPGNInfo(QXmlStreamReader& xml)
{
    quint32 pgn = 0;
    QString description;
    bool headerEnds = false;
    while (!headerEnds && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("PGN")) {
            // Taken before the text is read, which moves the reader on.
            const qint64 at = xml.lineNumber();
            const QString text = xml.readElementText().trimmed();
            const std::optional<quint32> number =
                ImportNumbers::within(text, J1939Limits::PgnMax, ImportNumbers::Form::CPrefixes);
            // The number is noted and the group reads as 0, so the walk goes on and one message
            // can name several such groups.
            if (!number)
                mTooLarge << tr("line %1 (PGN %2)").arg(at).arg(text);
            pgn = number.value_or(0);
        } else if (xml.name() == QLatin1String("Description")) {
            description = xml.readElementText();
            // Stopping here leaves the fields for doImport(). A PGN placed after the description
            // is therefore not seen.
            headerEnds = true;
        } else if (xml.name() == QLatin1String("RepeatingFields")) {
            headerEnds = true;
        }
    }
    if (pgn == 0 || xml.hasError())
        return 0;
    ObjectDataBase::PGN group;
    group.name = description;
    group.direction = Transmit;
    write(mDatabase->addPGN(mLine, pgn, group));
    mWrittenGroups.insert(pgn);
    // SPN numbers are not read from the file but counted from 1 in each group.
    mParameterNumber = 1;
    return pgn;
}

quint32 BoatXMLImporter::readField(QXmlStreamReader& xml, quint32 pgn)
{
    QString name;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Name")) {
            name = xml.readElementText();
        } else if (xml.name() == QLatin1String("Signed")) {
            // Reached only when no BitLength came first; nothing is written and the number stays
            // free for the next field.
            return mParameterNumber;
        } else if (xml.name() == QLatin1String("BitLength")) {
            const quint16 bits = quint16(ImportNumbers::cNumber(xml.readElementText().trimmed()));
            // A length whose text broke off must not become an SPN.
            if (xml.hasError())
                return mParameterNumber;
            // A reserved field still gets a row and a number, but no variable name.
            const bool reserved = name.toLower() == QLatin1String("reserved");
            ObjectDataBase::SPN spn;
            spn.spnnumber = mParameterNumber;
            spn.pgnnumber = pgn;
            spn.name = name;
            spn.pos = 0;
            spn.datatype = bitLengthToDataType(bits, 0);
            spn.bitsize = bits;
            spn.slot_df = slotOf(spn.datatype);
            spn.implementation = reserved ? 0 : 2;
            spn.varname = reserved ? QString() : makeUniqueVariableName(pgn, name);
            spn.direction = Transmit;
            write(mDatabase->addSPN(mLine, pgn, Transmit, mParameterNumber, spn));
            return ++mParameterNumber;
        }
    }
    return mParameterNumber;
}

void BoatXMLImporter::removeIncompleteGroups()
{
    // Only the groups of this import: groups the line held before stay as
    // they are.
    for (const quint32 pgn : mDatabase->getPGNs(mLine, Transmit, false)) {
        if (!mWrittenGroups.contains(pgn))
            continue;
        const QList<quint32> spns = mDatabase->getSPNs(mLine, pgn, Transmit);
        // A group goes as a whole when it has no SPN, or when one of them cannot be read or has
        // data type 0.
        bool incomplete = spns.isEmpty();
        for (const quint32 spn : spns) {
            ObjectDataBase::SPN data;
            if (!mDatabase->getSPNData(mLine, pgn, Transmit, spn, data) || data.datatype == 0) {
                incomplete = true;
                break;
            }
        }
        if (incomplete)
            write(mDatabase->deletePGN(mLine, pgn, Transmit));
    }
}
