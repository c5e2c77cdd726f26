#pragma once

#include "pgngeneratorbase.h"

// "gen_pgn.c" for the V4 stack: mapping tables with bit positions, separate
// data-pointer tables, PGN configuration rows with multi-source counts and
// j1939StackInit with the core initialisation values at file level.
class PGNGeneratorV4 : public PGNGeneratorBase
{
    Q_OBJECT

public:
    PGNGeneratorV4();
    ~PGNGeneratorV4() override;

    bool writeStackInit(bool multiLine) override;
    // The J1939 service initialisation structure `variable` (instance counts
    // of the services, by the count macros of gen_define.h).
    static QString serviceInitValues(const ProjectOptions& project, quint8 version, const QString& variable);

protected:
    QString udsCommonInitCall() override;
    QString udsLineInitCall(quint8 line, bool multiLine) override;
    void writePgnMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                              const PgnGroup& group) override;
    QString pgnConfigType(PgnConfigTable table) override;
    void writePgnConfigFields(CodeWriter& out, const PgnConfigRow& row) override;
    void writeNamePgnConfigFields(CodeWriter& out, const QString& prefix, bool declared, bool fd) override;

private:
    // The data pointer of an SPN for its "_data" table.
    QString dataPointer(quint8 line, quint8 direction, const ObjectDataBase::PGN& pgn,
                        const ObjectDataBase::SPN& spn);
};
