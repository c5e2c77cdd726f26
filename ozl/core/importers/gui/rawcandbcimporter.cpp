#include "rawcandbcimporter.h"

#include "importtransaction.h"
#include "j1939dbcimporter.h"
#include "objectdatabase.h"

#include <QDebug>

namespace {
constexpr quint8 RawLine = 255;
constexpr quint8 Transmit = 0x55;
} // namespace

RawCanDBCImporter::RawCanDBCImporter() = default;

QString RawCanDBCImporter::makeVariableName(const QString& name)
{
    return DBCImporter::makeVariableName(name);
}

// Keeps the low 29 bits and marks an extended identifier with bit 29, where the DBC number uses
// bit 31: 0x98FEF100 gives 0x38FEF100. A number above 0x7FF does not fit 11 bits and counts as
// extended without the flag, so 0x800 gives 0x20000800; 0x123 stays.
quint32 RawCanDBCImporter::storedCanId(quint32 identifier)
{
    const quint32 id = identifier & 0x1FFFFFFFu;
    if ((identifier & 0x80000000u) || id > 0x7FF)
        return id | 0x20000000u;
    return id;
}

bool RawCanDBCImporter::addCanId(quint32 identifier)
{
    if (!mParser || !mDatabase)
        return true;
    // The parser is asked with the identifier as the file gives it, the project with the stored
    // form.
    const QList<DBCSignal> signalList = mParser->getSignals(identifier);
    const quint32 value = storedCanId(identifier);
    ObjectDataBase::CANID record;
    record.id = value;
    record.name = mParser->getMessageName(identifier);
    record.desc = mParser->getMessageComment(identifier);
    record.cycletime_ms = quint16(mParser->getCycleTime(identifier));
    record.direction = Transmit;
    if (!mDatabase->addCANID(RawLine, value, record))
        mWriteFailed = true;

    // Counts fillers and signals together and serves as position and number of each element.
    quint32 number = 0;
    quint32 position = 0;
    const auto addElement = [&](const ObjectDataBase::DataElement& element) {
        if (!mDatabase->addDataElement(RawLine, value, Transmit, number, element))
            mWriteFailed = true;
        ++number;
    };
    for (const DBCSignal& signal : signalList) {
        // Overlapping signals (multiplexed ones share bits) get no filler.
        if (signal.startBit > position) {
            // With a signal of 12 bits at 0 and the next at bit 16, this gives a filler of 4 bits
            // at 12, with "dummy4" as its variable name.
            const quint32 gap = signal.startBit - position;
            ObjectDataBase::DataElement filler;
            filler.pos = quint8(number);
            filler.name = tr("padding");
            filler.datatype = bitLengthToDataType(quint16(gap), 0);
            filler.canid = value;
            filler.direction = Transmit;
            filler.number = number;
            filler.implementation = 0;
            filler.varname = tr("dummy%1").arg(gap);
            filler.bitsize = quint16(gap);
            filler.bitpos = quint16(position);
            addElement(filler);
            position = signal.startBit;
        }
        ObjectDataBase::DataElement element;
        element.pos = quint8(number);
        element.name = signal.name;
        element.datatype = quint16(signal.dataType);
        element.canid = value;
        element.direction = Transmit;
        element.number = number;
        element.implementation = 2;
        element.varname = makeVariableName(signal.name);
        element.bitsize = signal.bitLength;
        element.bitpos = quint16(signal.startBit);
        addElement(element);
        position = qMax(position, signal.startBit + signal.bitLength);
    }

    // The number of elements is known only now, so the record is read back and written again with
    // it; fillers count too.
    ObjectDataBase::CANID stored;
    if (!mDatabase->getCANIDData(RawLine, value, Transmit, stored)) {
        mWriteFailed = true;
        return true;
    }
    stored.mappingcount = quint16(number);
    if (!mDatabase->addCANID(RawLine, value, stored))
        mWriteFailed = true;
    return true;
}

void RawCanDBCImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mWriteFailed = false;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
    } else {
        auto* parser = new BASEDBCImporter;
        mParser = parser;
        parser->setCurrentLine(RawLine);
        parser->setDatabase(mDatabase);
        parser->setFile(mFile);
        if (parser->start()) {
            parser->wait();
            if (!parser->succeeded()) {
                failJob(parser->errorString());
            } else {
                // Opened after the parser has succeeded, so a file it refuses leads to no
                // transaction.
                ImportTransaction transaction(mDatabase);
                const QList<quint32> ids = parser->getCanIds();
                for (const quint32 id : ids) {
                    if (mWriteFailed)
                        break;
                    addCanId(id);
                }
                if (const QString error = DbcGrammar::finish(transaction, mWriteFailed, mFile); !error.isEmpty())
                    failJob(error);
            }
        }
        delete parser;
        mParser = nullptr;
    }
    qDebug() << "Import completeted";
    endJob();
}
