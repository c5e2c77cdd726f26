/*
 * Writes one comma-separated row per sub-object under a fixed heading line. writeObjectRows looks
 * the object up among the rows loaded for the line and hands its sub-objects to writeCsvRow, which
 * turns codes, flags and placeholders into text. Heading and row are matched by position only, so
 * a column added to one must be added at the same place in the other.
 */
#include "csvgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QStringBuilder>

QString CSVGenerator::outputFilePath() const
{
    if (mMultiLine)
        return QStringLiteral("%1/%2_%3.csv").arg(mOutputDirectory, mBaseName, QString::number(mNode));
    return QStringLiteral("%1/%2.csv").arg(mOutputDirectory, mBaseName);
}

int CSVGenerator::start()
{
    return startJob(QStringLiteral("CSV documentation"));
}

void CSVGenerator::writeHeader()
{
    out().line("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,refuseRead,"
               "refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable");
}

void CSVGenerator::writeObjectRows(quint16 index)
{
    const ProjectSnapshot::Line& rows = lineRows();
    const auto object = rows.objects.constFind(index);
    // An index that the line lacks, or a file that is not open, yields no row and no error.
    if (!isOutputOpen() || object == rows.objects.cend())
        return;
    for (const auto it : rows.subsOf(index))
        writeCsvRow(mNode, index, object->data, ProjectSnapshot::subIndexOf(it.key()), *it);
}

bool CSVGenerator::writeCsvRow(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& object, quint8 subIndex,
                               const ObjectDataBase::SUBINDEX_DATA_T& sub)
{

    QString name = Helper::substituteVariables(object.name, index, 0, 0);
    // Put together in one text of its size.
    if (object.objecttype != CANopen::Variable)
        name = name % QLatin1Char(' ') % Helper::substituteVariables(sub.name, index, subIndex, 0);
    // Filled only on sub-index 0 of an array or record; variables and the remaining sub-objects
    // leave the column empty.
    QString objectKind;
    if (subIndex == 0 && object.objecttype == CANopen::Array)
        objectKind = QStringLiteral("ARRAY");
    else if (subIndex == 0 && object.objecttype == CANopen::Record)
        objectKind = QStringLiteral("RECORD");

    Row row(out());
    row.hex(index, 4).hex(subIndex, 2) << name << COHelper::index2DataTypeString(sub.datatype)
               << sub.accesstype << valueColumn(sub.datatype, sub.defaultvalue, true)
               << (sub.implementation == 2 ? Helper::substituteVariables(sub.varname, index, subIndex, line)
                                           : QStringLiteral("NONE"))
               << sub.lowlimit << sub.uplimit << yesNo(sub.defaultineds) << yesNo(sub.limitineds)
               << yesNo(sub.refuseread) << yesNo(sub.refusewrite);
    // This number lands under "defaultInEDS", while "hasDefault" comes from the field defaultineds
    // above.
    row.number(sub.writedefaulttoeds) << implementationWord(sub.implementation);
    row.number(sub.size) << objectKind << sub.pdomapping.getCSVStringValue();
    return true;
}
