#pragma once

#include "docgeneratorbase.h"

// "<base>_doc.txt" of a J1939 line: the transmit and then the receive
// parameter groups, each with its parameters.
class J1939TextDocGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;
    void doJob() override;

    void writePGN(quint8 line, quint8 direction, quint32 pgn);

private:
    void openDocFile();
    // One SPN line of writePGN, which indents it.
    void writeSPN(CodeWriter& stream, quint8 line, quint8 direction, quint32 pgn, quint32 spn);
};
