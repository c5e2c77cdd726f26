/*
 * Reads the objects of a CANopen FD device description in XML into the current line of the
 * project. doImport() walks the file once as a stream: readObject() writes an object and returns
 * its index, and readSubObject() files the data elements that follow under that index. Writes run
 * in one transaction with updates blocked, and failures gather in mWriteFailed. At the end the
 * collected errors and this flag go to finishTransaction() together.
 */
#include "xddimporter.h"

#include "cohelper.h"
#include "importtransaction.h"
#include "objectdatabase.h"
#include "xmlerrortext.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// A hexadecimal attribute; 0 when it does not read or does not fit 32 bits.
quint32 hexAttribute(const QXmlStreamAttributes& attributes, QLatin1String name, quint32 absent)
{
    // A missing attribute gives the caller's default, while one that is there but unreadable gives
    // 0; "1000" reads as 0x1000.
    if (!attributes.hasAttribute(name))
        return absent;
    bool ok = false;
    const quint32 value = attributes.value(name).toUInt(&ok, 16);
    return ok ? value : 0;
}

QString textAttribute(const QXmlStreamAttributes& attributes, QLatin1String name, const QString& absent = QString())
{
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : absent;
}

} // namespace

XDDImporter::XDDImporter() = default;

void XDDImporter::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
}

void XDDImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
        endJob();
        return;
    }
    // Set before the file is opened and taken back after the block below, which both a failed open
    // and a full read reach.
    mDatabase->setBlockUpdates(true);
    mWriteFailed = false;

    QFile file(mFile);
    if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot open %1.").arg(mFile));
    } else {
        ImportTransaction transaction(mDatabase);
        QXmlStreamReader xml(&file);
        bool sawObject = false;
        // Index of the object last read. 0 stands for none, so data elements before the first
        // object, or after one without an index, are skipped.
        quint16 current = 0;
        // atEnd() also turns true on an XML error, so the loop stops there and the error is picked
        // up below.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("productName")) {
                // Moves the reader on to the end of the element; a nested element counts as an
                // error, and then no name is written.
                const QString product = xml.readElementText();
                if (!xml.hasError())
                    write(mDatabase->setDescriptionSetting(QStringLiteral("ProductName"), product));
            } else if (xml.name() == QLatin1String("CANopenFDDataObject")) {
                sawObject = true;
                current = readObject(xml);
            } else if (xml.name() == QLatin1String("CANopenFDDataElement") && current != 0) {
                readSubObject(xml, current);
            }
        }

        QStringList errors;
        if (!sawObject) {
            qDebug() << "no cia 1311";
            errors << tr("%1 has is not in CiA 1311 XDD format.").arg(mFile);
        }
        if (xml.hasError())
            errors << xmlErrorText(xml);
        finishTransaction(transaction, errors, mWriteFailed,
                          tr("Writing the objects of %1 into the project failed.").arg(mFile));
    }

    mDatabase->setBlockUpdates(false);
    qDebug() << "Import completeted";
    endJob();
}

quint16 XDDImporter::readObject(const QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.value(QLatin1String("index")).isEmpty())
        return 0;
    const quint16 index = quint16(hexAttribute(attributes, QLatin1String("index"), 0));
    ObjectDataBase::INDEX_DATA_T object;
    object.name = textAttribute(attributes, QLatin1String("name"));
    if (attributes.hasAttribute(QLatin1String("objectType"))) {
        bool ok = false;
        // Read as decimal, unlike the other numbers here: "7" gives 7. An unreadable code gives 0,
        // a missing one Variable.
        const quint32 code = attributes.value(QLatin1String("objectType")).toUInt(&ok, 10);
        object.objecttype = CANopen::ObjectCode(ok ? int(code) : 0);
    } else {
        object.objecttype = CANopen::Variable;
    }
    object.datatype = quint16(hexAttribute(attributes, QLatin1String("dataType"), CAN::TYPE_UNSIGNED8));
    write(mDatabase->addIndex(mLine, index, object));
    return index;
}

void XDDImporter::readSubObject(const QXmlStreamReader& xml, quint16 index)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.value(QLatin1String("subIndex")).isEmpty())
        return;
    // Hexadecimal and cut to 8 bits: "0A" gives sub-index 10.
    const quint8 subIndex = quint8(hexAttribute(attributes, QLatin1String("subIndex"), 0));

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = textAttribute(attributes, QLatin1String("name"));
    sub.datatype = quint16(hexAttribute(attributes, QLatin1String("dataType"), CAN::TYPE_UNSIGNED8));
    sub.defaultvalue = textAttribute(attributes, QLatin1String("defaultValue"));
    sub.defaultineds = !sub.defaultvalue.isEmpty();
    sub.writedefaulttoeds = sub.defaultineds;

    // Only the exact text "false" makes the entry constant; without the attribute it counts as
    // modifiable.
    const bool modifiable = attributes.value(QLatin1String("modification")) != QLatin1String("false");
    if (modifiable) {
        const QString usdo = textAttribute(attributes, QLatin1String("accessUSDO"), QStringLiteral("ro"));
        const QString pdo = textAttribute(attributes, QLatin1String("accessPDO"), QStringLiteral("no"));
        if (pdo == QLatin1String("t"))
            sub.pdomapping = PDOMapping(PDOMapping::TPDO);
        else if (pdo == QLatin1String("r"))
            sub.pdomapping = PDOMapping(PDOMapping::RPDO);
        else if (pdo == QLatin1String("tr"))
            sub.pdomapping = PDOMapping(PDOMapping::Optional);
        else
            sub.pdomapping = PDOMapping(PDOMapping::NotMappable);
        // For "rw" the PDO direction refines the access: "t" gives rwr, "r" gives rww, and "tr" or
        // "no" leaves rw. An unknown access falls back to ro.
        if (usdo == QLatin1String("ro") || usdo == QLatin1String("wo"))
            sub.accesstype = usdo;
        else if (usdo == QLatin1String("rw"))
            sub.accesstype = pdo == QLatin1String("t") ? QStringLiteral("rwr")
                : pdo == QLatin1String("r")            ? QStringLiteral("rww")
                                                       : QStringLiteral("rw");
        else
            sub.accesstype = QStringLiteral("ro");
        sub.implementation = 0;
    } else {
        sub.accesstype = QStringLiteral("const");
        sub.pdomapping = PDOMapping(PDOMapping::NotMappable);
        sub.implementation = 1;
    }

    const QString low = textAttribute(attributes, QLatin1String("lowLimit"));
    const QString high = textAttribute(attributes, QLatin1String("highLimit"));
    // One limit is enough to take both from the file; the other then stays empty. Without either,
    // the defaults of the data type are used and limitineds is off.
    if (low.isEmpty() && high.isEmpty()) {
        COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
        sub.limitineds = false;
    } else {
        sub.lowlimit = low;
        sub.uplimit = high;
        sub.limitineds = true;
    }
    write(mDatabase->addSubIndex(mLine, index, subIndex, sub));
}
