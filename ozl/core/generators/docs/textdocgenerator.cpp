/*
 * Writes a readable text listing of a CANopen object dictionary. start() launches doJob(), which
 * prints the title, loads the line's records once and then alternates writeIndex() for an object
 * with writeSubIndex() for each of its sub-objects. Both append to the same open output, so their
 * call order is the order of the text.
 */
#include "textdocgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QDebug>

QString TextDocGenerator::outputFilePath() const
{
    // Base name dev gives dev_3.txt for node 3 of several lines, but dev_doc.txt for a single one.
    if (mMultiLine)
        return QStringLiteral("%1/%2_%3.txt").arg(mOutputDirectory, mBaseName, QString::number(mNode));
    return QStringLiteral("%1/%2_doc.txt").arg(mOutputDirectory, mBaseName);
}

int TextDocGenerator::start()
{
    return startJob(QStringLiteral("textual documentation"));
}

void TextDocGenerator::openDocFile()
{
    out().print("CANopen Object Dictionary Documenation for $base$\n"
                "\n",
                { { "base", mBaseName } });
}

void TextDocGenerator::doJob()
{
    if (!beginJob() || !openOutput()) {
        endJob();
        return;
    }
    openDocFile();
    ProjectSnapshot records;
    // After a failed read the loop below finds nothing and the file keeps only its title.
    if (!mDatabase->getLineRows(mNode, ProjectSnapshot::Objects, records))
        records = ProjectSnapshot();
    const ProjectSnapshot::Line& rows = records.line(mNode);
    // Starts at 0x1000, so the dummy objects below it, which the importable lists keep, do not
    // appear here.
    for (auto object = rows.objects.lowerBound(0x1000); object != rows.objects.cend(); ++object) {
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        const quint16 index = object.key();
        writeIndex(mNode, index, object->data);
        for (const auto sub : rows.subsOf(index))
            writeSubIndex(mNode, index, ProjectSnapshot::subIndexOf(sub.key()), *sub);
        yieldNowAndThen();
    }
    // An abort leaves only the loop, so the job is still closed here.
    endJob();
}

bool TextDocGenerator::writeIndex(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    if (!isOutputOpen())
        return false;
    // Streamed: the writer is not indented, so this is what a template
    // would write.
    CodeWriter& s = out();
    s << "\nIndex:       0x";
    s.hex(index, 4) << " - " << Helper::substituteVariables(object.name, index, 0, line) << "\nDataType:    "
                    << COHelper::index2DataTypeString(object.datatype) << "\nObjectCode:  "
                    << COHelper::objectCode2String(object.objecttype) << '\n';
    // Left out when empty, unlike the fixed lines above, so the number of lines per object is not
    // constant.
    if (!object.description.isEmpty())
        s << "Description: " << object.description << '\n';
    return true;
}

bool TextDocGenerator::writeSubIndex(quint8 line, quint16 index, quint8 subIndex,
                                     const ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    if (!isOutputOpen())
        return false;
    // The blanks in front stay in the templates: a description or name may
    // span lines, and its further lines are written as they are.
    CodeWriter& s = out();
    s << "  Sub:          0x";
    s.hex(subIndex, 2) << " - " << Helper::substituteVariables(sub.name, index, subIndex, line)
                       << "\n  DataType:     " << COHelper::index2DataTypeString(sub.datatype) << '\n';
    if (!sub.defaultvalue.isEmpty())
        s << "  DefaultValue: " << sub.defaultvalue << '\n';
    // Printed even when the access type is empty; the mapping appears as its number.
    s << "  AccessType:   " << sub.accesstype << "\n  PDOMapping:   " << sub.pdomapping.toUInt() << '\n';
    if (!sub.description.isEmpty())
        s << "  Description: " << sub.description << '\n';
    return true;
}
