#pragma once

#include "sdmgeneratorbase.h"

// "gen_sdg.c" for the V4 stack: the stack's template "gen_sdg.tpl" with its
// placeholders filled from the project.
class SDMGeneratorV4 : public SDMGeneratorBase
{
    Q_OBJECT

public:
    SDMGeneratorV4();

    QString completionInfo() override;
    bool canFd() const { return mCanFd; }

    void writeUnpackCode(CodeWriter& out, quint8 line, quint32 pgn, quint16 recordIndex);
    void writePackCode(CodeWriter& out, quint8 line, quint32 pgn);
    // Bytes of a safety message: the end of its last SPN.
    int safetyDataLength(quint8 line, quint32 pgn, quint8 direction);

public slots:
    void doJob() override;

private:
    bool loadTemplate();
    QString fillInformation() const;
    QString fillDataDefinition();
    void writeReceiveTables(CodeWriter& out);
    void writeTransmitTables(CodeWriter& out);
    // The table rows of a line's safety PGNs.
    QStringList receiveRows(quint8 line);
    QStringList transmitRows(quint8 line);
    QString fillVariables();
    QString fillTransmitMapping();
    QString fillReceiveMapping();

    QString mTemplate;
    QString mTemplatePath;
    bool mCanFd = false;
};
