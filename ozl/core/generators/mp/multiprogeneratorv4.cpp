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
    if (mRunning)
        return 5;
    MultiProWriter::declareAddressClaim(*mPgnWriter, *this, ProjectOptions::Stack::V4);
    return startJob(MultiProWriter::fileName(options(), ProjectOptions::Stack::V4));
}

void MultiProGeneratorV4::doJob()
{
    if (beginJob()) {
        MultiProWriter writer(*this, *mPgnWriter, *this, MultiProWriter::form(ProjectOptions::Stack::V4));
        if (!writer.writeFile())
            setGeneratorError(writer.errorText());
        for (const QString& what : writer.leftOut())
            noteLeftOut(what);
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

bool MultiProGeneratorV4::commonInitValues(QString* text)
{
    *text = CommonGeneratorHelperV4(mDatabase.data(), options()).coreInitSettings();
    return true;
}

quint8 MultiProGeneratorV4::initStructVersion(int kind)
{
    return CommonGeneratorHelperV4(mDatabase.data(), options()).initStructVersion(kind);
}

bool MultiProGeneratorV4::udsInitValues(QString* text)
{
    *text = CommonGeneratorHelperV4(mDatabase.data(), options()).udsInitValues();
    return true;
}

QString MultiProGeneratorV4::udsStaticIndications()
{
    return CommonGeneratorHelperV4(mDatabase.data(), options()).udsStaticIndications();
}

QString MultiProGeneratorV4::udsCommonInitCall()
{
    return CommonGeneratorHelperV4(mDatabase.data(), options()).udsCommonInitCall();
}

QString MultiProGeneratorV4::udsLineInitCall(quint8 line, bool multiLine)
{
    return CommonGeneratorHelperV4(mDatabase.data(), options()).udsLineInitCall(line, multiLine);
}

QString MultiProGeneratorV4::udsCanIdSetupCode()
{
    return CommonGeneratorHelperV4::udsCanIdSetupCode();
}

// The CANopen line initialisation, the static PDO mapping tables and the
// load indication function are not in this build.
bool MultiProGeneratorV4::canopenLineInit(quint8, quint16*, quint16*, QString*)
{
    return false;
}

bool MultiProGeneratorV4::canopenSingleLineInit(QString*)
{
    return false;
}

bool MultiProGeneratorV4::pdoMappingTables()
{
    return false;
}

bool MultiProGeneratorV4::cobIdOverwrite()
{
    return false;
}

bool MultiProGeneratorV4::pdoInit(bool, quint8, quint16, QString*)
{
    return false;
}

bool MultiProGeneratorV4::constantPosition(quint8, quint16, quint8, int*)
{
    return false;
}
