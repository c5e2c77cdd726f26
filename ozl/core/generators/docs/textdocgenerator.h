#pragma once

#include "docgeneratorbase.h"
#include "objectdatabase.h"

// "<base>_doc.txt" of a CANopen line: every object with its sub-objects.
class TextDocGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;
    void doJob() override;

    bool writeIndex(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& object);
    bool writeSubIndex(quint8 line, quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T& sub);

private:
    void openDocFile();
};
