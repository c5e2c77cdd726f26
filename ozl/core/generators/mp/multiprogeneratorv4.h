#pragma once

#include "multiprowriter.h"
#include "objdict/objdictgeneratorv4.h"

#include <memory>

class PGNGeneratorV4;

// "gen_mp.c", "gen_rawcan.c" or "gen_uds.c" and "gen_user.h" for the V4
// stack: the object dictionary sections of its base, the J1939 and raw CAN
// tables of an owned PGN section writer and the initialisation of all lines
// (MultiProWriter).
class MultiProGeneratorV4 : public ObjDictGeneratorV4, private MultiProWriter::Stack
{
    Q_OBJECT

public:
    MultiProGeneratorV4();
    ~MultiProGeneratorV4() override;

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

    std::unique_ptr<PGNGeneratorV4> mPgnWriter;
};
