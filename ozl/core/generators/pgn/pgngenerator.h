#pragma once

#include "pgngeneratorbase.h"

// "gen_pgn.c" for the classic stack: mapping tables that point at the
// variables, PGN configuration rows and j1939StackInit.
class PGNGenerator : public PGNGeneratorBase
{
    Q_OBJECT

public:
    PGNGenerator();
    ~PGNGenerator() override;

    bool writeMappingTables(bool multiLine) override;
    bool writeTxPgnConfig(bool multiLine) override;
    bool writeRxPgnConfig(bool multiLine) override;
    bool writeNamePgnConfig(bool multiLine) override;
    bool writeStackInit(bool multiLine) override;

protected:
    QString udsCommonInitCall() override;
    QString udsLineInitCall(quint8 line, bool multiLine) override;

private:
    QString pgnConfigTable(bool multiLine, quint8 direction);
};
