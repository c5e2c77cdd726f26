/*
 * Generates the multi-protocol source file for the classic stack. The work is split: start()
 * prepares the PGN writer and launches the job, doJob() lets a MultiProWriter produce the file,
 * and the methods at the end return the text pieces that are specific to this stack. The PGN
 * writer belongs to the generator because start() sets it up and doJob() uses it later.
 */
#include "multiprogenerator.h"

#include "pgn/pgngenerator.h"

MultiProGenerator::MultiProGenerator()
    : ObjDictGenerator(false)
    , mPgnWriter(std::make_unique<PGNGenerator>())
{
}

MultiProGenerator::~MultiProGenerator() = default;

bool MultiProGenerator::checkOutputWritable()
{
    return isFileWritable(mOutputDirectory + QLatin1Char('/')
                          + MultiProWriter::fileName(options(), ProjectOptions::Stack::Classic));
}

int MultiProGenerator::start()
{
    // Checked first, so that a second start can't alter the PGN writer while a job is using it.
    if (mRunning)
        return 5;
    MultiProWriter::declareAddressClaim(*mPgnWriter, *this, ProjectOptions::Stack::Classic);
    return startJob(MultiProWriter::fileName(options(), ProjectOptions::Stack::Classic));
}

void MultiProGenerator::doJob()
{
    // The number check runs only once beginJob() has succeeded; finishJob() follows in either
    // case.
    if (beginJob() && storedNumbersFit(options().generatedLines(), ProjectSnapshot::J1939 | ProjectSnapshot::RawCan)) {
        MultiProWriter writer(*this, *mPgnWriter, *this, MultiProWriter::form(ProjectOptions::Stack::Classic));
        if (!writer.writeFile())
            setGeneratorError(writer.errorText());
    }
    finishJob();
}

// ---- what the classic stack contributes ---------------------------------------------------

QString MultiProGenerator::indicationPointers()
{
    return staticIndicationPointers();
}

QString MultiProGenerator::canopenServiceValues()
{
    // The entries are positional, so their order must match CO_SERVICE_INIT_VAL_T. The #ifdef
    // lines are part of the text and are resolved when the generated file is compiled, not here.
    // Only %1, the structure version, is filled in.
    return QStringLiteral("CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n"
                          "       %1,\n"
                          "       { CO_OBJECT_COUNTS },\n"
                          "       { CO_TXPDO_COUNTS },\n"
                          "       { CO_RXPDO_COUNTS },\n"
                          "#ifdef CO_SRDO_SUPPORTED\n"
                          "       { CO_SRDO_COUNTS },\n"
                          "#endif /* CO_SRDO_SUPPORTED */\n"
                          "       { CO_SSDO_COUNTS },\n"
                          "       { CO_CSDO_COUNTS },\n"
                          "       { CO_ERR_CTRL_COUNTS },\n"
                          "       { CO_ERR_HIST_COUNTS },\n"
                          "       { CO_ACT_ERR_HIST_COUNTS },\n"
                          "       { CO_EMCY_CONS_COUNTS },\n"
                          "#ifdef CO_NETWORK_ROUTING_CNT\n"
                          "       { CO_NETWORK_ROUTING_COUNTS }, \n"
                          "#endif /* CO_NETWORK_ROUTING_CNT */\n"
                          "       { CO_ASSIGN_COUNTS },\n"
                          "       { CO_GUARDING_COUNTS },\n"
                          "       { CO_NODE_IDS }, \n"
                          "       { CO_NODE_ID_FUNCTIONS } \n"
                          "    };\n"
                          "\n")
        .arg(canopenStructVersion());
}

// The UDS indications are bound statically on the V4 stack only.
QString MultiProGenerator::udsStaticIndications()
{
    return QString();
}

// The classic stack has no UDS boot loader file.
QString MultiProGenerator::udsCanIdSetupCode()
{
    return QString();
}

