/*
 * Runs one generation job for the V4 stack. A start request first declares the address claim
 * through the owned PGN writer, then hands over to the job, which lets a MultiProWriter build the
 * file. This object serves that writer twice, as object dictionary generator and as supplier of
 * stack-specific text. Both steps need the same PGN writer.
 */
#include "multiprogeneratorv4.h"

#include "commongeneratorhelperv4.h"
#include "pgn/pgngeneratorv4.h"

MultiProGeneratorV4::MultiProGeneratorV4()
    : ObjDictGeneratorV4(false)
    , mPgnWriter(std::make_unique<PGNGeneratorV4>())
{
}

MultiProGeneratorV4::~MultiProGeneratorV4() = default;

bool MultiProGeneratorV4::checkOutputWritable()
{
    return isFileWritable(mOutputDirectory + QLatin1Char('/')
                          + MultiProWriter::fileName(options(), ProjectOptions::Stack::V4));
}

int MultiProGeneratorV4::start()
{
    // Refused before the claim is declared, because that step changes the project a running job
    // reads.
    if (mRunning)
        return 5;
    MultiProWriter::declareAddressClaim(*mPgnWriter, *this, ProjectOptions::Stack::V4);
    return startJob(MultiProWriter::fileName(options(), ProjectOptions::Stack::V4));
}

void MultiProGeneratorV4::doJob()
{
    if (beginJob() && storedNumbersFit(options().generatedLines(), ProjectSnapshot::J1939 | ProjectSnapshot::RawCan)) {
        MultiProWriter writer(*this, *mPgnWriter, *this, MultiProWriter::form(ProjectOptions::Stack::V4));
        if (!writer.writeFile())
            setGeneratorError(writer.errorText());
    }
    finishJob();
}

// ---- what the V4 stack contributes -----------------------------------------------------

QString MultiProGeneratorV4::indicationPointers()
{
    return staticIndicationPointers();
}

QString MultiProGeneratorV4::canopenServiceValues()
{
    return serviceInitValues();
}

QString MultiProGeneratorV4::udsStaticIndications()
{
    return CommonGeneratorHelperV4(mDatabase.data(), options()).udsStaticIndications();
}

QString MultiProGeneratorV4::udsCanIdSetupCode()
{
    return CommonGeneratorHelperV4::udsCanIdSetupCode();
}

