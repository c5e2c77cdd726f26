/*
 * Turns the objects of one line into rows of an importable ICSV list. start() launches the job,
 * whose loop in ObjectListGenerator calls writeHeader() once and then writeObjectRows() for each
 * object, which reads the shared line records and hands them to writeObjectRow() and
 * writeSubObjectRow(). The header and both row writers must agree on the number and order of
 * columns, and mWriteDescription switches the same column in all three, so it has to be settled
 * before the job starts.
 */
#include "icsvgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

QString ICSVGenerator::outputFilePath() const
{
    if (mMultiLine)
        return QStringLiteral("%1/%2_%3.icsv").arg(mOutputDirectory, mBaseName, QString::number(mNode));
    return QStringLiteral("%1/%2.icsv").arg(mOutputDirectory, mBaseName);
}

int ICSVGenerator::start()
{
    return startJob(QStringLiteral("ICSV documentation"));
}

void ICSVGenerator::setWriteDescription(bool write)
{
    mWriteDescription = write;
}

QString ICSVGenerator::descriptionField(const QString& text)
{
    // ASCII text without line breaks, other blanks than single spaces
    // between words, or blanks at its ends is its own field.
    bool plain = true;
    // Starting as if a blank had just been read makes a leading blank fail like a double one.
    // After the loop a true value means that the text is empty or ends in a blank, so "a " and ""
    // both take the slower path.
    bool space = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= 0x09 && u <= 0x0D) || (u == ' ' && space)) {
            plain = false;
            break;
        }
        space = u == ' ';
    }
    if (plain && !space)
        return text;
    QString result = text;
    // Line breaks must become markers before simplified() runs, which would otherwise fold them
    // into plain blanks and lose them.
    result.replace(QLatin1Char('\r'), QLatin1String(Helper::csvDescLinebreak));
    result.replace(QLatin1Char('\n'), QLatin1String(Helper::csvDescLinebreak));
    return result.simplified();
}

void ICSVGenerator::writeHeader()
{
    // The base name is kept on the comment line: a line break in it would
    // start a line that the importer reads as data.
    const QString base = QString(mBaseName).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    CodeWriter& w = out();
    w.print("#\n"
            "# This is an importable ICSV file for the $base$ project.\n"
            "#\n",
            { { "base", base } });
    if (mWriteDescription)
        w.line("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,value,description,"
               "size,implementation,haslimit,lowlimit,uplimit,nvstorage");
    else
        w.line("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,value,"
               "size,implementation,haslimit,lowlimit,uplimit,nvstorage");
}

void ICSVGenerator::writeObjectRows(quint16 index)
{
    const ProjectSnapshot::Line& rows = lineRows();
    const auto object = rows.objects.constFind(index);
    // A missing object or a closed output skips the rows, but not the separator line below.
    if (isOutputOpen() && object != rows.objects.cend()) {
        writeObjectRow(index, object->data);
        for (const auto it : rows.subsOf(index))
            writeSubObjectRow(index, object->data, ProjectSnapshot::subIndexOf(it.key()), *it);
    }
    out().line(" ");
}

bool ICSVGenerator::writeObjectRow(quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    // A variable has no row of its own: its sub-index 0 row carries the object code instead. An
    // object of another kind without sub-index 0 is left out here too, though the caller still
    // writes its other sub-indices.
    if (object.objecttype == CANopen::Variable || !lineRows().sub(index, 0))
        return false;
    QString kind;
    if (object.objecttype == CANopen::Array)
        kind = QStringLiteral("ARRAY");
    else if (object.objecttype == CANopen::Record)
        kind = QStringLiteral("RECORD");
    QStringList fields { cHex(index, 4), QString(), kind,
                         COHelper::index2DataTypeString(object.datatype), Helper::substituteVariables(object.name, index, 0, 0) };
    // varname, access, mapable, hasdefault, defaultineds, value
    for (int i = 0; i < 6; ++i)
        fields << QString();
    if (mWriteDescription)
        fields << descriptionField(object.description);
    // size, implementation, haslimit, lowlimit, uplimit, nvstorage
    for (int i = 0; i < 6; ++i)
        fields << QString();
    writeRow(fields);
    return true;
}

bool ICSVGenerator::writeSubObjectRow(quint16 index, const ObjectDataBase::INDEX_DATA_T& object, quint8 subIndex,
                                      const ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    // For sub-index 0 the object's own data fills some columns: a variable takes its object code
    // word and description from there, an array its data type.
    const bool varZero = subIndex == 0 && object.objecttype == CANopen::Variable;
    const bool arrayZero = subIndex == 0 && object.objecttype == CANopen::Array;
    Row row(out());
    row.hex(index, 4).hex(subIndex, 2) << (varZero ? QStringLiteral("VARIABLE") : QString())
        << COHelper::index2DataTypeString(arrayZero ? object.datatype : sub.datatype)
        << Helper::substituteVariables(sub.name, index, subIndex, 0)
        << (sub.implementation == 2 ? Helper::substituteVariables(sub.varname, index, subIndex, 0) : QString())
        << sub.accesstype << sub.pdomapping.getCSVStringValue()
        << (sub.defaultineds ? QLatin1String("1") : QLatin1String("0"));
    // Parsed as 32 bits: for type 27 a stored 0x10 becomes 16, while 0x100000000 does not fit and
    // stays as it was stored.
    row.number(sub.writedefaulttoeds) << valueColumn(sub.datatype, sub.defaultvalue, false);
    if (mWriteDescription)
        row << descriptionField(varZero ? object.description : sub.description);
    row.number(sub.size) << implementationWord(sub.implementation) << yesNo(sub.limitineds) << sub.lowlimit
        << sub.uplimit << yesNo(sub.nvstorage);
    return true;
}
