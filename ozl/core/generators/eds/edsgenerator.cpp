/*
 * Writes the EDS description of a CANopen line, for one named EDS or the unnamed one. doJob()
 * selects the database's description line, opens the output, loads mRows and then prints the fixed
 * sections, the object lists and one section per object. writtenObjects() feeds both the lists and
 * the object loop, which keeps the two in step. writeText(), writeNumber() and writeCommentLines()
 * keep a line break inside their values from starting a new key or section.
 */
#include "edsgenerator.h"

#include "cohelper.h"
#include "ctext.h"
#include "helper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// Metadata key naming the one EDS an object or sub-object belongs to; entries without it go into
// every EDS.
const QString kEdsDefine = QStringLiteral("eds_define");
constexpr int kCommentWidth = 250;

// A number as an EDS value may hold it (decimal, "0x" hexadecimal or
// leading-0 octal, an optional minus sign), a C suffix (u, U, l, L) left
// out; empty when the text is no number, so that the key can be omitted:
// readers refuse an empty or malformed number.
QString edsNumber(const QString& text)
{
    // Parsing only checks the text, which is returned in its own notation: " 0x10UL " gives 0x10,
    // 12abc gives an empty string.
    QString value = text.trimmed();
    while (!value.isEmpty() && QStringLiteral("uUlL").contains(value.back()))
        value.chop(1);
    bool ok = false;
    // The sign is taken off before the unsigned parse, so a negative number is checked by its
    // digits alone and a lone minus sign fails.
    if (value.startsWith(QLatin1Char('-')))
        value.mid(1).toULongLong(&ok, 0);
    else
        value.toULongLong(&ok, 0);
    return ok ? value : QString();
}

bool isLineBreak(QChar c)
{
    // What readers split lines at: CR, LF and the other breaks of Unicode.
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x1C: case 0x1D: case 0x1E: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

EDSGenerator::EDSGenerator(const QString& edsName, bool canFd, bool classical)
    : mEdsName(edsName)
    , mCanFd(canFd)
    , mClassical(classical)
{
}

EDSGenerator::~EDSGenerator() = default;

// With base name dev, node 2 of several lines, EDS name io and the classical flag this gives
// dev_2_io_classical.eds; parts that do not apply are dropped.
QString EDSGenerator::outputFilePath() const
{
    // The classical file of a named EDS keeps its own name as well, so that
    // it does not replace the CAN FD file of the same name.
    QString name = mBaseName;
    if (mMultiLine)
        name += QLatin1Char('_') + QString::number(mNode);
    if (!mEdsName.isEmpty())
        name += QLatin1Char('_') + mEdsName;
    if (mClassical)
        name += QStringLiteral("_classical");
    return QStringLiteral("%1/%2.eds").arg(mOutputDirectory, name);
}

int EDSGenerator::start()
{
    return startJob(QStringLiteral("EDS file"));
}

QString EDSGenerator::oneLine(const QString& text)
{
    // Text without a break is handed back unchanged, which spares the detached copy that the
    // writable loop below makes.
    if (std::none_of(text.cbegin(), text.cend(), isLineBreak))
        return text;
    QString line = text;
    for (QChar& c : line) {
        if (isLineBreak(c))
            c = QLatin1Char(' ');
    }
    return line;
}

QString EDSGenerator::commentLines(const QString& description)
{
    CodeWriter text;
    writeCommentLines(text, description);
    return text.text();
}

void EDSGenerator::writeCommentLines(CodeWriter& writer, const QString& description)
{
    // Needed because split() of an empty string still yields one empty part, which would print a
    // bare ";;" line.
    if (description.isEmpty())
        return;
    for (QString part : description.split(QLatin1Char('\n'))) {
        // Done before oneLine(), which would turn the CR of a CR LF pair into a trailing blank.
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        part = oneLine(part);
        if (part.isEmpty()) {
            writer.line(";;");
            continue;
        }
        // A part of 600 characters becomes three lines of 250, 250 and 100.
        for (int pos = 0; pos < part.size(); pos += kCommentWidth)
            writer << ";;" << QStringView(part).mid(pos, kCommentWidth) << '\n';
    }
}

quint16 EDSGenerator::edsDataType(const ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    const auto it = sub.metadata.constFind(QStringLiteral("eds_datatype"));
    if (it != sub.metadata.constEnd()) {
        bool ok = false;
        const quint64 value = CText::toUnsigned(it.value(), &ok);
        // The override wins over the stored type; only its low 16 bits are kept, and text that is
        // no number gives 0.
        return ok ? quint16(value & 0xFFFF) : 0;
    }
    // The bit-field types as the smallest unsigned type that holds them,
    // the project's own string types as VISIBLE_STRING.
    if (sub.datatype >= 100) {
        const int bits = COHelper::getDataLengthBits(sub.datatype);
        if (bits == 0)
            return 9;
        // A 12-bit type becomes 6, an 8-bit one 5 and anything above 16 bits 7.
        return bits <= 8 ? quint16(5) : bits <= 16 ? quint16(6) : quint16(7);
    }
    return sub.datatype;
}

QString EDSGenerator::description(const QString& item) const
{
    return mDatabase->getDescriptionSetting(item);
}

QList<quint16> EDSGenerator::filterIndices(quint8 line, const QList<quint16>& indices, const QString& name) const
{
    QList<quint16> kept;
    for (quint16 index : indices) {
        ObjectDataBase::INDEX_DATA_T object;
        if (!mDatabase->getIndexData(line, index, object))
            continue;
        const auto it = object.metadata.constFind(kEdsDefine);
        if (it == object.metadata.constEnd() || it.value() == name)
            kept << index;
    }
    return kept;
}

// Reads mRows, so it works only between the loading in doJob() and the reset at its end. Each
// sub-index it returns has a record, which writeObject() relies on when it dereferences the
// pointer.
QList<quint8> EDSGenerator::filterSubIndices(quint16 index, const QList<quint8>& subIndices, const QString& name) const
{
    QList<quint8> kept;
    const ProjectSnapshot::Line& rows = mRows.line(mNode);
    for (quint8 sub : subIndices) {
        const ObjectDataBase::SUBINDEX_DATA_T* data = rows.sub(index, sub);
        if (!data)
            continue;
        const auto it = data->metadata.constFind(kEdsDefine);
        if (it == data->metadata.constEnd() || it.value() == name)
            kept << sub;
    }
    return kept;
}

QList<quint16> EDSGenerator::withoutFdObjects(const QList<quint16>& indices) const
{
    if (mCanFd)
        return indices;
    QList<quint16> kept;
    for (quint16 index : indices) {
        if (index != 0x1030 && index != 0x1032)
            kept << index;
    }
    return kept;
}

void EDSGenerator::doJob()
{
    if (!beginJob()) {
        endJob();
        return;
    }
    // Must precede the sections: description() passes only the item name and depends on the line
    // chosen here.
    mDatabase->setDescriptionLine(mNode);
    if (!openOutput()) {
        endJob();
        return;
    }
    if (!mDatabase->getLineRows(mNode, ProjectSnapshot::Objects, mRows))
        mRows = ProjectSnapshot();
    writeFirstLine();
    writeFileInfo();
    writeComments();
    writeDeviceInfo();
    writeDummyUsage();
    writeObjectLists();
    emit progress(25);

    for (quint16 index : writtenObjects()) {
        // An abort ends only this loop: the additional sections are still written and the job is
        // closed as usual.
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        writeObject(index);
        yieldNowAndThen();
    }

    emit progress(98);
    // Copied as it stands, line breaks included, so the text has to bring its own section
    // headings.
    const QString additional = description(QStringLiteral("AdditionalSections"));
    if (!additional.isEmpty())
        out().line(additional);
    mRows = ProjectSnapshot();
    endJob();
}

void EDSGenerator::writeFirstLine()
{
    out().print("; EDS file for $base$ - generated by $application$ $version$\n",
                { { "base", mBaseName }, { "application", QCoreApplication::applicationName() }, { "version", mAppVersion } });
}

void EDSGenerator::writeFileInfo()
{
    // The C locale keeps the user's language out of the file: 15:07 is written as 03:07PM
    // everywhere. One timestamp serves both values, so date and time cannot fall on different
    // sides of midnight.
    const QLocale c = QLocale::c();
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = c.toString(now.time(), QStringLiteral("hh:mmAP"));
    const QString date = c.toString(now.date(), QStringLiteral("MM-dd-yyyy"));

    CodeWriter& s = out();
    s.line("[FileInfo]");
    writeText(QStringLiteral("FileName"), QFileInfo(outputFilePath()).fileName());
    writeNumber(QStringLiteral("FileVersion"), description(QStringLiteral("FileVersion")));
    writeNumber(QStringLiteral("FileRevision"), description(QStringLiteral("FileRevision")));
    s.print("EDSVersion=4.0\n"
            "Description=EDS\n"
            "CreationTime=$time$\n"
            "CreationDate=$date$\n"
            "ModificationTime=$time$\n"
            "ModificationDate=$date$\n",
            { { "time", time }, { "date", date } });
    writeDescriptionText(QStringLiteral("CreatedBy"));
    writeDescriptionText(QStringLiteral("ModifiedBy"));
    s.line();
}

void EDSGenerator::writeComments()
{
    CodeWriter& s = out();
    s.line("[Comments]");
    // Trimmed first, so that blank lines around the comment are not counted.
    const QString comment = description(QStringLiteral("Comment")).trimmed();
    if (comment.isEmpty()) {
        s.print("Lines=1\n"
                "Line1=generated by $application$ by $organization$\n",
                { { "application", QCoreApplication::applicationName() },
                  { "organization", QCoreApplication::organizationName() } });
    } else {
        // The count and the numbered keys come from the same split: "a", CR LF, "b" gives Lines=2
        // with Line1=a and Line2=b.
        const QStringList lines = comment.split(QLatin1Char('\n'));
        writeText(QStringLiteral("Lines"), QString::number(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            s.print("Line$number$=$text$\n", { { "number", QString::number(i + 1) }, { "text", oneLine(line) } });
        }
    }
    s.line();
}

void EDSGenerator::writeDeviceInfo()
{
    bool groupMessaging = false;
    for (quint16 index : mDatabase->getIndices(mNode, 0x1600, 0x1BFF)) {
        // In a PDO mapping object sub-index 0 normally holds the number of mapped entries; CANopen
        // reserves 254 and 255 there for multiplexed PDOs. One such object is enough to set the
        // flag.
        if (CText::toUnsigned(mDatabase->getSubIndexValue(mNode, index, 0)) >= 254) {
            groupMessaging = true;
            break;
        }
    }

    CodeWriter& s = out();
    s.line("[DeviceInfo]");
    writeDescriptionText(QStringLiteral("VendorName"));
    writeNumber(QStringLiteral("VendorNumber"), mDatabase->getSubIndexValue(mNode, 0x1018, 1));
    writeDescriptionText(QStringLiteral("ProductName"));
    writeNumber(QStringLiteral("ProductNumber"), mDatabase->getSubIndexValue(mNode, 0x1018, 2));
    writeNumber(QStringLiteral("RevisionNumber"), mDatabase->getSubIndexValue(mNode, 0x1018, 3));
    writeDescriptionText(QStringLiteral("OrderCode"));
    // Flags that are not set are 0.
    for (const char* rate : { "10", "20", "50", "125", "250", "500", "800", "1000" }) {
        const QString key = QStringLiteral("BaudRate_") + QLatin1String(rate);
        writeNumber(key, description(key), QStringLiteral("0"));
    }
    s.print("NrOfRXPDO=$receive$\n"
            "NrOfTXPDO=$transmit$\n",
            { { "receive", QString::number(mDatabase->getIndices(mNode, 0x1400, 0x15FF).size()) },
              { "transmit", QString::number(mDatabase->getIndices(mNode, 0x1800, 0x19FF).size()) } });
    // The boot-up features the project holds; a slave without master
    // features when it holds none.
    writeNumber(QStringLiteral("SimpleBootUpSlave"), description(QStringLiteral("SimpleBootUpSlave")), QStringLiteral("1"));
    writeNumber(QStringLiteral("SimpleBootUpMaster"), description(QStringLiteral("SimpleBootUpMaster")), QStringLiteral("0"));
    writeNumber(QStringLiteral("LSS_Supported"), description(QStringLiteral("LSS_Supported")), QStringLiteral("0"));
    writeNumber(QStringLiteral("Granularity"), description(QStringLiteral("Granularity")), QStringLiteral("0"));
    s.print("DynamicChannelsSupported=0\n"
            "GroupMessaging=$groupMessaging$\n"
            "\n",
            { { "groupMessaging", groupMessaging ? QStringLiteral("1") : QStringLiteral("0") } });
}

void EDSGenerator::writeDummyUsage()
{
    CodeWriter& s = out();
    s.line("[DummyUsage]");
    for (int n = 1; n <= 7; ++n) {
        // The keys run from Dummy0001 to Dummy0007; one without a valid setting is written as 0.
        const QString key = QStringLiteral("Dummy000%1").arg(n);
        writeNumber(key, description(key), QStringLiteral("0"));
    }
    s.line();
}

void EDSGenerator::writeText(const QString& key, const QString& value)
{
    out() << key << '=' << oneLine(value) << '\n';
}

void EDSGenerator::writeDescriptionText(const QString& key)
{
    writeText(key, description(key));
}

// A value that is no number is replaced by the fallback; when that is empty too, the whole line is
// left out.
void EDSGenerator::writeNumber(const QString& key, const QString& value, const QString& fallback)
{
    QString number = edsNumber(value);
    if (number.isEmpty())
        number = fallback;
    if (!number.isEmpty())
        out().print("$key$=$value$\n", { { "key", key }, { "value", number } });
}

// Entries count from 1 and the total comes first: 0x1000 and 0x1001 give SupportedObjects=2,
// 1=0x1000, 2=0x1001. An empty list still gets its section with a count of 0.
void EDSGenerator::writeList(const QString& section, const QList<quint16>& indices)
{
    CodeWriter& s = out();
    s.print("[$section$]\n"
            "SupportedObjects=$count$\n",
            { { "section", section }, { "count", QString::number(indices.size()) } });
    for (int i = 0; i < indices.size(); ++i) {
        s << (i + 1) << "=0x";
        s.hex(indices.at(i), 4) << '\n';
    }
    s.line();
}

// Both the lists and the object sections call this, so a further filter belongs here; put in one
// caller only, it would list objects without a section or the reverse.
QList<quint16> EDSGenerator::writtenObjects() const
{
    return withoutFdObjects(filterIndices(mNode, mDatabase->getIndices(mNode, 0x1000, 0xFFFF), mEdsName));
}

void EDSGenerator::writeObjectLists()
{
    // Every object the file describes is listed once, and only those.
    QList<quint16> mandatory;
    QList<quint16> manufacturer;
    QList<quint16> optional;
    // 0x1018 goes to the mandatory list, 0x2100 to the manufacturer list, and 0x1008 or 0x6000 to
    // the optional one, which takes whatever the first two tests leave.
    for (const quint16 index : writtenObjects()) {
        if (index == 0x1000 || index == 0x1001 || index == 0x1018)
            mandatory << index;
        else if (index >= 0x2000 && index <= 0x5FFF)
            manufacturer << index;
        else
            optional << index;
    }
    writeList(QStringLiteral("MandatoryObjects"), mandatory);
    writeList(QStringLiteral("ManufacturerObjects"), manufacturer);
    writeList(QStringLiteral("OptionalObjects"), optional);
}

void EDSGenerator::writeObject(quint16 index)
{
    CodeWriter& s = out();
    const ProjectSnapshot::Line& rows = mRows.line(mNode);
    const auto found = rows.objects.constFind(index);
    // Used for an object that the database lists but mRows does not hold, so that its section is
    // still written.
    static const ObjectDataBase::INDEX_DATA_T none;
    const ObjectDataBase::INDEX_DATA_T& object = found == rows.objects.cend() ? none : found->data;
    // Streamed: the writer is not indented, so this is what a template
    // would write.
    s << '[';
    s.hex(index, 4) << "]\nParameterName=" << oneLine(Helper::substituteVariables(object.name, index, 0, 0)) << '\n';

    // Without CAN FD an array at 0x1000 is described as a plain variable built from its sub-index
    // 1. The early return skips the sub-object sections and the object's own description.
    if (!mCanFd && index == 0x1000 && object.objecttype == CANopen::Array) {
        writeDeviceTypeAsVar();
        s.line();
        return;
    }

    s << "ObjectType=" << uint(object.objecttype) << '\n';
    if (object.objecttype == CANopen::Array || object.objecttype == CANopen::Record) {
        const QList<quint8> all = rows.subIndices(index, 0);
        // SubNumber counts the sub-objects of this EDS only, while the default of sub-index 0
        // further down uses the unfiltered list: with 0, 1, 2 and 5 present and 2 filtered out,
        // they are 3 and 5.
        const QList<quint8> kept = filterSubIndices(index, all, mEdsName);
        s << "SubNumber=" << kept.size() << '\n';
        // Has to come before the first sub-object, whose heading starts a new section.
        writeCommentLines(s, object.description);
        for (quint8 sub : kept) {
            const ObjectDataBase::SUBINDEX_DATA_T& data = *rows.sub(index, sub);
            s << "\n[";
            s.hex(index, 4) << "sub";
            s.hex(sub) << "]\nParameterName=" << oneLine(Helper::substituteVariables(data.name, index, sub, 0))
                       << "\nObjectType=7\n";
            if (index >= 0x2000 && sub == 0) {
                const QString count = QString::number(all.isEmpty() ? 0 : all.last());
                writeSubObjectKeys(data, &count);
            } else {
                writeSubObjectKeys(data);
            }
        }
    } else if (object.objecttype == CANopen::Variable || object.objecttype == CANopen::Domain) {
        const ObjectDataBase::SUBINDEX_DATA_T* data = rows.sub(index, 0);
        writeSubObjectKeys(data ? *data : ObjectDataBase::SUBINDEX_DATA_T());
        writeCommentLines(s, object.description);
    }
    s.line();
}

void EDSGenerator::writeDeviceTypeAsVar()
{
    out().line("ObjectType=7");
    ObjectDataBase::SUBINDEX_DATA_T data;
    if (mDatabase->getSubIndexData(mNode, 0x1000, 1, data))
        writeSubObjectKeys(data);
}

void EDSGenerator::writeSubObjectKeys(const ObjectDataBase::SUBINDEX_DATA_T& sub, const QString* defaultValue)
{
    CodeWriter& s = out();
    s << "DataType=" << uint(edsDataType(sub)) << "\nAccessType=" << oneLine(sub.accesstype)
      << (sub.pdomapping.toBinary() ? "\nPDOMapping=1\n" : "\nPDOMapping=0\n");

    // 2 asks for the default in any case, 1 only when defaultineds is set, any other value not at
    // all.
    const bool writeDefault = sub.writedefaulttoeds == 2 || (sub.writedefaulttoeds == 1 && sub.defaultineds);
    const QString& given = defaultValue ? *defaultValue : sub.defaultvalue;
    if (writeDefault && !given.isEmpty()) {
        s << "DefaultValue=";
        // The prefix test must come before the octet string test, or the prefix would be encoded
        // too. |x0A0B gives 0A0B, while an octet string stored as the text AB gives 4142.
        if (given.startsWith(QLatin1String("|x")))
            s << oneLine(given.mid(2));
        else if (sub.datatype == CAN::TYPE_OCTET_STRING)
            s << QString::fromLatin1(given.toUtf8().toHex());  // an octet string given as text: its bytes
        else
            s << oneLine(given);
        s << '\n';
    }
    if (sub.limitineds) {
        if (!sub.lowlimit.trimmed().isEmpty())
            writeText(QStringLiteral("LowLimit"), sub.lowlimit.trimmed());
        if (!sub.uplimit.trimmed().isEmpty())
            writeText(QStringLiteral("HighLimit"), sub.uplimit.trimmed());
    }
    // Both refusals add up to 3; with neither the key is left out.
    const int flags = (sub.refuseread ? 2 : 0) + (sub.refusewrite ? 1 : 0);
    if (flags != 0)
        writeText(QStringLiteral("ObjFlags"), QString::number(flags));
    writeCommentLines(s, sub.description);
}
