#pragma once

#include "docgeneratorbase.h"

// "<base>_doc.txt" of a raw CAN line: the transmit and then the receive
// CAN-IDs, each with its data elements.
class RawCANTextDocGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    // A line of 80 "=".
    static const QString rawCanSeparator;

    QString outputFilePath() const override;
    int start() override;
    void doJob() override;

    void writeDirection(CodeWriter& stream, quint8 direction);
    void writeCANID(CodeWriter& stream, quint32 canId, quint8 direction);

private:
    bool openDocFile();
    // "Signals (n):" and a few lines per data element of the CAN-ID.
    void writeSignals(CodeWriter& stream, quint32 canId, quint8 direction);
};
