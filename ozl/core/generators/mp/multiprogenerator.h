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
    QString udsStaticIndications() override;
    QString udsCanIdSetupCode() override;

    std::unique_ptr<PGNGenerator> mPgnWriter;
};
