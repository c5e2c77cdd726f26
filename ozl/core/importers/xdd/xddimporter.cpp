/*
 * Imports an XML device description in one forward pass of a stream reader and writes what it
 * finds straight into the project database. Start tags drive the work: an object element yields an
 * index, which is carried along so that the data elements after it are stored under that object,
 * and other tags are tried as device data. Refused entries only reach the log, while a failed
 * database write sets a flag that stays set until the end. Bit rates are collected on the way and
 * written once the pass is over. The parse errors and the write flag then decide together how the
 * surrounding transaction is finished.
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

// A hexadecimal attribute that must fit `maximum`; false when it does not
// read or does not fit.
bool hexAttribute(const QXmlStreamAttributes& attributes, QLatin1String name, quint32 absent, quint32 maximum,
                  quint32& value)
{
    // A missing attribute is a success with the `absent` value, but one that is present and empty
    // fails below, because an empty text does not convert.
    if (!attributes.hasAttribute(name)) {
        value = absent;
        return true;
    }
    bool ok = false;
    // Reading 64 bits before comparing keeps a large number from being cut down into range:
    // "10000" is 65536 and is refused for a maximum of 0xFFFF. On failure `value` is left
    // untouched.
    const qulonglong number = attributes.value(name).toULongLong(&ok, 16);
    if (!ok || number > maximum)
        return false;
    value = quint32(number);
    return true;
}

// `absent` stands in only for a missing attribute; one that is present but empty gives an empty
// text.
QString textAttribute(const QXmlStreamAttributes& attributes, QLatin1String name, const QString& absent = QString())
{
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : absent;
}

// The match is exact and case-sensitive; "no" and unknown texts both end as not mappable.
PDOMapping mappingOf(const QString& accessPdo)
{
    if (accessPdo == QLatin1String("t"))
        return PDOMapping(PDOMapping::TPDO);
    if (accessPdo == QLatin1String("r"))
        return PDOMapping(PDOMapping::RPDO);
    if (accessPdo == QLatin1String("tr"))
        return PDOMapping(PDOMapping::Optional);
    return PDOMapping(PDOMapping::NotMappable);
}

// Settings hold flags as "1" or "0". Only "true" and "1" count as set, so an empty text or "TRUE"
// gives "0".
QString flag(QStringView value)
{
    return value == QLatin1String("true") || value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

// The bit rates of the device description, in kbit/s.
constexpr int kBaudRates[] = {10, 20, 50, 125, 250, 500, 800, 1000};

} // namespace

XDDImporter::XDDImporter() = default;

// The flag is only ever raised here, so a later successful write cannot hide an earlier failure.
// doImport() lowers it before a new run.
void XDDImporter::write(bool ok)
{
    if (!ok)
        mWriteFailed = true;
}

void XDDImporter::setDescription(const QString& item, const QString& value)
{
    write(mDatabase->setDescriptionSetting(item, value));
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
    // Updates stay blocked for the whole import. Both the open failure and the normal path run on
    // to the matching call at the end, so do not add a return in between.
    mDatabase->setBlockUpdates(true);
    mWriteFailed = false;
    mBaudRates.clear();
    mBaudRatesGiven = false;

    QFile file(mFile);
    if (mFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failJob(tr("Cannot open %1.").arg(mFile));
    } else {
        // Declared inside this block so that the transaction object is gone before updates are
        // unblocked below.
        ImportTransaction transaction(mDatabase);
        QXmlStreamReader xml(&file);
        bool sawObject = false;
        // 0 means that no object is open for sub-objects. readObject() also returns 0 for a
        // refused object, which keeps its sub-objects from landing under the object before it.
        quint16 current = 0;
        while (!xml.atEnd()) {
            // On malformed XML readNext() gives an invalid token and atEnd() turns true, so the
            // loop ends by itself and the error is picked up after it.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("productName") || xml.name() == QLatin1String("vendorName")
                || xml.name() == QLatin1String("orderNumber")) {
                // The item has to be chosen first, because readElementText() moves the reader on
                // to the end tag. It also raises an error when it meets a child element, hence the
                // check before the text is stored.
                const QString item = xml.name() == QLatin1String("productName") ? QStringLiteral("ProductName")
                    : xml.name() == QLatin1String("vendorName")                  ? QStringLiteral("VendorName")
                                                                                 : QStringLiteral("OrderCode");
                const QString text = xml.readElementText();
                if (!xml.hasError())
                    setDescription(item, text);
            } else if (xml.name() == QLatin1String("CANopenFDDataObject")) {
                sawObject = true;
                current = readObject(xml);
            } else if (xml.name() == QLatin1String("CANopenFDDataElement")) {
                if (current != 0)
                    readSubObject(xml, current);
            } else {
                readDeviceData(xml);
            }
        }
        // Written as a full set after the pass: with 250 and 500 collected, BaudRate_250 and
        // BaudRate_500 become "1" and the other six "0". Without a baudRate element none of these
        // settings is touched.
        if (mBaudRatesGiven) {
            for (const int rate : kBaudRates)
                setDescription(QStringLiteral("BaudRate_%1").arg(rate),
                               mBaudRates.contains(rate) ? QStringLiteral("1") : QStringLiteral("0"));
        }

        QStringList errors;
        if (!sawObject) {
            qDebug() << "no cia 1311";
            errors << tr("%1 has is not in CiA 1311 XDD format.").arg(mFile);
        }
        // A syntax error may show up after many objects have been written, so it has to reach the
        // transaction. It can come on top of the error above when the file breaks off before its
        // first object.
        if (xml.hasError())
            errors << xmlErrorText(xml);
        finishTransaction(transaction, errors, mWriteFailed,
                          tr("Writing the objects of %1 into the project failed.").arg(mFile));
    }

    mDatabase->setBlockUpdates(false);
    qDebug() << "Import completeted";
    endJob();
}

// Called for start tags that doImport() does not handle itself, so names without a branch here are
// normal and pass through. It looks at attributes only and does not move the reader.
void XDDImporter::readDeviceData(const QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    // An attribute that is missing writes nothing, so the setting keeps the value it had.
    const auto copy = [&](QLatin1String attribute, const QString& item, bool isFlag) {
        if (attributes.hasAttribute(attribute)) {
            const QStringView value = attributes.value(attribute);
            setDescription(item, isFlag ? flag(value) : value.toString());
        }
    };
    if (xml.name() == QLatin1String("ProfileBody")) {
        copy(QLatin1String("fileCreator"), QStringLiteral("CreatedBy"), false);
        copy(QLatin1String("fileModifiedBy"), QStringLiteral("ModifiedBy"), false);
        copy(QLatin1String("fileVersion"), QStringLiteral("FileVersion"), false);
    } else if (xml.name() == QLatin1String("baudRate")) {
        // Set by the enclosing element, not by the rates: a baudRate element without any supported
        // rate turns all eight settings to "0".
        mBaudRatesGiven = true;
    } else if (xml.name() == QLatin1String("supportedBaudRate")) {
        // "250 Kbps"
        const QString value = attributes.value(QLatin1String("value")).toString();
        bool ok = false;
        // The part before the first blank is the number, so "250 Kbps" gives 250. A text that does
        // not start with a whole number goes to the log instead.
        const int rate = value.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok)
            mBaudRates.insert(rate);
        else
            logNote(tr("Bit rate \"%1\" is not one the device description holds; it is not imported.").arg(value));
    } else if (xml.name() == QLatin1String("CANopenGeneralFeatures")) {
        copy(QLatin1String("granularity"), QStringLiteral("Granularity"), false);
        copy(QLatin1String("layerSettingServiceSlave"), QStringLiteral("LSS_Supported"), true);
        copy(QLatin1String("bootUpSlave"), QStringLiteral("SimpleBootUpSlave"), true);
    } else if (xml.name() == QLatin1String("CANopenMasterFeatures")) {
        copy(QLatin1String("bootUpMaster"), QStringLiteral("SimpleBootUpMaster"), true);
    } else if (xml.name() == QLatin1String("dummy")) {
        // "Dummy0001=0"
        const QString entry = attributes.value(QLatin1String("entry")).toString();
        const QString key = entry.section(QLatin1Char('='), 0, 0).trimmed();
        // Accepts Dummy0001 to Dummy0007 only. The length test comes first because at(8) needs
        // nine characters. For "Dummy0001=0" the key is "Dummy0001" and the value "0"; without an
        // equals sign the value is empty.
        if (key.size() == 9 && key.startsWith(QLatin1String("Dummy000")) && key.at(8) >= QLatin1Char('1')
            && key.at(8) <= QLatin1Char('7'))
            setDescription(key, entry.section(QLatin1Char('='), 1).trimmed());
    }
}

quint16 XDDImporter::readObject(const QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QString indexText = attributes.value(QLatin1String("index")).toString();
    // A missing or empty index is passed over without a log entry, unlike the refusals below.
    if (indexText.isEmpty())
        return 0;
    const QString name = textAttribute(attributes, QLatin1String("name"));
    quint32 index = 0;
    quint32 dataType = 0;
    // Index 0 is refused because 0 is also this method's return value for "not imported".
    if (!hexAttribute(attributes, QLatin1String("index"), 0, 0xFFFF, index) || index == 0) {
        logNote(tr("Object \"%1\": the index %2 is no object index (hexadecimal, 0001 to FFFF); the object and its "
                   "sub-objects are not imported.")
                    .arg(name, indexText));
        return 0;
    }
    if (!hexAttribute(attributes, QLatin1String("dataType"), CAN::TYPE_UNSIGNED8, 0xFFFF, dataType)) {
        logNote(tr("Object 0x%1 \"%2\": the data type %3 is no hexadecimal number of 16 bits; the object and its "
                   "sub-objects are not imported.")
                    .arg(index, 4, 16, QLatin1Char('0'))
                    .arg(name, attributes.value(QLatin1String("dataType")).toString()));
        return 0;
    }
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    if (attributes.hasAttribute(QLatin1String("objectType"))) {
        bool ok = false;
        // Decimal, in contrast to the hexadecimal index and data type: "10" is ten here, not
        // sixteen.
        const uint code = attributes.value(QLatin1String("objectType")).toUInt(&ok, 10);
        if (!ok || code > 0xFF) {
            logNote(tr("Object 0x%1 \"%2\": the object type %3 is no object code; the object and its sub-objects are "
                       "not imported.")
                        .arg(index, 4, 16, QLatin1Char('0'))
                        .arg(name, attributes.value(QLatin1String("objectType")).toString()));
            return 0;
        }
        object.objecttype = CANopen::ObjectCode(code);
    } else {
        object.objecttype = CANopen::Variable;
    }
    object.datatype = quint16(dataType);
    // The index is returned even if this write fails, so the pass goes on; write() has recorded
    // the failure for the end.
    write(mDatabase->addIndex(mLine, quint16(index), object));
    return quint16(index);
}

void XDDImporter::readSubObject(const QXmlStreamReader& xml, quint16 index)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QString subText = attributes.value(QLatin1String("subIndex")).toString();
    if (subText.isEmpty())
        return;
    const QString name = textAttribute(attributes, QLatin1String("name"));
    quint32 subIndex = 0;
    quint32 dataType = 0;
    // Sub-index 0 is valid here, unlike index 0 for an object. The cap of 0xFF is what lets the
    // later casts to quint8 keep the full value.
    if (!hexAttribute(attributes, QLatin1String("subIndex"), 0, 0xFF, subIndex)) {
        logNote(tr("Object 0x%1, sub-object \"%2\": the sub-index %3 is no hexadecimal number of 8 bits; it is not "
                   "imported.")
                    .arg(index, 4, 16, QLatin1Char('0'))
                    .arg(name, subText));
        return;
    }
    if (!hexAttribute(attributes, QLatin1String("dataType"), CAN::TYPE_UNSIGNED8, 0xFFFF, dataType)) {
        logNote(tr("Object 0x%1, sub-index 0x%2 \"%3\": the data type %4 is no hexadecimal number of 16 bits; it is not "
                   "imported.")
                    .arg(index, 4, 16, QLatin1Char('0'))
                    .arg(subIndex, 2, 16, QLatin1Char('0'))
                    .arg(name, attributes.value(QLatin1String("dataType")).toString()));
        return;
    }

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = quint16(dataType);
    sub.defaultvalue = textAttribute(attributes, QLatin1String("defaultValue"));
    // An empty default value counts as no default, and both flags follow that.
    sub.defaultineds = !sub.defaultvalue.isEmpty();
    sub.writedefaulttoeds = sub.defaultineds;

    // The mapping holds for constants as well (the dummy objects of the
    // mapping are constants that can be mapped).
    const QString pdo = textAttribute(attributes, QLatin1String("accessPDO"), QStringLiteral("no"));
    sub.pdomapping = mappingOf(pdo);
    // Only the literal "false" makes a constant; a missing attribute compares as an empty text and
    // leaves the entry modifiable.
    const bool modifiable = attributes.value(QLatin1String("modification")) != QLatin1String("false");
    if (modifiable) {
        const QString usdo = textAttribute(attributes, QLatin1String("accessUSDO"), QStringLiteral("ro"));
        // For "rw" the PDO direction refines the access: "t" gives "rwr", "r" gives "rww", and
        // "tr" or "no" stay "rw". A missing or unknown access falls back to "ro".
        if (usdo == QLatin1String("ro") || usdo == QLatin1String("wo"))
            sub.accesstype = usdo;
        else if (usdo == QLatin1String("rw"))
            sub.accesstype = pdo == QLatin1String("t") ? QStringLiteral("rwr")
                : pdo == QLatin1String("r")            ? QStringLiteral("rww")
                                                       : QStringLiteral("rw");
        else
            sub.accesstype = QStringLiteral("ro");
        sub.implementation = 0;
        // Strings and DOMAINs cannot be managed variables.
        servedImplementation(sub.datatype, sub.accesstype, index, quint8(subIndex), sub.implementation, sub.varname);
        // Has to follow servedImplementation(), which can replace the 0 set above. The size is
        // then taken from the default text.
        if (sub.implementation == 2 && sub.datatype != CAN::TYPE_DOMAIN)
            sub.size = stringValueLength(sub.defaultvalue);
    } else {
        // accessUSDO is not consulted for constants, while the PDO mapping set above is kept.
        sub.accesstype = QStringLiteral("const");
        sub.implementation = 1;
    }

    const QString low = textAttribute(attributes, QLatin1String("lowLimit"));
    const QString high = textAttribute(attributes, QLatin1String("highLimit"));
    // Type defaults apply only when both limits are missing or empty. With lowLimit "0" alone, the
    // lower limit is "0", the upper one stays empty and the pair is marked as given by the file.
    if (low.isEmpty() && high.isEmpty()) {
        COHelper::getDefaultLimits(sub.datatype, sub.lowlimit, sub.uplimit);
        sub.limitineds = false;
    } else {
        sub.lowlimit = low;
        sub.uplimit = high;
        sub.limitineds = true;
    }
    write(mDatabase->addSubIndex(mLine, index, quint8(subIndex), sub));
}
