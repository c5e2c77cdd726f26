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

    bool writeStackInit(bool multiLine) override;
    // The J1939 service initialisation structure of the classic stack, opened
    // by `declaration` ("const J1939_SERVICE_INIT_VAL_T\tname = {\n"): the
    // instance counts of the services, by the count macros of gen_define.h.
    static void writeServiceInitValues(CodeWriter& out, const ProjectOptions& project, quint8 version,
                                       const char* declaration);

protected:
    QString udsCommonInitCall() override;
    QString udsLineInitCall(quint8 line, bool multiLine) override;
    void writePgnMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                              const PgnGroup& group) override;
    QString pgnConfigType(PgnConfigTable table) override;
    void writePgnConfigFields(CodeWriter& out, const PgnConfigRow& row) override;
    void writeNamePgnConfigFields(CodeWriter& out, const QString& prefix, bool declared, bool fd) override;
};
