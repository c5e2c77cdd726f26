#pragma once

#include "htmlgeneratorbase.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

// HTML page of a CANopen line: generation information, comment, table of
// contents and one section per object with a table per sub-object.
class HTMLGenerator : public HtmlGeneratorBase
{
    Q_OBJECT

public:
    void doJob() override;

    void writeTocEntry(CodeWriter& stream, quint16 index, const ObjectDataBase::INDEX_DATA_T& object);
    void writeObject(CodeWriter& stream, quint16 index, const ObjectDataBase::INDEX_DATA_T& object);
    void writeSubObject(CodeWriter& stream, quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T& sub);

private:
    void writeGenerationInfo(CodeWriter& stream);
    void writeComment(CodeWriter& stream);
    // The implementation rows of a sub-object (user setting "implinfo").
    void writeImplementationRows(CodeWriter& stream, quint16 index, quint8 subIndex,
                                 const ObjectDataBase::SUBINDEX_DATA_T& sub);
    QString objectTitle(quint16 index, const QString& name) const;

    // The objects of the line, read once for the whole page.
    ProjectSnapshot mRows;
    bool mManufacturerSeparator = true;
    bool mProfileSeparator = true;
};
