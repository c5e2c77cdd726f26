#pragma once

#include "docgeneratorbase.h"

// "<base>_doc.txt" of a CANopen line: every object with its sub-objects.
class TextDocGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;
    void doJob() override;

    bool writeIndex(quint8 line, quint16 index);
    bool writeSubIndex(quint8 line, quint16 index, quint8 subIndex);

private:
    void openDocFile();
};
