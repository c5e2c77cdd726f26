#pragma once

#include "htmlgeneratorbase.h"

// HTML page of a CANopen line: generation information, comment, table of
// contents and one section per object with a table per sub-object.
class HTMLGenerator : public HtmlGeneratorBase
{
    Q_OBJECT

public:
    void doJob() override;

    void writeTocEntry(QTextStream& stream, quint16 index);
    void writeObject(QTextStream& stream, quint16 index);
    void writeSubObject(QTextStream& stream, quint16 index, quint8 subIndex);

private:
    void writeGenerationInfo(QTextStream& stream);
    void writeComment(QTextStream& stream);
    QString objectTitle(quint16 index, const QString& name) const;

    bool mManufacturerSeparator = true;
    bool mProfileSeparator = true;
};
