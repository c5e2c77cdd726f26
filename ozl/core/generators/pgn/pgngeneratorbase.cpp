/*
 * Generates "gen_pgn.c" for the lines of a project: start() stores the address claim in the
 * database and launches the job, and doJob() writes the file section by section through mWriter.
 * Managed variables come first, because that pass fills the index from which mapping tables and
 * NAME initialisation take references such as &mv_u8[3]. After that each C section refers to
 * earlier ones: configuration rows to mapping tables, j1939Config to the rows, j1939StackInit to
 * j1939Config. Stack differences come from kPgnForms and from virtual methods of the subclasses.
 */
#include "pgngeneratorbase.h"

#include "codewriter.h"
#include "cohelper.h"
#include "ctext.h"
#include "stacktypemacro.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QStringBuilder>
#include <QThread>

#include <type_traits>

namespace {

// Describes one generated C array that holds the managed variables of one C type.
struct ArrayInfo
{
    const char* name;
    const char* type;
    int bits;
    bool isSigned;
    // Literal suffix put behind the cast value, as in (UNSIGNED16)65535u. It is empty for mv_u64,
    // whose values are written by formatValueMacro() instead.
    const char* suffix;
};

// Indexed by ManagedArray, so the rows have to keep the order of that enumeration. It is also the
// order in which the arrays appear in the C file.
const ArrayInfo kArrays[PGNGeneratorBase::NoManagedArray] = {
    { "mv_u8", "UNSIGNED8", 8, false, "u" },
    { "mv_i8", "INTEGER8", 8, true, "" },
    { "mv_u16", "UNSIGNED16", 16, false, "u" },
    { "mv_i16", "INTEGER16", 16, true, "" },
    { "mv_u32", "UNSIGNED32", 32, false, "UL" },
    { "mv_i32", "INTEGER32", 32, true, "L" },
    { "mv_u64", "UNSIGNED64", 64, false, "" },
};

// Shifting a 64-bit value by 64 is undefined in C++, hence the separate case. A width of 16 gives
// 0xFFFF, a width of 0 gives 0.
quint64 widthMask(int bits)
{
    return bits >= 64 ? ~quint64(0) : ((quint64(1) << bits) - 1);
}

// Turns the masked bits of a stored value back into a signed number. For 8 bits and 0xFF the sign
// bit is 0x80: 0xFF ^ 0x80 is 0x7F, and 0x7F - 0x80 is -1. For 0x7F the same steps give 0xFF -
// 0x80, which is 127. `bits` has to be at least 1.
qint64 signExtended(quint64 value, int bits)
{
    if (bits >= 64)
        return qint64(value);
    const quint64 sign = quint64(1) << (bits - 1);
    value &= widthMask(bits);
    return qint64((value ^ sign) - sign);
}

// The order in which the run-time initialisation assigns the NAME fields.
const PGNGeneratorBase::NameField* const kNameInitOrder[] = {
    &AddressClaim::nameFields[0], &AddressClaim::nameFields[1], &AddressClaim::nameFields[3],
    &AddressClaim::nameFields[2], &AddressClaim::nameFields[4], &AddressClaim::nameFields[6],
    &AddressClaim::nameFields[7], &AddressClaim::nameFields[9], &AddressClaim::nameFields[8],
};

// The initialisers are positional: a new StackForm member needs a value at the same place in both
// rows. form() selects the rows by number, classic first and V4 second.
const PGNGeneratorBase::StackForm kPgnForms[] = {
    { ProjectOptions::Stack::Classic,
      "", "CO", "iso_tp.h", false, false, "commonStackInit", "CO", "J1939_RECEIVE_PGN_CNT",
      true, false, false, false },
    { ProjectOptions::Stack::V4,
      " (V4)", "CORE", "core_isotp.h", true, true, "coreStackInit", "CAN", "J1939_RECEIVE_PGN_CFG_CNT",
      false, true, true, true },
};

const QString kPgnFileName = QStringLiteral("gen_pgn.c");

} // namespace

const PGNGeneratorBase::StackForm& PGNGeneratorBase::form(ProjectOptions::Stack stack)
{
    return kPgnForms[stack == ProjectOptions::Stack::V4 ? 1 : 0];
}

// Orders by number, then direction, then rawCan. The last two are needed because the number alone
// is ambiguous: the same PGN can be received and transmitted on a line, and a CAN identifier can
// have the same value as a PGN.
bool PGNGeneratorBase::ManagedKey::operator<(const ManagedKey& other) const
{
    if (number != other.number)
        return number < other.number;
    if (direction != other.direction)
        return direction < other.direction;
    return rawCan < other.rawCan;
}

PGNGeneratorBase::PGNGeneratorBase(ProjectOptions::Stack stack)
    : mForm(form(stack))
{
}

PGNGeneratorBase::~PGNGeneratorBase() = default;

quint64 PGNGeneratorBase::spnKey(quint8 line, quint32 pgnOrCanId, quint32 spnOrNumber)
{
    return (quint64(line) << 56) + (quint64(pgnOrCanId) << 24) + quint64(spnOrNumber & 0xFFFFFFu);
}

// Several data types share one array. A type without a case, such as the string types 10, 15, 120
// and 121, gets no managed variable, and its mapping entry then becomes the null reference.
PGNGeneratorBase::ManagedArray PGNGeneratorBase::managedArrayOf(quint16 dataType)
{
    switch (dataType) {
    case 1: case 5:
    case 100: case 101: case 102: case 103: case 104: case 105:
        return MvU8;
    case 2:
        return MvI8;
    case 6:
    case 106: case 107: case 108: case 109: case 110: case 111: case 112:
        return MvU16;
    case 3:
        return MvI16;
    case 7: case 22:
    case 117: case 118: case 119: case 129:
        return MvU32;
    case 4: case 16:
        return MvI32;
    case 24: case 25: case 26: case 27:
        return MvU64;
    default:
        return NoManagedArray;
    }
}

QString PGNGeneratorBase::managedArrayName(ManagedArray array)
{
    // NoManagedArray is the size of kArrays, so the comparison also keeps the lookup inside the
    // table.
    return array < NoManagedArray ? QString::fromLatin1(kArrays[array].name) : QString();
}

int PGNGeneratorBase::managedArrayBits(ManagedArray array)
{
    return array < NoManagedArray ? kArrays[array].bits : 0;
}

void PGNGeneratorBase::setWriter(CodeWriter* writer)
{
    mWriter = writer;
}

CodeWriter* PGNGeneratorBase::writer() const
{
    return mWriter;
}

// The flag is only raised here, not lowered. mappedPgns() passes it to the database query, so
// doJob() calls this before the first section asks for PGNs.
void PGNGeneratorBase::readSafetySupport()
{
    if (options().safety())
        mSafetySupport = true;
}

bool PGNGeneratorBase::safetySupport() const
{
    return mSafetySupport;
}

// ---- lines -----------------------------------------------------------------

bool PGNGeneratorBase::isJ1939Line(quint8 line)
{
    return options().line(line).isJ1939(mForm.stack);
}

bool PGNGeneratorBase::isRawCanLine(quint8 line)
{
    return options().line(line).isRawCan(mForm.stack);
}

// The lines that the sections of the file cover: the nodes of the database with a number below 32,
// in the order the database returns them. Without a database the list is empty.
QList<quint8> PGNGeneratorBase::generatedLines()
{
    QList<quint8> lines;
    if (!mDatabase)
        return lines;
    for (const quint8 line : mDatabase->getNodes()) {
        if (line < 32)
            lines.append(line);
    }
    return lines;
}

QList<quint8> PGNGeneratorBase::j1939Lines()
{
    QList<quint8> lines;
    for (const quint8 line : generatedLines()) {
        if (isJ1939Line(line))
            lines.append(line);
    }
    return lines;
}

QList<quint32> PGNGeneratorBase::mappedPgns(quint8 line, quint8 direction)
{
    if (!mDatabase || !isJ1939Line(line))
        return {};
    QList<quint32> pgns = mDatabase->getPGNs(line, direction, mSafetySupport);
    // The address claim is kept for transmission only, so a received claim gets neither managed
    // variables nor a mapping table.
    if (direction == Receive)
        pgns.removeAll(AddressClaimPgn);
    return pgns;
}

// The PGNs that get a row in the configuration tables. The address claim is taken out of the
// transmit list too, because writeNamePgnConfig() writes its row separately as addrTrCfg.
QList<quint32> PGNGeneratorBase::configuredPgns(quint8 line, quint8 direction)
{
    QList<quint32> pgns = mappedPgns(line, direction);
    pgns.removeAll(AddressClaimPgn);
    return pgns;
}

QList<quint32> PGNGeneratorBase::mappedCanIds(quint8 line, quint8 direction)
{
    if (!mDatabase || !isRawCanLine(line))
        return {};
    return mDatabase->getCANIDs(line, direction);
}

QString PGNGeneratorBase::linePrefix(bool multiLine, quint8 line)
{
    return multiLine ? QStringLiteral("l%1_").arg(line) : QString();
}

QString PGNGeneratorBase::lineSuffix(bool multiLine, quint8 line)
{
    return multiLine ? QStringLiteral("_l%1").arg(line) : QString();
}

QString PGNGeneratorBase::hexNumber(quint32 number)
{
    // Pads to at least four digits and does not cut longer numbers: 254 becomes 0x00fe and 65536
    // becomes 0x10000.
    return QStringLiteral("0x%1").arg(number, 4, 16, QLatin1Char('0'));
}

QString PGNGeneratorBase::commentText(const QString& text)
{
    return CText::comment(text);
}

bool PGNGeneratorBase::isStringType(quint16 dataType)
{
    return dataType == 120 || dataType == 121 || dataType == 10 || dataType == 15;
}

// A string type has no length of its own, so its size comes from the record; for other types the
// configured size is ignored in favour of the length of the data type.
int PGNGeneratorBase::mappedBits(quint16 dataType, quint16 bitSize)
{
    return isStringType(dataType) ? int(bitSize) : int(COHelper::getDataLengthBits(dataType));
}

// Returns one start bit per SPN, in list order. For V4 these are the configured positions. For the
// classic stack they are running sums, so SPNs of 8, 16 and 8 bits start at 0, 8 and 24 whatever
// their records say.
QList<int> PGNGeneratorBase::packedStartBits(const QList<ObjectDataBase::SPN>& spns, ProjectOptions::Stack stack)
{
    QList<int> starts;
    int next = 0;
    for (const ObjectDataBase::SPN& spn : spns) {
        starts << (stack == ProjectOptions::Stack::V4 ? int(spn.bitposition) : next);
        next += mappedBits(spn.datatype, spn.bitsize);
    }
    return starts;
}

// Adds the operator only when the text contains neither & nor *: "speed" becomes "&speed", while
// "&mv_u8[3]" and "*pSpeed" stay as they are. The search covers the whole text, not just its first
// character.
QString PGNGeneratorBase::addressOf(const QString& reference)
{
    if (reference.contains(QLatin1Char('&')) || reference.contains(QLatin1Char('*')))
        return reference;
    return QString(QLatin1Char('&') % reference);
}

// Keeps the user's spelling, such as 0x12u, when it is an unsigned literal that fits the width.
// Otherwise the number is cut to the width, so "300" for 8 bits becomes 300 & 255 = 44, and text
// that is no number becomes 0.
QString PGNGeneratorBase::constantText(const QString& text, int bits)
{
    const QString trimmed = text.trimmed();
    QString digits = trimmed;
    // toULongLong() rejects a trailing u, so it is removed for the conversion; the returned text
    // still has it.
    if (digits.endsWith(QLatin1Char('u')) || digits.endsWith(QLatin1Char('U')))
        digits.chop(1);
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 0);
    const quint64 mask = widthMask(bits);
    if (ok && CText::isUnsignedLiteral(trimmed) && value <= mask)
        return trimmed;
    return QString::number(ok ? (value & mask) : 0);
}

// `previous` is both input and output: it carries the address of the line before into this call.
// Text that is no unsigned literal is replaced by 254 in each branch.
QString PGNGeneratorBase::startAddressText(bool multiLine, quint8 line, QString& previous)
{
    static const QString nullAddress = QStringLiteral("254");
    auto withSuffix = [](const QString& text) {
        return (text.endsWith(QLatin1Char('u')) || text.endsWith(QLatin1Char('U'))) ? text : text + QLatin1Char('u');
    };
    const PerLine<CLiteral>& setting = options().startAddress;
    if (!multiLine) {
        const QString text = setting.text().trimmed();
        previous = withSuffix(CText::isUnsignedLiteral(text) ? text : nullAddress);
        return previous;
    }
    if (setting.size() > 1) {
        if (line < setting.size()) {
            const QString text = setting.textAt(line).trimmed();
            previous = withSuffix(CText::isUnsignedLiteral(text) ? text : nullAddress);
        }
        return previous;
    }
    // A single configured address applies to all lines and is written without an added suffix.
    const QString text = setting.text().trimmed();
    previous = CText::isUnsignedLiteral(text) ? text : nullAddress;
    return previous;
}

// ---- generator interface -----------------------------------------------------

QString PGNGeneratorBase::outputPath() const
{
    return mOutputDirectory + QLatin1Char('/') + kPgnFileName;
}

bool PGNGeneratorBase::checkOutputWritable()
{
    return isFileWritable(outputPath());
}

int PGNGeneratorBase::start()
{
    // A call during a running job leaves the database alone and returns 5.
    if (mRunning)
        return 5;
    setObjectName(kPgnFileName);
    if (mDatabase) {
        // The address claim is written in the caller's thread, before the
        // job blocks the writers.
        const ObjectDataBase::StartWrites writes(mDatabase);
        // Opens the database for the address claim alone. Both switches are set back before
        // startJob(), so the job starts with writing blocked again.
        mDatabase->setBlocked(false);
        mDatabase->setBlockUpdates(true);
        declareIdentify(true);
        mDatabase->setBlocked(true);
        mDatabase->setBlockUpdates(false);
    }
    return startJob(kPgnFileName);
}

// Runs the job from reading the options to committing the file. Each way out goes through
// finishJob(), also when the job cannot begin or the stored numbers do not fit; in those cases no
// file is opened.
void PGNGeneratorBase::doJob()
{
    if (!beginJob() || !storedNumbersFit(generatedLines(), ProjectSnapshot::J1939 | ProjectSnapshot::RawCan)) {
        finishJob();
        return;
    }
    if (mForm.projectMultiLine)
        readGenerateML();
    const bool multiLine = options().multiLineCode(mForm.projectMultiLine);
    // spnComment() reads mMultiLine to decide whether the line number appears in the comments, so
    // this has to be settled before the managed variables are written.
    if (mForm.projectMultiLine || multiLine)
        mMultiLine = multiLine;
    readSafetySupport();

    CodeWriter writer(mOutputDirectory, kPgnFileName);
    writer.reserve(projectRowCount() * 128);
    if (writer.open()) {
        setWriter(&writer);
        writeHead();
        emit progress(25);
        // This pass has to stay ahead of the mapping tables: they look up their array slots in the
        // index it builds, and an SPN that is not found there is written as a null reference.
        writeManagedVariables(multiLine);
        writeMappingTables(multiLine);
        emit progress(50);
        writeTxPgnConfig(multiLine);
        emit progress(70);
        writeRxPgnConfig(multiLine);
        emit progress(90);
        writeNamePgnConfig(multiLine);
        writeJ1939Config(multiLine);
        writeStackInit(multiLine);
        // The writer is a local object, so the member pointer is cleared before the object goes
        // out of scope. Later calls of write() then do nothing.
        setWriter(nullptr);
        // Opening and committing can both fail; either error text is handed on as the generator's
        // error.
        if (!writer.commit())
            setGeneratorError(writer.errorText());
    } else {
        setGeneratorError(writer.errorText());
    }
    finishJob();
}

void PGNGeneratorBase::writeHead()
{
    // A file of this name in the output directory, whatever its content, leaves out the include of
    // stdlib.h.
    const bool noStdlib = QFileInfo::exists(QStringLiteral("%1/no_stdlib_include.txt").arg(mOutputDirectory));
    const ProjectOptions& project = options();
    CodeWriter& w = *mWriter;
    w.print("/*\n"
            " * J1939 PGN definitions for $base$ - generated by $application$ $version$$variant$\n"
            " * $date$\n"
            " */\n\n",
            { { "base", CText::comment(mBaseName) },
              { "application", CText::comment(QCoreApplication::applicationName()) },
              { "version", CText::comment(mAppVersion) },
              { "variant", QString::fromLatin1(mForm.variantTag) },
              { "date", QDateTime::currentDateTime().toString(Qt::TextDate) } });
    if (!noStdlib)
        w.print("#include <stdlib.h>\n\n");
    w.print("#include <gen_define.h>\n"
            "#include <j1939_j1939.h>\n");
    if (project.uds())
        w.print("#include <$isotp$>\n"
                "#include <uds_uds.h>\n",
                { { "isotp", QString::fromLatin1(mForm.isoTpHeader) } });
    w.print("#include <gen_extern_decl.h>\n\n");

    if (mForm.applicationHeaders) {
        const QStringList headers = CText::includeNames(project.applicationHeaders);
        if (!headers.isEmpty()) {
            w.print("/* application header file(s) */\n");
            for (const QString& header : headers)
                w.print("#include \"$header$\"\n", { { "header", header } });
            w.line();
        }
    }

    // These defaults follow the includes on purpose: a macro that one of the headers above already
    // defines is kept by the #ifndef. Moved in front of the includes, the defaults would take
    // effect first.
    w.print("/* definition of memory specifier */\n"
            "#ifndef $prefix$_CONST\n"
            "#define $prefix$_CONST const\n"
            "#endif\n"
            "\n"
            "/* definition of watchdog handle during initialization */\n"
            "#ifndef $prefix$_HANDLE_WATCHDOG\n"
            "#define $prefix$_HANDLE_WATCHDOG\n"
            "#endif /* $prefix$_HANDLE_WATCHDOG */\n"
            "\n"
            "\n",
            { { "prefix", QString::fromLatin1(mForm.prefix) } });
}

void PGNGeneratorBase::write(const QString& text)
{
    // Text is dropped without notice while no writer is set.
    if (mWriter)
        mWriter->raw(text);
}

// ---- address claiming --------------------------------------------------------

bool PGNGeneratorBase::declareIdentify(bool)
{
    if (!mDatabase)
        return true;
    for (const quint8 line : mDatabase->getNodes()) {
        if (line > 32)
            break;
        // A line that is not a J1939 line still gets the address claim when it has at least two
        // transmit PGNs; with none or one it is passed over.
        if (!isJ1939Line(line) && mDatabase->getPGNs(line, Transmit, false).size() < 2)
            continue;
        declareIdentifyLine(line);
    }
    return true;
}

// Stores the address claim PGN of a line and one SPN per NAME field in the database. The mapping
// tables and managed variables later read these records like those of other PGNs, so the values
// chosen here end up in the generated arrays.
void PGNGeneratorBase::declareIdentifyLine(quint8 line)
{
    const bool pgnWritten = mDatabase->addPGN(line, AddressClaimPgn, AddressClaim::record());
    qDebug() << Q_FUNC_INFO << "add Address Claiming PGN returns: " << pgnWritten;

    const bool addressCapable = options().name.addressCapable;
    bool spnWritten = false;
    quint8 position = 0;
    // The counter only advances for fields that are stored, so the positions stay without gaps
    // when the reserved entry is skipped.
    for (const NameField& field : AddressClaim::nameFields) {
        // The V4 stack maps the NAME itself and has no reserved entry.
        if (!mForm.nameReservedBit && field.spn == 0)
            continue;
        ObjectDataBase::SPN spn;
        // Positions keep the NAME order of the rows when they are read back.
        spn.pos = position++;
        spn.name = QString::fromLatin1(field.name);
        spn.desc = QString();
        spn.datatype = field.dataType;
        spn.pgnnumber = AddressClaimPgn;
        spn.direction = 0;
        spn.spnnumber = field.spn;
        spn.implementation = 0;
        spn.varname = QString();
        spn.bitposition = mForm.nameBitPositions ? field.bitPosition : 0;
        // SPN 2844 comes from the addressCapable option, one value for the whole project. A field
        // without a setting is 0, and the remaining fields read their own per-line option through
        // the member pointer.
        if (field.spn == 2844)
            spn.defaultvalue = addressCapable ? QStringLiteral("1") : QStringLiteral("0");
        else if (!field.setting)
            spn.defaultvalue = QStringLiteral("0");
        else
            spn.defaultvalue = (options().name.*field.setting).at(line);
        spnWritten = mDatabase->addSPN(line, AddressClaimPgn, Transmit, field.spn, spn);
    }
    qDebug() << Q_FUNC_INFO << "add Address Claiming last SPN returns: " << spnWritten;
}

// ---- managed variables -------------------------------------------------------

void PGNGeneratorBase::collectManagedVariable(const ManagedKey& key, ManagedArray array, quint64 value)
{
    QList<ManagedEntry>& entries = mManagedEntries[array];
    ManagedEntry entry;
    // Cutting the value to the array width makes negative defaults storable: -1 for mv_i8 is kept
    // as 0xFF, and writeManagedArrays() extends the sign again when it prints the number.
    entry.value = value & widthMask(kArrays[array].bits);
    entry.key = key.number;
    // The size before the append is the index of the new entry, so these two statements must not
    // change places.
    mManagedVariableIndex.insert(key, ManagedSlot { array, quint16(entries.size()) });
    entries.append(entry);
}

bool PGNGeneratorBase::writeManagedVariables(bool)
{
    if (!mDatabase)
        return true;
    // Slot numbers are positions in these lists, so a repeated run has to begin with empty ones.
    for (QList<ManagedEntry>& entries : mManagedEntries)
        entries.clear();

    for (const quint8 line : generatedLines()) {
        const QList<quint32> anyPgn = mDatabase->getPGNs(line, 0, false);
        if (anyPgn.isEmpty() && mDatabase->getCANIDs(line, 0).isEmpty())
            continue;
        mDatabase->cacheAllSPNs(line);
        // The order of lines, directions, and PGNs before CAN identifiers determines the slot
        // numbers. Changing it renumbers the generated arrays, though the references stay
        // consistent because they come from the index.
        for (const quint8 direction : { Receive, Transmit }) {
            collectPgnManagedVariables(line, direction);
            collectCanIdManagedVariables(line, direction);
        }
    }
    mDatabase->clearSPNCache();
    writeManagedArrays();
    return true;
}

// The managed SPNs of the line's PGNs, with "not available" as their value
// (the address claim: its default); a multi-source PGN has one variable
// per source.
void PGNGeneratorBase::collectPgnManagedVariables(quint8 line, quint8 direction)
{
    for (const quint32 pgn : mappedPgns(line, direction)) {
        int instances = 1;
        // Only stacks with multi-source instances read the PGN record here; a source count of 0 or
        // 1 leaves one variable.
        if (mForm.multiSourceInstances) {
            ObjectDataBase::PGN record;
            if (mDatabase->getPGNData(line, pgn, direction, record) && record.multisourceaddress > 1)
                instances = record.multisourceaddress;
        }
        for (const quint32 number : mDatabase->getSPNs(line, pgn, direction)) {
            ObjectDataBase::SPN spn;
            // Only implementation 0 is managed. With another value the SPN refers to the variable
            // named in its record, see entryReference(), and needs no slot.
            if (!mDatabase->getSPNData(line, pgn, direction, number, spn) || spn.implementation != 0)
                continue;
            const ManagedArray array = managedArrayOf(spn.datatype);
            if (array == NoManagedArray)
                continue;
            quint64 value;
            if (pgn == AddressClaimPgn) {
                value = CText::toUnsigned(spn.defaultvalue);
            } else {
                // All bits set: the J1939 value for "not available".
                const int bits = COHelper::getDataLengthBits(spn.datatype);
                // The mask follows the length of the data type, not the width of the array: a type
                // of 4 bits kept in mv_u8 starts at 15, not 255. 64-bit arrays and types without a
                // known length get all 64 bits, which collectManagedVariable() then cuts to the
                // array.
                value = (array == MvU64 || bits <= 0) ? ~quint64(0) : widthMask(bits);
            }
            const ManagedKey key { spnKey(line, pgn, number), direction, false };
            // Instances of a multi-source PGN follow each other; the
            // index names the first.
            const int first = mManagedEntries[array].size();
            for (int i = 0; i < instances; ++i)
                collectManagedVariable(key, array, value);
            // Each call in the loop overwrites the index entry with its own slot. With five
            // entries present and three instances the loop fills slots 5, 6 and 7 and leaves 7 in
            // the index; this puts 5 back.
            mManagedVariableIndex.insert(key, ManagedSlot { array, quint16(first) });
        }
    }
}

// The managed data elements of the line's CAN-IDs, with their default values.
void PGNGeneratorBase::collectCanIdManagedVariables(quint8 line, quint8 direction)
{
    for (const quint32 canId : mappedCanIds(line, direction)) {
        for (const quint32 number : mDatabase->getDataElements(line, canId, direction)) {
            ObjectDataBase::DataElement element;
            if (!mDatabase->getDataElementData(line, canId, direction, number, element)
                || element.implementation != 0)
                continue;
            const ManagedArray array = managedArrayOf(element.datatype);
            if (array == NoManagedArray)
                continue;
            quint64 value = 0;
            // Signed defaults are parsed as signed numbers so that a text like "-5" is accepted;
            // for mv_i8 it is stored as 0xFB. Text that is no number gives 0.
            if (kArrays[array].isSigned) {
                bool ok = false;
                const qint64 signedValue = element.defaultvalue.trimmed().toLongLong(&ok, 0);
                value = ok ? quint64(signedValue) : 0;
            } else {
                value = CText::toUnsigned(element.defaultvalue);
            }
            // The key is marked as raw CAN, so it cannot meet the key of a PGN with the same
            // number.
            collectManagedVariable(ManagedKey { spnKey(line, canId, number), direction, true }, array, value);
        }
    }
}

// Writes the collected entries as static C arrays. The position of a value in its array is the
// index that the mapping tables use, so the entries must be written in the order they were
// collected.
void PGNGeneratorBase::writeManagedArrays()
{
    CodeWriter scratch;
    CodeWriter& out = mWriter ? *mWriter : scratch;
    out.print("\n/* definition of managed variables */\n");
    const bool initialise = options().initStaticVariables;
    for (int a = 0; a < NoManagedArray; ++a) {
        const QList<ManagedEntry>& entries = mManagedEntries[a];
        // An array without entries is left out, which avoids a C array of length zero.
        if (entries.isEmpty())
            continue;
        const ArrayInfo& info = kArrays[a];
        const QLatin1String type(info.type);
        out.print("static $type$\t$name$[$size$]$open$\n",
                  { { "type", type },
                    { "name", QLatin1String(info.name) },
                    { "size", QString::number(entries.size()) },
                    { "open", initialise ? QStringLiteral("= {") : QStringLiteral(";") } });
        // Without static initialisation only the bare definition is written. The values of the
        // NAME fields are then assigned at run time by the statements of writeNameFieldInit().
        if (!initialise)
            continue;
        CodeWriter::Indent rows(out);
        for (int i = 0; i < entries.size(); ++i) {
            const ManagedEntry& entry = entries.at(i);
            // The cast and suffix give results such as (INTEGER8)-1 or (UNSIGNED16)65535u. The
            // last entry closes the initialiser itself, behind its comment.
            const QString value = a == MvU64 ? formatValueMacro(27, entry.value, 0)
                                             : QLatin1Char('(') + type + QLatin1Char(')')
                                                   + (info.isSigned ? QString::number(signExtended(entry.value, info.bits))
                                                                    : QString::number(entry.value))
                                                   + QLatin1String(info.suffix);
            out.print("$value$$comment$$end$\n",
                      { { "value", value },
                        { "comment", spnComment(entry.key) },
                        { "end", i + 1 < entries.size() ? QStringLiteral(",") : QStringLiteral("};") } });
        }
    }
}

PGNGeneratorBase::ManagedSlot PGNGeneratorBase::managedSlot(const ManagedKey& key) const
{
    // A key that was never collected yields a default slot; callers detect this by comparing its
    // array with NoManagedArray.
    return mManagedVariableIndex.value(key, ManagedSlot());
}

// Builds a reference such as &mv_u8[3] from the index. The data type is not needed, because the
// slot already names the array that was chosen when the variable was collected.
QString PGNGeneratorBase::mappingEntryPointer(quint8 line, quint32 pgnOrCanId, quint32 spnOrNumber, quint8 direction,
                                              int dataType, bool rawCan)
{
    Q_UNUSED(dataType)
    const ManagedSlot slot = managedSlot(ManagedKey { spnKey(line, pgnOrCanId, spnOrNumber), direction, rawCan });
    if (slot.array == NoManagedArray)
        return nullReference();
    return QStringLiteral("&%1[%2]").arg(managedArrayName(slot.array)).arg(slot.index);
}

QString PGNGeneratorBase::spnComment(quint64 key) const
{
    const quint64 line = key >> 56;
    const quint64 number = (key >> 24) & 0xFFFFFFFFu;
    const quint64 spn = key & 0xFFFFFFu;
    if (!mMultiLine)
        return QStringLiteral(" /* %1:%2 */").arg(number).arg(spn);
    return QStringLiteral(" /* %1-%2:%3 */").arg(line).arg(number).arg(spn);
}

QString PGNGeneratorBase::nameFieldInit(bool)
{
    CodeWriter text;
    writeNameFieldInit(text);
    return text.text();
}

// Writes one assignment per NAME field and line, for use inside j1939StackInit. It needs the index
// of writeManagedVariables(), and a field without a slot there is left out.
void PGNGeneratorBase::writeNameFieldInit(CodeWriter& out)
{
    if (!mDatabase)
        return;
    CodeWriter::Indent statements(out);
    const bool addressCapable = options().name.addressCapable;
    for (const quint8 line : generatedLines()) {
        if (mDatabase->getPGNs(line, 0, false).isEmpty())
            continue;
        for (const NameField* field : kNameInitOrder) {
            const ManagedSlot slot = managedSlot(ManagedKey { spnKey(line, AddressClaimPgn, field->spn), Transmit, false });
            if (slot.array == NoManagedArray)
                continue;
            QString value;
            // Here the setting is used without a null test, unlike in declareIdentifyLine(). An
            // entry of kNameInitOrder other than SPN 2844 therefore has to be a field that has a
            // setting.
            if (field->spn == 2844)
                value = addressCapable ? QStringLiteral("1") : QStringLiteral("0");
            else
                value = constantText((options().name.*field->setting).at(line), managedArrayBits(slot.array));
            out.print("$array$[$index$] = $value$;\n",
                      { { "array", managedArrayName(slot.array) }, { "index", QString::number(slot.index) }, { "value", value } });
        }
    }
}

// The stored numbers are used as indices into both name lists, so the order of the names must not
// change: trailer format 4 is J1939_ATF_MANU_FUNC_SAFETY_64. A number past the end of its list is
// written as INVALID_VALUE.
void PGNGeneratorBase::writeAssuranceFields(CodeWriter& out, const ObjectDataBase::PGN& pgn)
{
    static const char* const trailer[] = { "J1939_ATF_SAE_NONE", "J1939_ATF_MANU_CYBERSEC_32",
                                           "J1939_ATF_MANU_CYBERSEC_64", "J1939_ATF_MANU_FUNC_SAFETY_32",
                                           "J1939_ATF_MANU_FUNC_SAFETY_64", "J1939_ATF_MANU_FUNC_CYB_SAFE_32" };
    static const char* const assurance[] = { "J1939_ADT_NONE", "J1939_ADT_MANU_CYBERSEC",
                                             "J1939_ADT_MANU_FUNC_SAFETY", "J1939_ADT_MANU_FUNC_CYB_SAFE" };
    const char* invalid = "INVALID_VALUE";
    out.print("$trailer$,\n"
              "$assurance$,\n"
              "$size$u\n",
              { { "trailer", QLatin1String(pgn.FD_TrailerFormat < 6 ? trailer[pgn.FD_TrailerFormat] : invalid) },
                { "assurance", QLatin1String(pgn.FD_AssuranceType < 4 ? assurance[pgn.FD_AssuranceType] : invalid) },
                { "size", QString::number(pgn.FD_AssuranceDataSize) } });
}

// ---- groups and texts ------------------------------------------------------

template <typename Group, typename Visit>
void PGNGeneratorBase::forEachMappingGroup(quint8 line, quint8 direction, Visit&& visit)
{
    // One template serves PGNs and CAN identifiers; the group type decides at compile time which
    // queries are used. Each group is built completely before the visitor sees it, and it lives
    // only for that call.
    constexpr bool pgns = std::is_same_v<Group, PgnGroup>;
    for (const quint32 number : pgns ? mappedPgns(line, direction) : mappedCanIds(line, direction)) {
        Group group;
        group.number = number;
        group.record.direction = direction;
        QList<quint32> items;
        if constexpr (pgns) {
            group.record.number = number;
            mDatabase->getPGNData(line, number, direction, group.record);
            items = mDatabase->getSPNs(line, number, direction);
        } else {
            group.record.id = number;
            mDatabase->getCANIDData(line, number, direction, group.record);
            items = mDatabase->getDataElements(line, number, direction);
        }
        for (const quint32 item : items)
            group.items.append(groupItem<Group>(line, number, direction, item));
        visit(std::as_const(group));
    }
}

// Number, owner and direction are filled in before the query, and its result is not tested. The
// group thus keeps one item per listed number, which matters because writePgnConfigTable() takes
// its mapping count from the same list.
template <typename Group>
typename Group::Item PGNGeneratorBase::groupItem(quint8 line, quint32 number, quint8 direction, quint32 item)
{
    typename Group::Item record;
    record.direction = direction;
    if constexpr (std::is_same_v<Group, PgnGroup>) {
        record.spnnumber = item;
        record.pgnnumber = number;
        mDatabase->getSPNData(line, number, direction, item, record);
    } else {
        record.number = item;
        record.canid = number;
        mDatabase->getDataElementData(line, number, direction, item, record);
    }
    // A name that is no C variable is never written (the check reports
    // it); the table then refers to no variable.
    record.varname = CText::variableReference(record.varname);
    return record;
}

QString PGNGeneratorBase::nameComment(const QString& name)
{
    return name.isEmpty() ? QString() : QString(QLatin1String("\t/* ") % commentText(name) % QLatin1String(" */"));
}

QString PGNGeneratorBase::groupComment(const char* kind, quint32 number, const QString& name)
{
    // The name is inserted in the last arg() call, together with the hexadecimal number, so a "%1"
    // inside a name is not taken for a placeholder. PGN 61444 begins as "PGN 61444/0xf004".
    return QStringLiteral("/* %1 %2/%3 %4 */\n")
        .arg(QLatin1String(kind))
        .arg(number)
        .arg(hexNumber(number), commentText(name));
}

void PGNGeneratorBase::writeWatchdog(CodeWriter& out) const
{
    out.print("$prefix$_HANDLE_WATCHDOG\n", { { "prefix", QLatin1String(mForm.prefix) } });
}

void PGNGeneratorBase::writeReturnCheck(CodeWriter& out)
{
    out.print("if (retVal != RET_OK) {\n"
              "\treturn(retVal);\n"
              "}\n");
}

// ---- mapping tables ------------------------------------------------------------

QString PGNGeneratorBase::constQualifier() const
{
    // The blanks on both sides are needed because mappingTableHead() joins the qualifier directly
    // to the type name.
    return QStringLiteral(" %1_CONST ").arg(QLatin1String(mForm.prefix));
}

// Gives names like l1_rx_mapping_61444. writePgnConfigTable() puts the same name together from its
// own literals, so a change here has to be made there as well.
QString PGNGeneratorBase::mappingTableName(const QString& prefix, quint8 direction, quint32 number)
{
    return prefix + (direction == Receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_"))
         + QString::number(number);
}

QString PGNGeneratorBase::mappingTableHead(const QString& storage, const char* type, const QString& prefix,
                                           quint8 direction, quint32 number)
{
    return QStringLiteral("static ") + storage + QLatin1String(type) + QLatin1Char(' ')
         + mappingTableName(prefix, direction, number) + QStringLiteral("[] = {\n");
}

// Implementation 0 takes the managed slot, other values the variable name that groupItem() has
// already checked. An empty result becomes the null reference, so the row always has a first
// member.
QString PGNGeneratorBase::entryReference(quint8 line, quint32 pgn, quint8 direction, const ObjectDataBase::SPN& spn)
{
    const QString reference = spn.implementation == 0
            ? mappingEntryPointer(line, pgn, spn.spnnumber, direction, spn.datatype)
            : spn.varname;
    return reference.trimmed().isEmpty() ? nullReference() : reference;
}

QString PGNGeneratorBase::entryReference(quint8 line, quint32 canId, quint8 direction,
                                         const ObjectDataBase::DataElement& element)
{
    // Passes rawCan as true, matching the key under which collectCanIdManagedVariables() stored
    // the element.
    const QString reference = element.implementation == 0
            ? mappingEntryPointer(line, canId, element.number, direction, element.datatype, true)
            : element.varname;
    return reference.trimmed().isEmpty() ? nullReference() : reference;
}

// Writes the tables of each line, receive before transmit. The two line tests are independent, and
// the SPN cache is filled per line before its groups are read and cleared once at the end.
bool PGNGeneratorBase::writeMappingTables(bool multiLine)
{
    if (!mDatabase || !mWriter)
        return true;
    CodeWriter& out = *mWriter;
    out.print("\n/*  PGN Mapping Definitions */\n");
    for (const quint8 line : generatedLines()) {
        const QString prefix = linePrefix(multiLine, line);
        if (isJ1939Line(line)) {
            mDatabase->cacheAllSPNs(line);
            for (const quint8 direction : { Receive, Transmit }) {
                forEachMappingGroup<PgnGroup>(line, direction, [&](const PgnGroup& group) {
                    writePgnMappingTable(out, line, direction, prefix, group);
                });
            }
        }
        if (isRawCanLine(line)) {
            mDatabase->cacheAllSPNs(line);
            for (const quint8 direction : { Receive, Transmit }) {
                forEachMappingGroup<CanIdGroup>(line, direction, [&](const CanIdGroup& group) {
                    writeCanIdMappingTable(out, line, direction, prefix, group);
                });
            }
        }
    }
    mDatabase->clearSPNCache();
    return true;
}

void PGNGeneratorBase::writeCanIdMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                                              const CanIdGroup& group)
{
    // An identifier without data elements has no table (no array of
    // length zero): its configuration row points to none.
    if (group.items.isEmpty())
        return;
    out << groupComment("canid", group.number, group.record.name)
        << mappingTableHead(constQualifier(), "CORE_MAPPING_T", prefix, direction, group.number);
    for (int i = 0; i < group.items.size(); ++i) {
        const ObjectDataBase::DataElement& element = group.items.at(i);
        out << "\t{ " << addressOf(entryReference(line, group.number, direction, element));
        // The extra member exists only in stacks whose CAN identifier mapping carries bit
        // positions.
        if (mForm.canIdBitPositions)
            out << ", " << element.bitpos;
        out << ", " << mappedBits(element.datatype, element.bitsize) << "u, " << StackTypeMacro::coreMacro(element.datatype, StackTypeMacro::Table::ElementMapping) << " }"
            << nameComment(element.name) << (i + 1 < group.items.size() ? ",\n" : "\n");
    }
    out.print("};\n");
}

// ---- PGN configuration tables ------------------------------------------------

QString PGNGeneratorBase::receivePgnCountMacro() const
{
    return QString::fromLatin1(mForm.receivePgnCount);
}

void PGNGeneratorBase::writePgnTimeFields(CodeWriter& out, const ObjectDataBase::PGN& record)
{
    out.print("$cycle$u, /* cycletime in ms */ \n"
              "$inhibit$u, /* inhibit time in ms */ \n",
              { { "cycle", QString::number(record.cycletime_ms) }, { "inhibit", QString::number(record.inhibittime_ms) } });
}

// Writes one configuration array per J1939 line and direction. The PGN number and the pointer to
// the mapping table are written here; the remaining fields of each row come from
// writePgnConfigFields() of the stack's subclass.
void PGNGeneratorBase::writePgnConfigTable(bool multiLine, quint8 direction)
{
    CodeWriter& out = *mWriter;
    const bool receive = direction == Receive;
    const bool fd = options().canFd();
    out.line();
    for (const quint8 line : j1939Lines()) {
        const QString suffix = lineSuffix(multiLine, line);
        const QList<quint32> rows = configuredPgns(line, direction);
        // No array is written for a line without rows. writeJ1939Config() applies the same test
        // and writes 0 in place of the pointer, so both must agree.
        if (rows.isEmpty())
            continue;
        // Multi-line code uses the row count of the line itself, since one macro could not
        // describe lines of different length. Single-line code uses the count macro.
        const QString dimension = multiLine ? QString::number(rows.size())
                                            : (receive ? receivePgnCountMacro() : QStringLiteral("J1939_TRANSMIT_PGN_CNT"));
        out.print(receive ? "/*  RX PGN definitions */\n"
                            "$type$\tjPgnReceiveConfig$suffix$[$dimension$]= {\n"
                          : "/*  TX PGN definitions */\n"
                            "$type$\tjPgnTransmitConfig$suffix$[$dimension$] = {\n",
                  { { "type", pgnConfigType(receive ? RxPgnConfig : TxPgnConfig) },
                    { "suffix", suffix },
                    { "dimension", dimension } });

        PgnConfigRow row;
        row.table = linePrefix(multiLine, line)
                    + (receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_"));
        row.receive = receive;
        row.fd = fd;
        mDatabase->cacheAllSPNs(line);
        for (int i = 0; i < rows.size(); ++i) {
            row.pgn = rows.at(i);
            // The row object is reused for all PGNs of the line; the reset keeps values of the
            // previous PGN out of a record that cannot be read.
            row.record = ObjectDataBase::PGN();
            mDatabase->getPGNData(line, row.pgn, direction, row.record);
            // The stack walks exactly the rows of the mapping table.
            row.mappings = mDatabase->getSPNs(line, row.pgn, direction).size();
            out.print("    {\n");
            {
                CodeWriter::Indent fields(out);
                out.print("$pgn$u, /* PGN number */ \n"
                          "&$table$$pgn$[0], \n",
                          { { "pgn", QString::number(row.pgn) }, { "table", row.table } });
                writePgnConfigFields(out, row);
            }
            out.print(i + 1 < rows.size() ? "    },\n" : "    }\n");
        }
        mDatabase->clearSPNCache();
        out.print("};\n");
    }
}

bool PGNGeneratorBase::writeTxPgnConfig(bool multiLine)
{
    if (mDatabase && mWriter)
        writePgnConfigTable(multiLine, Transmit);
    return true;
}

bool PGNGeneratorBase::writeRxPgnConfig(bool multiLine)
{
    if (mDatabase && mWriter)
        writePgnConfigTable(multiLine, Receive);
    return true;
}

// Every J1939 line gets its addrTrCfg structure, also when the claim is not declared, because
// j1939Config takes its address unconditionally.
bool PGNGeneratorBase::writeNamePgnConfig(bool multiLine)
{
    if (!mDatabase || !mWriter)
        return true;
    CodeWriter& out = *mWriter;
    out.line();
    if (isJ1939Line(0))
        out.print("/*  J1939 device Identifiy information (NAME PGN) */\n");
    const bool fd = options().canFd();
    for (const quint8 line : j1939Lines()) {
        // Without the address claim in the project there is no table to refer to.
        const bool declared = mappedPgns(line, Transmit).contains(AddressClaimPgn);
        out.print("$type$\taddrTrCfg$suffix$ = {\n",
                  { { "type", pgnConfigType(NamePgnConfig) }, { "suffix", lineSuffix(multiLine, line) } });
        {
            CodeWriter::Indent fields(out);
            out.print("60928u, /* PGN number */\n");
            writeNamePgnConfigFields(out, linePrefix(multiLine, line), declared, fd);
        }
        out.print("};\n");
    }
    return true;
}

// ---- J1939 configuration -------------------------------------------------------

bool PGNGeneratorBase::writeJ1939Config(bool multiLine)
{
    // False means that no configuration was written: either there is no database or no generated
    // line is a J1939 line.
    if (!mDatabase)
        return false;
    CodeWriter scratch;
    CodeWriter& out = mWriter ? *mWriter : scratch;
    out.print("\n/*  J1939 PGN configuration */\n");
    QString receiveCount = receivePgnCountMacro();
    QString transmitCount = QStringLiteral("J1939_TRANSMIT_PGN_CNT");
    // Starts as the null address and is then carried from line to line in multi-line code, which
    // lets startAddressText() repeat the last address when the configured list is too short.
    // Single-line code resolves it once, before the loop.
    QString address = QStringLiteral("254");
    if (!multiLine)
        startAddressText(false, 0, address);

    bool written = false;
    for (const quint8 line : generatedLines()) {
        if (!isJ1939Line(line))
            continue;
        const QString suffix = lineSuffix(multiLine, line);
        const int transmitRows = configuredPgns(line, Transmit).size();
        const int receiveRows = configuredPgns(line, Receive).size();
        if (multiLine) {
            receiveCount = QString::number(receiveRows);
            transmitCount = QString::number(transmitRows);
            startAddressText(true, line, address);
        }
        out.print("J1939_CONFIG_T  j1939Config$suffix$ = {\n", { { "suffix", suffix } });
        {
            CodeWriter::Indent fields(out);
            // The fields are positional. A direction without rows gets 0 as its pointer, because
            // writePgnConfigTable() defined no array for it.
            out.print("$transmit$\n"
                      "$transmitCount$, \n"
                      "$receive$\n"
                      "$receiveCount$, \n"
                      "&addrTrCfg$suffix$,\n"
                      "$address$ \n",
                      { { "transmit", transmitRows > 0 ? QStringLiteral("&jPgnTransmitConfig") + suffix + QStringLiteral("[0],")
                                                       : QStringLiteral("0, ") },
                        { "transmitCount", transmitCount },
                        { "receive", receiveRows > 0 ? QStringLiteral("&jPgnReceiveConfig") + suffix + QStringLiteral("[0], ")
                                                     : QStringLiteral("0, ") },
                        { "receiveCount", receiveCount },
                        { "suffix", suffix },
                        { "address", address } });
        }
        out.print("};\n");
        written = true;
    }
    return written;
}

// ---- stack initialisation ----------------------------------------------------

void PGNGeneratorBase::writeStackInitHead(CodeWriter& out, bool multiLine, bool fd)
{
    // Opens the C function; the closing brace comes from writeStackInitTail(). The variable i is
    // declared only when writeFdModeCopy() will write a loop that uses it.
    out.print("RET_T j1939StackInit(\n"
              "\t$parameter$\n"
              "\t)\n"
              "{\n"
              "RET_T retVal;\n",
              { { "parameter", fd ? QStringLiteral("BOOL_T *pModes") : QStringLiteral("void") } });
    if (fd && multiLine)
        out.print("UNSIGNED8 i;\n");
}

void PGNGeneratorBase::writeFdModeCopy(CodeWriter& out, bool multiLine) const
{
    CodeWriter::Indent statements(out);
    // A caller that passes NULL keeps the modes already in commonInitVars. In multi-line code
    // pModes must point to as many entries as the line count macro says, since the loop reads them
    // all.
    out.print("if (pModes != NULL) {\n");
    {
        CodeWriter::Indent copy(out);
        if (multiLine)
            out.print("for (i = 0; i < $count$_MULTI_LINE_CNT; i++)  {\n"
                      "\tcommonInitVars.fdMode[i] = pModes[i];\n"
                      "}\n",
                      { { "count", QLatin1String(mForm.multiLineCount) } });
        else
            out.print("commonInitVars.fdMode[0] = pModes[0];\n");
    }
    out.print("}\n");
}

// The common stack comes up first, then the common part of J1939, then the lines. Each call is
// followed by a return check, so the generated function stops at the first failure and returns its
// code.
void PGNGeneratorBase::writeStackInitCalls(CodeWriter& out, bool multiLine)
{
    {
        CodeWriter::Indent statements(out);
        out.print("retVal = $init$(&commonInitVars);\n", { { "init", QLatin1String(mForm.stackInitCall) } });
        writeReturnCheck(out);
        writeWatchdog(out);
        out.print("retVal = j1939StackInit_common(&serviceInitVars);\n");
        writeReturnCheck(out);
    }
    writeStackInitTail(out, multiLine);
}

void PGNGeneratorBase::writeStackInitTail(CodeWriter& out, bool multiLine)
{
    const bool uds = options().uds();
    // The UDS calls come with their own indentation.
    auto udsCall = [&](const QString& call) {
        out.raw(call);
        out.raw("\n");
    };
    if (uds)
        udsCall(udsCommonInitCall());
    CodeWriter::Indent statements(out);
    writeWatchdog(out);
    // Variables defined without initial values need the NAME assigned here, ahead of the line
    // initialisation: the configuration passed to that call leads to them through addrTrCfg and
    // its mapping table.
    if (!options().initStaticVariables) {
        out.print("\n/* initilization of managed variables for address claiming */ \n");
        out.raw(nameFieldInit(true));
        out.raw("\n");
    }

    const QList<quint8> lines = j1939Lines();
    // Multi-line code initialises each J1939 line by number with its own configuration, followed
    // directly by its UDS call. Single-line code makes one call without a line number, and none
    // when there is no J1939 line.
    if (multiLine) {
        for (const quint8 line : lines) {
            out.print("retVal = j1939StackInit_line($line$, &j1939Config_l$line$);\n", { { "line", QString::number(line) } });
            writeReturnCheck(out);
            if (uds)
                udsCall(udsLineInitCall(line, true));
            writeWatchdog(out);
        }
    } else if (!lines.isEmpty()) {
        out.print("retVal = j1939StackInit_line(&j1939Config);\n");
        writeReturnCheck(out);
        if (uds) {
            udsCall(udsLineInitCall(0, false));
            writeWatchdog(out);
        }
    }
    writeWatchdog(out);

    // The object dictionary is set up after all lines have been initialised, per line in
    // multi-line code and with a single call otherwise.
    if (options().cia510Server) {
        out.print("\n/* initialize object dictionary for CiA510 server */\n");
        if (multiLine) {
            for (const quint8 line : lines) {
                out.print("retVal = j1939OdInit($line$);\n", { { "line", QString::number(line) } });
                writeReturnCheck(out);
                writeWatchdog(out);
            }
        } else {
            out.print("retVal = j1939OdInit();\n");
            writeReturnCheck(out);
        }
    }
    out.print("\nreturn RET_OK;\n");
    // Written raw, so that the brace closing the function does not take on the indentation still
    // active for the statements.
    out.raw("}\n");
}
