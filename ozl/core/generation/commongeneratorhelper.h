#pragma once

#include "commongeneratorhelperbase.h"

// C text fragments of the classic stack's start-up code that several
// generators share: the common initialisation structure commonInitVars,
// the versions of the initialisation structures, the UDS service and line
// configuration structures with their session and security-level tables,
// and the calls that hand them to the UDS part of the stack. The UDS
// structures are written as locals of the initialisation function (one tab
// deeper than file level). Every operation only reads the project.
class CommonGeneratorHelper : public CommonGeneratorHelperBase
{
    Q_OBJECT

public:
    CommonGeneratorHelper(ObjectDataBase* database, const ProjectOptions& options, QObject* parent = nullptr);
    ~CommonGeneratorHelper() override;

    // "CO_COMMON_INIT_VAL_T    commonInitVars = {...};".
    QString commonInitValues();
    // Version written first in an initialisation structure: 0 common, 1 raw
    // CAN, 2 CANopen, 3 J1939, 5 UDS; 0 for any other kind.
    quint8 initStructVersion(int structKind) override;
    // udsServiceInitVars, the tables of every line with services and one
    // udsLine<n> per line; empty when UDS is not in use.
    QString udsInitValues() override;
    QString udsLineTables(quint8 line) override;
    QString udsCommonInitCall() override;
    QString udsLineInitCall(quint8 line, bool multiLine) override;
    QString commonInitBlock() override { return commonInitValues(); }
    // The line's session table; empty when the line has no active service.
    QString sessionTables(quint8 line);
    // The line's security-level table; empty when it has no rows.
    QString securityLevelTables(quint8 line);

    // The protocol name of a line type in commonInitVars.
    static QString protocolName(ProjectOptions::LineType lineType);
};
