#pragma once

#include "commongeneratorhelperbase.h"

// C text fragments that the V4 stack's generators share: the core
// initialisation structure, structure versions, UDS initialisation values,
// calls and tables, the static UDS indication pointers and the UDS CAN-ID
// set-up snippet. Every operation only reads the project.
class CommonGeneratorHelperV4 : public CommonGeneratorHelperBase
{
    Q_OBJECT

public:
    CommonGeneratorHelperV4(ObjectDataBase* database, const ProjectOptions& options, QObject* parent = nullptr);
    ~CommonGeneratorHelperV4() override;

    QString coreInitSettings();
    QString commonInitBlock() override { return coreInitSettings(); }
    // Version written first in an initialisation structure: 0 core, 1 raw
    // CAN, 2 CANopen, 3 J1939, 5 UDS.
    quint8 initStructVersion(int structKind) override;
    QString udsCommonInitCall() override;
    QString udsLineInitCall(quint8 line, bool multiLine) override;
    QString udsStaticIndications();
    static QString udsCanIdSetupCode();

    QString udsInitValues() override;
    QString udsLineTables(quint8 line) override;
    QString sessionTables(quint8 line);
    QString securityLevelTables(quint8 line);
    QString authenticationTable(quint8 line);

    // The protocol name of a line type.
    static QString protocolName(ProjectOptions::LineType lineType);
    // The protocol entry of commonInitVars.
    QString protocolText();
};
