#pragma once

#include "multiprowriter.h"
#include "objdict/objdictgenerator.h"

#include <memory>

class PGNGenerator;

// "gen_mp.c" or "gen_rawcan.c" and "gen_user.h" for the classic
// stack: the object dictionary sections of its base, the J1939 and raw CAN
// tables of an owned PGN section writer and the initialisation of all lines
// (MultiProWriter).
class MultiProGenerator : public ObjDictGenerator, private MultiProWriter::Stack
{
    Q_OBJECT

public:
    MultiProGenerator();
    ~MultiProGenerator() override;

    // The file the project gets; an existing one must be writable.
    bool checkOutputWritable() override;
    // Declares the address claim in the project, then starts the job.
    int start() override;

public slots:
    void doJob() override;

private:
    QString indicationPointers() override;
    QString canopenServiceValues() override;
    bool commonInitValues(QString* text) override;
    quint8 initStructVersion(int kind) override;
    bool udsInitValues(QString* text) override;
    QString udsStaticIndications() override;
    QString udsCommonInitCall() override;
    QString udsLineInitCall(quint8 line, bool multiLine) override;
    QString udsCanIdSetupCode() override;
    bool canopenLineInit(quint8 line, quint16* assignOffset, quint16* descriptionOffset, QString* text) override;
    bool canopenSingleLineInit(QString* text) override;
    bool pdoMappingTables() override;
    bool cobIdOverwrite() override;
    bool pdoInit(bool transmit, quint8 line, quint16 commIndex, QString* text) override;
    bool constantPosition(quint8 line, quint16 index, quint8 subIndex, int* position) override;

    std::unique_ptr<PGNGenerator> mPgnWriter;
};
