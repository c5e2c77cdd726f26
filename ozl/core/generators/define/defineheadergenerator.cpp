#include "defineheadergenerator.h"

#include "ctext.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringConverter>
#include <QTextStream>
#include <QThread>

namespace {

const QString kStartMarker = QStringLiteral("/* user-specific section: start */");
const QString kEndMarker = QStringLiteral("/* user-specific section: end */");

// Init struct versions of the classic stack, which both stacks' headers
// carry. Replace by CommonGeneratorHelper::initStructVersion once the
// classic helper exists in generation.
quint8 classicInitStructVersion(ObjectDataBase* db, int kind)
{
    switch (kind) {
    case 0: return 1;
    case 1: return 4;
    case 2:
    case 3: return 5;
    case 5: return quint8(CText::toUnsigned(db->getGeneralSetting(QStringLiteral("udsserver_version"))));
    default: return 0;
    }
}

} // namespace

DefineHeaderGenerator::DefineHeaderGenerator(bool v4)
    : mV4(v4)
{
}

DefineHeaderGenerator::~DefineHeaderGenerator() = default;

QString DefineHeaderGenerator::name(const char* classic, const char* v4) const
{
    return QString::fromLatin1(mV4 ? v4 : classic);
}

QString DefineHeaderGenerator::outputPath() const
{
    return QStringLiteral("%1/gen_define.h").arg(mOutputDirectory);
}

QString DefineHeaderGenerator::general(const QString& item)
{
    return mDatabase ? mDatabase->getGeneralSetting(item) : QString();
}

QString DefineHeaderGenerator::j1939(const QString& item)
{
    return mDatabase ? mDatabase->getJ1939Setting(item) : QString();
}

qint64 DefineHeaderGenerator::decimal(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

quint64 DefineHeaderGenerator::cStyle(const QString& text)
{
    return CText::toUnsigned(text);
}

qint64 DefineHeaderGenerator::cStyleSigned(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 0);
    return ok ? value : 0;
}

quint8 DefineHeaderGenerator::lineType(quint8 line)
{
    return quint8(decimal(general(QStringLiteral("line%1type").arg(line))));
}

bool DefineHeaderGenerator::checkOutputWritable()
{
    const QFileInfo info(outputPath());
    return !info.exists() || info.isWritable();
}

int DefineHeaderGenerator::start()
{
    if (mRunning)
        return 5;
    mDynamicCanEventDefined = false;
    return startJob(QStringLiteral("gen_define.h"));
}

QString DefineHeaderGenerator::getLineSetting(QString item, quint8 line)
{
    const QString text = general(item);
    if (!text.contains(QLatin1Char(',')))
        return text;
    const QStringList parts = text.split(QLatin1Char(','));
    if (line >= parts.size() - 1)
        return parts.last();
    return parts.at(line);
}

void DefineHeaderGenerator::computeDeviceProfile()
{
    mNodeCount = 0;
    for (quint8 line = 0; line < 32; ++line) {
        const QString type = mDatabase->getSubIndexValue(line, 0x1000, mCanFdSupported ? 1 : 0);
        if ((cStyle(type) & 0xFFFF) >= 401)
            mDeviceProfilePresent = true;
        if (mDatabase->existsNode(line))
            ++mNodeCount;
    }
}

void DefineHeaderGenerator::doJob()
{
    if (!beginJob()) {
        finishJob();
        return;
    }
    readGenerateML();

    mCanFdSupported = decimal(general(QStringLiteral("canfd_supported"))) > 0;
    mUserSection = extractUserSection();
    mGenerationCount = extractGenerationCount();
    if (mV4)
        computeDeviceProfile();

    if (prepareOutputFile()) {
        emit progress(25);
        if (!mHasJ1939 || mMultiProtocol) {
            generateLineSettings();
            emit progress(50);
            if (QCoreApplication::applicationName() == QLatin1String("EnergyBus Quorrel"))
                generateEnergyBusDefines();
            generateIndicationDefines();
            emit progress(75);
        }
        generateCanDriverDefines();
        if (mHasJ1939 || mMultiProtocol)
            generateJ1939Defines();
        if (mV4 && general(QStringLiteral("uds_bl_setting")) == QLatin1String("1")) {
            QTextStream out(mOutputFile);
            out.setEncoding(QStringConverter::Utf8);
            writeBootLoaderBufferCounts(out);
        } else {
            generateCanRawDefines();
        }
        generateIsoTpUdsDefines();
        generateVirtualObjectDefines();
        generateHardwareSettings();
        writeApplicationDefines();
        if (!mV4 && (mHasJ1939 || mMultiProtocol)) {
            QTextStream out(mOutputFile);
            out.setEncoding(QStringConverter::Utf8);
            out << "#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL\n";
        }
        if (mMultiProtocol)
            generateMultiProtocolCobDefines();
        writeClosingBlock();
    }
    // The previous file is replaced only by a complete new one.
    if (!finishOutputFile())
        setGeneratorError(QStringLiteral("The file gen_define.h in %1 is not writable").arg(mOutputDirectory));
    finishJob();
}

bool DefineHeaderGenerator::finishOutputFile()
{
    if (!mOutputFile || !mOutputFile->isOpen())
        return false;
    return mOutputFile->commit();
}

void DefineHeaderGenerator::writeBootLoaderBufferCounts(QTextStream& out)
{
    if (mBufferCountsDefined)
        return;
    const QString rec = mDatabase->existsGeneralSetting(QStringLiteral("receivebuffersize"))
            ? general(QStringLiteral("receivebuffersize")) : QStringLiteral("10");
    const QString tr = mDatabase->existsGeneralSetting(QStringLiteral("transmitbuffersize"))
            ? general(QStringLiteral("transmitbuffersize")) : QStringLiteral("5");
    out << "#define CORE_REC_BUFFER_COUNTS\t" << bufferCountText(rec) << "\n";
    out << "#define CORE_TR_BUFFER_COUNTS\t" << bufferCountText(tr) << "\n";
    mBufferCountsDefined = true;
}

bool DefineHeaderGenerator::prepareOutputFile()
{
    mOutputFile = new QSaveFile(outputPath(), this);
    if (!mOutputFile->open(QIODevice::WriteOnly | QIODevice::Text))
        return false;

    QString date;
    if (mV4) {
        date = QDateTime::currentDateTime().toString(Qt::TextDate);
    } else {
        const QSettings settings(QCoreApplication::organizationName(),
                                 qApp ? qApp->property("AppNameWithVersion").toString() : QString());
        const QString format = settings.value(QStringLiteral("General/date_time_format"),
                                              QStringLiteral("dd MM yyyy HH:mm:ss")).toString();
        date = QDateTime::currentDateTime().toString(format);
    }

    const QString baseName = CText::comment(mBaseName);
    const QString appName = QCoreApplication::applicationName();

    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);
    out << "/*\n";
    if (mV4) {
        out << QStringLiteral(" * Stack definitions for %1 - generated by %2 %3 (v4)\n")
                       .arg(baseName, CText::comment(appName), CText::comment(mAppVersion));
        out << " * " << CText::comment(date) << "\n";
        out << " */\n\n";
    } else {
        out << QStringLiteral(" * Stack definitions for %1 - generated by %2 %3\n")
                       .arg(baseName)
                       .arg(CText::comment(appName))
                       .arg(CText::comment(mAppVersion));
        out << " * " << CText::comment(date) << " */\n\n";
    }
    out << "/* protect against multiple inclusion of the file */\n";
    out << "#ifndef GEN_DEFINE_H\n";
    out << "#define GEN_DEFINE_H 1\n\n";

    const QStringList versionParts = mAppVersion.split(QLatin1Char('.'));
    QString version = QStringLiteral("0x");
    for (int i = 0; i < 3; ++i) {
        const QString part = i < versionParts.size() ? versionParts.at(i) : QString();
        version += QStringLiteral("%1").arg(decimal(part) & 0xFF, 2, 10, QLatin1Char('0'));
    }
    version += QStringLiteral("ul");

    QString toolName = appName.toUpper();
    toolName.replace(QLatin1Char(' '), QLatin1Char('_'));

    out << "/* some information about the tool that has generated this file */\n";
    out << "#define GEN_TOOL_NAME\t" << toolName << "\n";
    out << "#define GEN_TOOL_VERSION\t" << version << "\n";

    const qint64 udsServer = decimal(general(QStringLiteral("udsserver_supported")));
    const qint64 udsClient = decimal(general(QStringLiteral("udsclient_supported")));

    bool canopen = false;
    bool j1939Line = false;
    bool rawCan = false;
    const QList<quint8> nodes = mDatabase->getNodes();
    for (const quint8 node : nodes) {
        if (node >= 32)
            continue;
        switch (lineType(node)) {
        case 1: canopen = true; break;
        case 2: j1939Line = true; break;
        case 4: rawCan = true; break;
        case 5: canopen = true; j1939Line = true; break;
        case 6: canopen = true; rawCan = true; break;
        case 7: j1939Line = true; rawCan = true; break;
        default: break;
        }
    }

    auto initStructVersion = [this](int kind) { return classicInitStructVersion(mDatabase, kind); };
    out << "/* init struct versions */\n";
    out << "#define GEN_COMMON_INIT_STRUCT_VERSION \t" << initStructVersion(0) << "u\n";
    if ((udsServer & 0xFF) != 0 || (udsClient & 0xFF) != 0)
        out << "#define GEN_UDS_INIT_STRUCT_VERSION \t" << initStructVersion(5) << "u\n";
    if (canopen)
        out << "#define GEN_CANOPEN_INIT_STRUCT_VERSION \t" << initStructVersion(2) << "u\n";
    if (j1939Line)
        out << "#define GEN_J1939_INIT_STRUCT_VERSION \t" << initStructVersion(3) << "u\n";
    if (rawCan && !(mV4 && general(QStringLiteral("uds_bl_setting")) == QLatin1String("1")))
        out << "#define GEN_RAWCAN_INIT_STRUCT_VERSION \t" << initStructVersion(1) << "u\n";
    out << "\n";
    return true;
}

QString DefineHeaderGenerator::extractUserSection()
{
    QString result;
    QFile file(outputPath());
    if (!file.exists() || !QFileInfo(file).isReadable() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inside = false;
    for (;;) {
        const QString line = in.readLine();
        const bool atEnd = line.isNull();
        bool appended = false;
        if (inside && line.compare(kEndMarker, Qt::CaseInsensitive) != 0) {
            result += line + QLatin1Char('\n');
            appended = true;
        }
        inside = line.compare(kStartMarker, Qt::CaseInsensitive) == 0 || appended;
        if (atEnd)
            break;
    }
    return result;
}

quint32 DefineHeaderGenerator::extractGenerationCount()
{
    QFile file(outputPath());
    if (!file.exists() || !QFileInfo(file).isReadable() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    for (;;) {
        const QString line = in.readLine();
        if (line.isNull())
            return 0;
        if (!line.contains(QLatin1String("GEN_GENERATION_COUNT")))
            continue;
        QString value = line.split(QLatin1Char('\t')).last();
        if (value.size() > 1)
            value.chop(2);
        return quint32(cStyle(value));
    }
}

bool DefineHeaderGenerator::writeApplicationDefines()
{
    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);
    const QString userDefines = general(QStringLiteral("user_defines"));
    if (userDefines.size() > 1) {
        out << "/* application-specific defines as defined in Varnafold */\n";
        out << userDefines << "\n";
        out << "/* end of application-specific defines */\n";
        out << "\n";
    }
    if (decimal(general(QStringLiteral("generate_generation_counter"))) == 1)
        out << "#define GEN_GENERATION_COUNT\t" << quint32(mGenerationCount + 1) << "ul\n";
    if (mV4 && (decimal(general(QStringLiteral("overwrite_predef"))) & 0xFF) != 0)
        out << "#define GEN_OVERWRITE_PREDEF_CONN_SET\t1u\n";
    return true;
}

void DefineHeaderGenerator::writeClosingBlock()
{
    QTextStream out(mOutputFile);
    out.setEncoding(QStringConverter::Utf8);
    out << "/* do not modify comments starting with 'user-specific section:' */\n";
    out << kStartMarker << "\n";
    if (mUserSection.isEmpty())
        out << "\n";
    else
        out << mUserSection;
    out << kEndMarker << "\n";
    out << "\n#endif /* GEN_DEFINE_H */\n";
}
