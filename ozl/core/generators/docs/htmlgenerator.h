#pragma once

#include "htmlgeneratorbase.h"

// HTML page of a CANopen line: generation information, comment, table of
// contents and one section per object with a table per sub-object.
class HTMLGenerator : public HtmlGeneratorBase
{
    Q_OBJECT

public:
    void doJob() override;

    void writeTocEntry(CodeWriter& stream, quint16 index);
    void writeObject(CodeWriter& stream, quint16 index);
    void writeSubObject(CodeWriter& stream, quint16 index, quint8 subIndex);

private:
    void writeGenerationInfo(CodeWriter& stream);
    void writeComment(CodeWriter& stream);
    QString objectTitle(quint16 index, const QString& name) const;

    bool mManufacturerSeparator = true;
    bool mProfileSeparator = true;
};
