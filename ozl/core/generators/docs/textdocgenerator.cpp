#include "textdocgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QDebug>

QString TextDocGenerator::outputFilePath() const
{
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
    if (!mDatabase->getLineRows(mNode, ProjectSnapshot::Objects, records))
        records = ProjectSnapshot();
    const ProjectSnapshot::Line& rows = records.line(mNode);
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
    endJob();
}

bool TextDocGenerator::writeIndex(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    if (!isOutputOpen())
        return false;
    CodeWriter& s = out();
    s.print("\n"
            "Index:       0x$index$ - $name$\n"
            "DataType:    $dataType$\n"
            "ObjectCode:  $objectCode$\n",
            { { "index", hex(index, 4) },
              { "name", Helper::substituteVariables(object.name, index, 0, line) },
              { "dataType", COHelper::index2DataTypeString(object.datatype) },
              { "objectCode", COHelper::objectCode2String(object.objecttype) } });
    if (!object.description.isEmpty())
        s.print("Description: $description$\n", { { "description", object.description } });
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
    s.print("  Sub:          0x$sub$ - $name$\n"
            "  DataType:     $dataType$\n",
            { { "sub", hex(subIndex, 2) },
              { "name", Helper::substituteVariables(sub.name, index, subIndex, line) },
              { "dataType", COHelper::index2DataTypeString(sub.datatype) } });
    if (!sub.defaultvalue.isEmpty())
        s.print("  DefaultValue: $value$\n", { { "value", sub.defaultvalue } });
    s.print("  AccessType:   $access$\n"
            "  PDOMapping:   $mapping$\n",
            { { "access", sub.accesstype }, { "mapping", decimal(sub.pdomapping.toUInt()) } });
    if (!sub.description.isEmpty())
        s.print("  Description: $description$\n", { { "description", sub.description } });
    return true;
}
