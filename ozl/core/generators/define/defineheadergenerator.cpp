/*
 * Turns the project's options and object data into the stack configuration header, one job at a
 * time. start() reads the address claims and launches the job; doJob() first takes the user's text
 * and the generation counter from the previous header, then opens the writer, calls the section
 * writers in a fixed order and commits. The sections share mWriter and flags such as
 * mBufferCountsDefined, which keep a macro that two sections could write from appearing twice.
 * What differs between the two stacks is looked up in the StackForm picked at construction, not in
 * subclasses.
 */
#include "defineheadergenerator.h"

#include "canopenobjects.h"
#include "codewriter.h"
#include "edition.h"
#include "commongeneratorhelper.h"
#include "ctext.h"
#include "objectdatabase.h"
#include "toolsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringConverter>
#include <QRegularExpression>
#include <QTextStream>

namespace {

const QString kFileName = QStringLiteral("gen_define.h");
// writeClosingBlock() writes both markers and extractUserSection() looks for them in the next run.
// With a changed text, the user's lines in headers already written would no longer be found.
const QString kStartMarker = QStringLiteral("/* user-specific section: start */");
const QString kEndMarker = QStringLiteral("/* user-specific section: end */");

DefineHeaderGenerator::StackForm classicForm()
{
    // The empty braces set every switch to false, so a form names only what its stack has. A new
    // StackForm field stays off for both stacks until it is set here or in v4Form().
    DefineHeaderGenerator::StackForm form {};
    form.stack = ProjectOptions::Stack::Classic;
    form.prefix = "CO";
    form.linePrefix = "CO";
    form.variantTag = "";
    form.userDateFormat = true;
    form.dynamicPgnInhibit = true;
    form.receiveCheckIndications = true;
    form.lastDm = 64;
    form.cobDms = { 7, 13, 14, 16, 17, 18, 22, 23, 57, 34, 36, 37, 39 };
    form.cobToolDms = { 1, 2, 7, 13, 14, 16, 17, 18, 22, 23, 57, 34, 36, 37, 39 };
    form.j1939TimerInterval = true;
    form.checkWriteEvents = true;
    form.classicVirtualObjects = true;
    return form;
}

DefineHeaderGenerator::StackForm v4Form()
{
    DefineHeaderGenerator::StackForm form {};
    form.stack = ProjectOptions::Stack::V4;
    form.prefix = "CORE";
    form.linePrefix = "CAN";
    form.variantTag = " (v4)";
    form.projectMultiLine = true;
    form.deviceProfileEvents = true;
    form.bufferCountLists = true;
    form.bootLoader = true;
    form.inhibitAfterRawCan = true;
    form.objectChanged = true;
    form.safetyTypes = true;
    form.receiveConfigCounts = true;
    form.combinedRawCanBridge = true;
    form.destBuffersPerNode = true;
    form.generalCanIndications = true;
    // The two DM lists below stay within this limit: they stop at 23, while the classic lists go
    // on to 57.
    form.lastDm = 32;
    form.cobDms = { 7, 13, 14, 16, 17, 18, 22, 23 };
    form.cobToolDms = { 1, 2, 7, 13, 14, 16, 17, 18, 22, 23 };
    form.fdCob = true;
    form.udsLineCobs = true;
    form.isoTpEventsAlways = true;
    form.udsSplitEvents = true;
    form.udsAuthentication = true;
    form.udsPartialDownload = true;
    form.udsStaticIndications = true;
    form.overwritePredefined = true;
    form.lssFdMaster = true;
    form.flyingMasterFromObject = true;
    form.usdoPerLine = true;
    form.staticPdoUpdate = true;
    form.sleepSupported = true;
    return form;
}

} // namespace

const DefineHeaderGenerator::StackForm& DefineHeaderGenerator::form(ProjectOptions::Stack stack)
{
    // Both forms are built once, at the first call, and live until the program ends. They must not
    // become locals or temporaries, because each generator keeps a reference to one of them in
    // mForm.
    static const StackForm classic = classicForm();
    static const StackForm v4 = v4Form();
    return stack == ProjectOptions::Stack::V4 ? v4 : classic;
}

DefineHeaderGenerator::DefineHeaderGenerator(ProjectOptions::Stack stack)
    : mForm(form(stack))
{
}

DefineHeaderGenerator::~DefineHeaderGenerator() = default;

QString DefineHeaderGenerator::stackName(const char* name) const
{
    return QLatin1String(mForm.prefix) + QLatin1Char('_') + QLatin1String(name);
}

QString DefineHeaderGenerator::lineName(const char* name) const
{
    return QLatin1String(mForm.linePrefix) + QLatin1Char('_') + QLatin1String(name);
}

QString DefineHeaderGenerator::outputPath() const
{
    return mOutputDirectory + QLatin1Char('/') + kFileName;
}

qint64 DefineHeaderGenerator::decimal(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    // Text that is not a whole decimal number counts as 0, and so does an empty string. Leading
    // zeros do not switch to octal: "010" is 10.
    return ok ? value : 0;
}

quint64 DefineHeaderGenerator::cStyle(const QString& text)
{
    return CText::toUnsigned(text);
}

// A size left empty, for all lines or for one, takes the default: the
// defines need a number.
QString DefineHeaderGenerator::bufferSize(const PerLine<CLiteral>& setting) const
{
    const QString fallback = setting.fallback().text;
    if (setting.text().trimmed().isEmpty())
        return fallback;
    // One stored element speaks for all lines, so it is returned as it is, without a list.
    if (setting.size() == 1)
        return setting.text();
    QStringList parts;
    for (const quint8 line : setting.listedLines(projectLines()))
        parts << (setting.isSet(line) ? setting.textAt(line) : fallback);
    return parts.join(QLatin1Char(','));
}

QString DefineHeaderGenerator::receiveBufferSize()
{
    return bufferSize(options().can.receiveBufferSize);
}

QString DefineHeaderGenerator::transmitBufferSize()
{
    return bufferSize(options().can.transmitBufferSize);
}

QList<quint8> DefineHeaderGenerator::projectLines() const
{
    return options().generatedLines();
}

QList<quint8> DefineHeaderGenerator::stackLines() const
{
    // The cut is made by position in the list, not by line id. A shorter list is returned whole.
    return projectLines().mid(0, 32);
}

bool DefineHeaderGenerator::multiLineMode() const
{
    return options().multiLineCode(mForm.projectMultiLine);
}

CanopenObjects& DefineHeaderGenerator::objects()
{
    // Created at first use, so a job that asks for no object builds none. doJob() drops the
    // instance at its end; references and row pointers taken from it must not be kept beyond the
    // job.
    if (!mObjects)
        mObjects = std::make_unique<CanopenObjects>(mDatabase.data());
    return *mObjects;
}

bool DefineHeaderGenerator::checkOutputWritable()
{
    const QFileInfo info(outputPath());
    // A missing file passes, as there is nothing to overwrite. Whether the directory accepts a new
    // file shows up when the writer opens it.
    return !info.exists() || info.isWritable();
}

int DefineHeaderGenerator::start()
{
    // Tested before any member is touched, because the running job may be using them.
    if (mRunning)
        return 5;
    mDynamicCanEventDefined = false;
    // The claims have to be complete before startJob(), since the job reads the stored copies.
    readAddressClaims();
    return startJob(kFileName);
}

void DefineHeaderGenerator::computeDeviceProfile()
{
    mNodeCount = 0;
    for (const quint8 line : projectLines()) {
        // The first id from 32 on ends the loop, so lines behind it in the list are not counted
        // either.
        if (line >= 32)
            break;
        // With CAN FD the device type is taken from sub-index 1, otherwise from sub-index 0.
        // doJob() must therefore have set mCanFdSupported before this runs.
        const QString type = objects().value(line, 0x1000, mCanFdSupported ? 1 : 0);
        // The low 16 bits of the device type hold the profile number, the high bits additional
        // information. 0x000F0191 gives 0x0191, which is 401 and counts as a device profile; 0 up
        // to 400 does not.
        if ((cStyle(type) & 0xFFFF) >= 401)
            mDeviceProfilePresent = true;
        ++mNodeCount;
    }
}

void DefineHeaderGenerator::writeMultiLineDefines(int lines)
{
    mWriter->define(lineName("MULTI_LINE"), QStringLiteral("1u"));
    mWriter->define(lineName("MULTI_LINE_CNT"), QStringLiteral("%1u").arg(lines));
    mMultiLineDefined = true;
}

void DefineHeaderGenerator::doJob()
{
    if (!beginJob()) {
        // A job that could not begin still has to be finished, otherwise the run would stay open.
        finishJob();
        return;
    }
    readGenerateML();
    const ProjectOptions& project = options();

    mCanFdSupported = project.canFd();
    // Both values come from the previous header, so they must be read before commit() replaces it.
    // They are written back near the end, by writeApplicationDefines() and writeClosingBlock().
    mUserSection = extractUserSection();
    mGenerationCount = extractGenerationCount();
    if (mForm.deviceProfileEvents)
        computeDeviceProfile();

    mWriter = std::make_unique<CodeWriter>(mOutputDirectory, kFileName);
    if (prepareOutputFile()) {
        emit progress(25);
        // A project with J1939 alone skips the line settings and indications of this block. A
        // multi-protocol project passes through this block and the J1939 one below.
        if (!mHasJ1939 || mMultiProtocol) {
            generateLineSettings();
            emit progress(50);
            if (EditionInfo::current().energyBus)
                generateEnergyBusDefines();
            generateIndicationDefines();
            emit progress(75);
        }
        generateCanDriverDefines();
        if (mHasJ1939 || mMultiProtocol)
            generateJ1939Defines();
        if (mForm.bootLoader && project.udsBootloader) {
            // An earlier section may have written the buffer counts already; a second definition
            // of the same macro with another value would be rejected or warned about by the C
            // compiler.
            if (!mBufferCountsDefined) {
                mWriter->define(stackName("REC_BUFFER_COUNTS"), bufferCountText(receiveBufferSize()));
                mWriter->define(stackName("TR_BUFFER_COUNTS"), bufferCountText(transmitBufferSize()));
                mBufferCountsDefined = true;
            }
        } else {
            generateCanRawDefines();
        }
        generateIsoTpUdsDefines();
        generateVirtualObjectDefines();
        generateHardwareSettings();
        writeApplicationDefines();
        if (mForm.j1939TimerInterval && (mHasJ1939 || mMultiProtocol))
            mWriter->define(QStringLiteral("J1939_TIMER_INTERVAL"), QStringLiteral("CO_TIMER_INTERVAL"));
        if (mMultiProtocol)
            generateMultiProtocolCobDefines();
        writeClosingBlock();
        // The previous file is replaced only by a complete new one.
        if (!mWriter->commit())
            setGeneratorError(mWriter->errorText());
    } else {
        setGeneratorError(mWriter->errorText());
    }
    // Runs after success and failure alike. Dropping the object cache makes the next job read the
    // database again instead of answering from old rows.
    mWriter.reset();
    mObjects.reset();
    finishJob();
}

bool DefineHeaderGenerator::prepareOutputFile()
{
    // The only way this function fails. Nothing has been written by then, and doJob() reports the
    // writer's error text.
    if (!mWriter->open())
        return false;
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();

    QString date;
    if (mForm.userDateFormat) {
        const QSettings settings = ToolSettings::settings();
        // An empty format (the settings dialog stores what it shows) means the default.
        QString format = settings.value(QStringLiteral("General/date_time_format")).toString();
        if (format.trimmed().isEmpty())
            format = QStringLiteral("dd MM yyyy HH:mm:ss");
        date = QDateTime::currentDateTime().toString(format);
    } else {
        date = QDateTime::currentDateTime().toString(Qt::TextDate);
    }

    const QString appName = QCoreApplication::applicationName();
    w.print("/*\n"
            " * Stack definitions for $base$ - generated by $application$ $version$$variant$\n"
            " * $date$",
            { { "base", CText::comment(mBaseName) },
              { "application", CText::comment(appName) },
              { "version", CText::comment(mAppVersion) },
              { "variant", QString::fromLatin1(mForm.variantTag) },
              { "date", CText::comment(date) } });
    w.print(mForm.userDateFormat ? " */\n\n" : "\n */\n\n");
    w.print("/* protect against multiple inclusion of the file */\n"
            "#ifndef GEN_DEFINE_H\n"
            "#define GEN_DEFINE_H 1\n"
            "\n");

    // Two decimal digits for each of the first three parts: "0x010203ul".
    const QStringList versionParts = mAppVersion.split(QLatin1Char('.'));
    // A part the version lacks is an empty string and becomes "00". The decimal digits are placed
    // unchanged into the hexadecimal literal, so "3.12" gives 0x031200ul and the 12 reads as 0x12.
    auto versionPart = [&](int i) {
        return QStringLiteral("%1").arg(decimal(versionParts.value(i)) & 0xFF, 2, 10, QLatin1Char('0'));
    };
    const QString version = QStringLiteral("0x%1%2%3ul").arg(versionPart(0), versionPart(1), versionPart(2));

    QString toolName = appName.toUpper();
    toolName.replace(QLatin1Char(' '), QLatin1Char('_'));

    w.print("/* some information about the tool that has generated this file */\n"
            "#define GEN_TOOL_NAME\t$name$\n"
            "#define GEN_TOOL_VERSION\t$version$\n",
            { { "name", toolName }, { "version", version } });

    // These three flags decide which structure versions are written. Lines with an id of 32 or
    // more do not count, so a protocol used only there gets no version define.
    bool canopen = false;
    bool j1939Line = false;
    bool rawCan = false;
    for (const ProjectOptions::Line& line : project.lines) {
        if (line.id >= 32)
            continue;
        canopen = canopen || line.isCANopen();
        j1939Line = j1939Line || line.isJ1939();
        rawCan = rawCan || line.isRawCan();
    }

    // Both stacks' headers carry the classic stack's structure versions.
    CommonGeneratorHelper versions(mDatabase.data(), project);
    auto structVersion = [&versions](int kind) { return QStringLiteral("%1u").arg(versions.initStructVersion(kind)); };
    const QString separator = QStringLiteral(" \t");
    w.line(QStringLiteral("/* init struct versions */"));
    w.define(QStringLiteral("GEN_COMMON_INIT_STRUCT_VERSION"), structVersion(0), separator);
    // Only the low byte of each setting is looked at: 0x0100 counts as not supported.
    if ((project.udsServerSupported & 0xFF) != 0 || (project.udsClientSupported & 0xFF) != 0)
        w.define(QStringLiteral("GEN_UDS_INIT_STRUCT_VERSION"), structVersion(5), separator);
    if (canopen)
        w.define(QStringLiteral("GEN_CANOPEN_INIT_STRUCT_VERSION"), structVersion(2), separator);
    if (j1939Line)
        w.define(QStringLiteral("GEN_J1939_INIT_STRUCT_VERSION"), structVersion(3), separator);
    // Matches doJob(), which leaves out the raw CAN section under the same boot loader condition.
    if (rawCan && !(mForm.bootLoader && project.udsBootloader))
        w.define(QStringLiteral("GEN_RAWCAN_INIT_STRUCT_VERSION"), structVersion(1), separator);
    w.line();
    return true;
}

// Walks through the old header and collects the lines between the markers; several sections are
// joined in file order. A file that is missing or cannot be opened gives an empty string. The
// markers must fill their line exactly, apart from upper and lower case: an indented marker is
// taken as ordinary text.
QString DefineHeaderGenerator::extractUserSection()
{
    QString result;
    QFile file(outputPath());
    if (!file.exists() || !QFileInfo(file).isReadable() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inside = false;
    // Where the text of a section begins whose end marker has not come yet.
    qsizetype openSection = -1;
    for (;;) {
        const QString line = in.readLine();
        // A null string marks the end of the file, whereas a blank line is empty but not null. The
        // loop is left only at its bottom, so an open section gains one more empty line here,
        // which the trimming below removes.
        const bool atEnd = line.isNull();
        const bool endMarker = line.compare(kEndMarker, Qt::CaseInsensitive) == 0;
        bool appended = false;
        if (inside && !endMarker) {
            result += line + QLatin1Char('\n');
            appended = true;
        }
        if (endMarker)
            openSection = -1;
        // The state for the next line: it belongs to the section when this one was the start
        // marker or was itself kept. For start marker, "a", "b", end marker the result is
        // "a\nb\n", without the markers.
        inside = line.compare(kStartMarker, Qt::CaseInsensitive) == 0 || appended;
        if (line.compare(kStartMarker, Qt::CaseInsensitive) == 0)
            openSection = result.size();
        if (atEnd)
            break;
    }
    if (openSection >= 0) {
        // The end marker is missing: the section ran to the end of the file
        // and took the file's closing lines with it. Keep the user's text
        // only, so that the new file closes its include guard once.
        QStringList lines = result.mid(openSection).split(QLatin1Char('\n'));
        static const QRegularExpression guardEnd(QStringLiteral("^\\s*#\\s*endif\\b.*\\bGEN_DEFINE_H\\b"));
        while (!lines.isEmpty() && (lines.last().trimmed().isEmpty() || guardEnd.match(lines.last()).hasMatch()))
            lines.removeLast();
        // Sections closed earlier are kept untouched in front of the trimmed one. The line end is
        // added back only when text remains, so that the end marker later starts on its own line.
        result = result.left(openSection) + (lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        noteWarning(tr("The user section of the existing gen_define.h has no end marker (%1): the lines after the "
                       "start marker are kept as the user section, without the closing #endif.")
                        .arg(kEndMarker));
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
        // The first line that mentions the macro decides, even if it is not a define.
        if (!line.contains(QLatin1String("GEN_GENERATION_COUNT")))
            continue;
        // Takes the text after the last tab and cuts the two-character suffix: "41ul" gives 41,
        // and this run then writes 42ul. A single character is left whole, as it has no suffix to
        // cut.
        QString value = line.split(QLatin1Char('\t')).last();
        if (value.size() > 1)
            value.chop(2);
        return quint32(cStyle(value));
    }
}

bool DefineHeaderGenerator::writeApplicationDefines()
{
    CodeWriter& w = *mWriter;
    const ProjectOptions& project = options();
    const QString userDefines = project.userDefines;
    // A text of one character is treated like an empty one, and the block with its two comments is
    // left out.
    if (userDefines.size() > 1)
        w.print("/* application-specific defines as defined in Varnafold */\n"
                "$defines$\n"
                "/* end of application-specific defines */\n"
                "\n",
                { { "defines", userDefines } });
    // The header itself carries the count from run to run. Without a previous header it starts at
    // 1, and it does so again after a run with the option off, since that run writes no count. As
    // a 32-bit value it goes from 4294967295 to 0.
    if (project.generationCounter)
        w.define(QStringLiteral("GEN_GENERATION_COUNT"), QStringLiteral("%1ul").arg(quint32(mGenerationCount + 1)));
    if (mForm.overwritePredefined && project.overwritesPredefinedConnectionSet())
        w.define(QStringLiteral("GEN_OVERWRITE_PREDEF_CONN_SET"), QStringLiteral("1u"));
    return true;
}

void DefineHeaderGenerator::writeClosingBlock()
{
    // The section text brings its own final line end, which puts the end marker on a line by
    // itself. An empty section becomes one blank line, which the next run reads back as "\n", so
    // repeated runs do not make it grow.
    mWriter->print("/* do not modify comments starting with 'user-specific section:' */\n"
                   "$start$\n"
                   "$section$"
                   "$end$\n"
                   "\n"
                   "#endif /* GEN_DEFINE_H */\n",
                   { { "start", kStartMarker },
                     { "section", mUserSection.isEmpty() ? QStringLiteral("\n") : mUserSection },
                     { "end", kEndMarker } });
}

QString DefineHeaderGenerator::unsignedCount(quint64 value)
{
    return QStringLiteral("%1u").arg(value);
}

QString DefineHeaderGenerator::spacedCountList(const QList<quint16>& values)
{
    QStringList counts;
    for (const quint16 value : values)
        counts.append(unsignedCount(value));
    // An empty list gives an empty string, not a lone blank.
    return values.isEmpty() ? QString() : QLatin1Char(' ') + counts.join(QStringLiteral(", "));
}
