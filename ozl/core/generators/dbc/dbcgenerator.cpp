/*
 * Generates the J1939 DBC file of one line of the project, the one numbered mNode. start() puts
 * the address claim into the object database, or keeps it in mClaim when those writes are
 * deferred, and launches the job. doJob() then fills a CAN database through the canDb functions:
 * attribute definitions first, because messages and signals refer to their handles, then the
 * line's PGNs, then the fixed messages. The result goes to a temporary file and from there to the
 * target. The database handle, the definition handles, mRows and mMessageNames are shared by these
 * steps and set up anew for each job.
 */
#include "dbcgenerator.h"

#include "addressclaim.h"
#include "codewriter.h"
#include "cohelper.h"
#include "dbctext.h"
#include "objectdatabase.h"
#include "toolsettings.h"
#include "pgn/pgngeneratorbase.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <algorithm>

namespace {

constexpr quint32 kAddressClaimPgn = AddressClaim::Pgn;
constexpr quint8 kTransmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 kReceive = ObjectDataBase::DirectionReceive;

} // namespace

DBCGenerator::DBCGenerator()
{
    // The keys become the values of the SigType enum in defineAttributes(), and describeSignal()
    // picks 8, StringDelimiter, by number. Changing a key changes what the signals in the file
    // say.
    sigTypeNames = { { 0, QStringLiteral("Default") },       { 1, QStringLiteral("Range") },
                     { 2, QStringLiteral("RangeSigned") },   { 3, QStringLiteral("ASCII") },
                     { 4, QStringLiteral("Discrete") },      { 5, QStringLiteral("Control") },
                     { 6, QStringLiteral("ReferencePGN") },  { 7, QStringLiteral("DTC") },
                     { 8, QStringLiteral("StringDelimiter") }, { 9, QStringLiteral("StringLength") },
                     { 10, QStringLiteral("StringLengthControl") } };
}

DBCGenerator::~DBCGenerator()
{
    if (mDbHandle)
        canDbClose(mDbHandle);
}

QString DBCGenerator::targetName() const
{
    if (mMultiLine)
        return QStringLiteral("%1/%2_%3.dbc").arg(mOutputDirectory, mBaseName, QString::number(mNode));
    return QStringLiteral("%1/%2.dbc").arg(mOutputDirectory, mBaseName);
}

bool DBCGenerator::checkOutputWritable()
{
    return isFileWritable(targetName());
}

// Only the low byte counts as an address: a configured 0x180 becomes 0x80.
quint8 DBCGenerator::sourceAddressFor(const PerLine<CLiteral>& startAddress, quint8 line)
{
    return static_cast<quint8>(startAddress.at(line).number & 0xFF);
}

// Just logs a failed canDb call. Nothing is passed on to the job, so a caller that cannot go on
// without the result has to test the code itself.
void DBCGenerator::report(const char* operation, int result, const QByteArray& name)
{
    if (result == 0)
        return;
    if (name.isEmpty())
        qDebug() << "Error" << operation << result;
    else
        qDebug() << "Error" << operation << result << name;
}

// Returns 5 if a job is already running. In deferred mode the claim is captured in mClaim here and
// the object database is left untouched; otherwise the claim is written to it, with the database's
// block lifted just for these writes.
int DBCGenerator::start()
{
    if (mRunning)
        return 5;
    setObjectName(QStringLiteral("DBC File"));
    const QSettings settings = ToolSettings::settings();
    mImplInfo = settings.value(QStringLiteral("General/implinfo"), 0).toInt() == 1;
    if (mClaimDeferred) {
        mClaim = claimRecords();
    } else if (mDatabase) {
        const ObjectDataBase::StartWrites writes(mDatabase);
        mDatabase->setBlocked(false);
        declareIdentify();
        mDatabase->setBlocked(true);
    }
    return startJob(QStringLiteral("DBC File"));
}

// Has to be called before start(), which decides by this flag where the claim goes; it is refused
// while a job runs.
bool DBCGenerator::deferStartWrites()
{
    if (mRunning)
        return false;
    mClaimDeferred = true;
    return true;
}

// Builds the records again from the options rather than from mClaim, so the options must not have
// changed since start() if the stored claim is to match the one in the file.
void DBCGenerator::makeDeferredStartWrites()
{
    if (!mClaimDeferred || !mDatabase)
        return;
    const ObjectDataBase::StartWrites writes(mDatabase);
    declareIdentify();
}

DBCGenerator::Claim DBCGenerator::claimRecords() const
{
    Claim claim;
    claim.pgn = AddressClaim::record();
    const bool addressCapable = options().name.addressCapable;
    quint8 position = 0;
    for (const AddressClaim::NameField& field : AddressClaim::nameFields) {
        ObjectDataBase::SPN spn;
        // Positions keep the NAME layout when the rows are read back in pos order.
        spn.pos = position++;
        spn.name = QString::fromLatin1(field.name);
        spn.datatype = field.dataType;
        spn.pgnnumber = kAddressClaimPgn;
        spn.spnnumber = field.spn;
        spn.direction = 0;
        spn.implementation = 0;
        spn.bitsize = 0;
        spn.slot_df = 0;
        spn.bitposition = field.bitPosition;
        // SPN 2844 follows the separate address-capable option. A NAME field without a setting
        // gets 0, and the others take their option's value for this line through the member
        // pointer in the field table.
        if (field.spn == 2844)
            spn.defaultvalue = addressCapable ? QStringLiteral("1") : QStringLiteral("0");
        else if (!field.setting)
            spn.defaultvalue = QStringLiteral("0");
        else
            spn.defaultvalue = (options().name.*field.setting).at(mNode);
        claim.spns.append(spn);
    }
    return claim;
}

// Deletes the transmitted claim before adding it, so repeated runs replace the rows instead of
// piling them up. It stops at the first row that is refused and leaves those already added.
bool DBCGenerator::declareIdentify()
{
    if (!mDatabase)
        return false;
    mDatabase->deletePGN(mNode, kAddressClaimPgn, kTransmit);
    const Claim claim = claimRecords();
    if (!mDatabase->addPGN(mNode, kAddressClaimPgn, claim.pgn))
        return false;
    for (const ObjectDataBase::SPN& spn : claim.spns) {
        if (!mDatabase->addSPN(mNode, kAddressClaimPgn, kTransmit, spn.spnnumber, spn))
            return false;
    }
    return true;
}

// In deferred mode the stored list may lack the claim or still hold an earlier one. Removing and
// inserting it yields exactly one entry, which doJob() needs to write a single claim message.
QList<quint32> DBCGenerator::linePgns(quint8 direction) const
{
    QList<quint32> numbers = mDatabase->getPGNs(mNode, direction, false);
    if (!mClaimDeferred || direction != kTransmit)
        return numbers;
    // The line holds one claim once it is written, in number order.
    numbers.removeAll(kAddressClaimPgn);
    // lower_bound() relies on the numbers being in ascending order: with 59904 and 65226 in the
    // list, the claim's 60928 goes between them.
    numbers.insert(std::lower_bound(numbers.begin(), numbers.end(), kAddressClaimPgn), kAddressClaimPgn);
    return numbers;
}

// Opens a fresh CAN database and already writes it, still empty, to the temporary file, so an
// unusable path shows up before the real work. When a later step fails the handle stays open; the
// next call or the destructor closes it.
bool DBCGenerator::prepareOutputFile(QString& target, QString& tempName)
{
    qDebug() << "DBC prprae output";
    if (mDbHandle) {
        canDbClose(mDbHandle);
        mDbHandle = nullptr;
    }
    if (canDbOpen(&mDbHandle) != 0) {
        qDebug() << "Error open dbc Database";
        mDbHandle = nullptr;
        return false;
    }
    target = targetName();
    if (!mTempFile.isOpen() && !mTempFile.open())
        return false;
    // A temporary file has its final name only once it has been opened, so the name must not be
    // read earlier.
    tempName = mTempFile.fileName();
    const QByteArray name = QFile::encodeName(tempName);
    if (canDbCreate(mDbHandle, name.constData(), nullptr) != 0) {
        qDebug() << "Error create database";
        return false;
    }
    if (canDbWriteFile(mDbHandle, name.constData()) != 0) {
        qDebug() << "Error create dbc file";
        return false;
    }
    qDebug() << "Creating Done";
    return true;
}

void DBCGenerator::defineAttributes()
{
    // Creates a definition and gives it name, owner and type, each step only if the one before
    // succeeded. The output handle is cleared first and set last, so a failure leaves null rather
    // than a half-made definition or a handle from the closed database of an earlier job. The
    // owners used below are 1 database, 2 message and 4 signal; the types are 1 integer, 4 enum
    // and 5 string.
    auto define = [this](AttributeDefinitionHandle* out, const char* name, int owner, int type) -> bool {
        *out = nullptr;
        AttributeDefinitionHandle def = nullptr;
        int rc = canDbAddAttributeDefinition(mDbHandle, &def);
        report("canDbAddAttributeDefinition", rc);
        if (rc == 0) {
            rc = canDbSetAttributeDefinitionName(def, name);
            report("canDbSetAttributeDefinitionName", rc);
        }
        if (rc == 0) {
            rc = canDbSetAttributeDefinitionOwner(def, owner);
            report("canDbSetAttributeDefinitionOwner", rc);
        }
        if (rc == 0) {
            rc = canDbSetAttributeDefinitionType(def, type);
            report("canDbSetAttributeDefinitionType", rc);
        }
        if (rc == 0)
            *out = def;
        return rc == 0;
    };
    auto setInt = [this](AttributeDefinitionHandle def, qint32 dflt, qint32 min, qint32 max) {
        const int rc = canDbSetAttributeDefinitionInt(def, dflt, min, max);
        report("canDbSetAttributeDefinitionInt", rc);
        return rc == 0;
    };
    // The default is set after the entries because it names one of them. The first failure ends
    // the list and gives false.
    auto addEnum = [this](AttributeDefinitionHandle def, const QList<QPair<int, QByteArray>>& entries, qint32 dflt) {
        for (const auto& entry : entries) {
            const int rc = canDbAddAttributeDefinitionEnum(def, entry.second.constData(), entry.first);
            report("canDbAddAttributeDefinitionEnum", rc);
            if (rc != 0)
                return false;
        }
        const int rc = canDbSetAttributeDefinitionEnumDefault(def, dflt);
        report("canDbSetAttributeDefinitionEnumDefault", rc);
        return rc == 0;
    };

    AttributeDefinitionHandle protocol = nullptr;
    // The default stays empty and J1939 is set as the value on the database itself, so that the
    // file carries an explicit BA_ line for the protocol.
    if (define(&protocol, "ProtocolType", 1, 5)) {
        int rc = canDbSetAttributeDefinitionString(protocol, "");
        report("canDbSetAttributeDefinitionString", rc);
        AttributeHandle attr = nullptr;
        if (rc == 0) {
            rc = canDbAddDbAttribute(mDbHandle, protocol, &attr);
            report("canDbAddDbAttribute", rc);
        }
        if (rc == 0)
            report("canDbSetAttributeValueString", canDbSetAttributeValueString(attr, "J1939", 5));
    }
    if (define(&mAdhCycleTime, "GenMsgCycleTime", 2, 1))
        setInt(mAdhCycleTime, 0, 0, 3600000);
    // The file lists enum texts without numbers, so a value is the position of its text. The
    // reserved entries keep the places up to 8, the number addMessageHead() uses for
    // noMsgSendType.
    if (define(&mAdhSendType, "GenMsgSendType", 2, 4)) {
        addEnum(mAdhSendType,
                { { 0, "cyclic" }, { 1, "reserved" }, { 2, "cyclicIfActive" }, { 3, "reserved" }, { 4, "reserved" },
                  { 5, "reserved" }, { 6, "reserved" }, { 7, "reserved" }, { 8, "noMsgSendType" } },
                8);
    }
    if (define(&mAdhSigType, "SigType", 4, 4)) {
        QList<QPair<int, QByteArray>> entries;
        for (auto it = sigTypeNames.cbegin(); it != sigTypeNames.cend(); ++it)
            entries.append({ it.key(), it.value().toLatin1() });
        addEnum(mAdhSigType, entries, 0);
    }
    if (define(&mAdhVFrameFormat, "VFrameFormat", 2, 4))
        addEnum(mAdhVFrameFormat, { { 0, "StandardCAN" }, { 1, "ExtendedCAN" }, { 2, "reserved" }, { 3, "J1939PG" } }, 3);
    // 524287 is 2^19 - 1, the highest number that fits the 19 bits of an SPN.
    if (define(&mAdhSpn, "SPN", 4, 1))
        setInt(mAdhSpn, 0, 0, 524287);
    // These two are defined only when implementation details are wanted, so they are cleared here;
    // otherwise handles from an earlier job could survive. The variable name is defined only if
    // the type before it, with its enum, succeeded.
    mAdhImplType = mAdhVarName = nullptr;
    if (mImplInfo) {
        if (define(&mAdhImplType, "brisal_implementation_type", 4, 4) && addEnum(mAdhImplType, { { 0, "Managed" }, { 1, "Variable" } }, 0))
            define(&mAdhVarName, "brisal_variable_name", 4, 5);
    }
    if (define(&mAdhBitSize, "brisal_bitsize", 4, 1))
        setInt(mAdhBitSize, 64, 0, 5120);
}

namespace {

// Adds the attribute to the message and sets its value. A failure is only logged, so the message
// stays in the file without this attribute and readers fall back to the default.
void setMsgAttr(DBCGenerator* gen, MessageHandle msg, AttributeDefinitionHandle def, qint32 value)
{
    Q_UNUSED(gen)
    AttributeHandle attr = nullptr;
    int rc = canDbAddMsgAttribute(msg, def, &attr);
    if (rc == 0)
        rc = canDbSetAttributeValueInt(attr, value);
    if (rc != 0)
        qDebug() << "Error canDbAddMsgAttribute" << rc;
}

// Returns null on failure, so callers must test the result before they set a value.
AttributeHandle addSigAttr(SignalHandle sig, AttributeDefinitionHandle def)
{
    AttributeHandle attr = nullptr;
    const int rc = canDbAddSignalAttribute(sig, def, &attr);
    if (rc != 0) {
        qDebug() << "Error canDbAddSignalAttribute" << rc;
        return nullptr;
    }
    return attr;
}

void setSigAttr(SignalHandle sig, AttributeDefinitionHandle def, qint32 value)
{
    if (AttributeHandle attr = addSigAttr(sig, def)) {
        const int rc = canDbSetAttributeValueInt(attr, value);
        if (rc != 0)
            qDebug() << "Error canDbSetAttributeValueInt" << rc;
    }
}

} // namespace

// Adds one PGN with its signals. The deferred claim comes from mClaim, as its rows are not in the
// object database yet; for the others the PGN data is read from the database and the signals from
// the snapshot in mRows, which doJob() must have filled.
void DBCGenerator::addPgnMessage(quint32 pgn, quint8 direction, quint8 sourceAddress)
{
    const bool ownClaim = mClaimDeferred && pgn == kAddressClaimPgn && direction == kTransmit;
    ObjectDataBase::PGN data;
    if (ownClaim)
        data = mClaim.pgn;
    else
        mDatabase->getPGNData(mNode, pgn, direction, data);
    MessageHandle msg = addMessageHead(pgn, direction, sourceAddress, data);
    if (!msg)
        return;

    QList<ObjectDataBase::SPN> records;
    if (ownClaim) {
        records = mClaim.spns;
    } else {
        // A number without its record counts as an empty one.
        static const ObjectDataBase::SPN noSpn;
        const ProjectSnapshot::Line& rows = mRows.line(mNode);
        const QList<quint32> numbers = rows.spnNumbers(pgn, direction);
        records.reserve(numbers.size());
        for (const quint32 spnNumber : numbers) {
            const ObjectDataBase::SPN* spn = rows.spn(pgn, direction, spnNumber);
            records << (spn ? *spn : noSpn);
        }
    }
    // Whole bytes up to the last packed bit.
    int dlc = (addPgnSignals(msg, records) + 7) / 8;
    // 27 packed bits give (27 + 7) / 8 = 4 bytes, which classic CAN raises to 8. With CAN FD the 4
    // stays, and longer PGNs keep their real length in both cases.
    if (!mCanFd && dlc < 8)
        dlc = 8;
    report("canDbSetMsgDlc", canDbSetMsgDlc(msg, dlc));
}

// The message of a PGN with its name, identifier, comment and attributes;
// null when the database takes no message.
MessageHandle DBCGenerator::addMessageHead(quint32 pgn, quint8 direction, quint8 sourceAddress,
                                           const ObjectDataBase::PGN& data)
{
    MessageHandle msg = nullptr;
    const int rc = canDbAddMsg(mDbHandle, &msg);
    report("canDbAddMsg", rc);
    if (rc != 0)
        return nullptr;
    // A name the format can hold, once in the file.
    const QString pgnHex = QString::number(pgn, 16).toUpper();
    // The set of names lives for the whole job, so received and transmitted PGNs share it,
    // together with the names reserved for the fixed messages.
    const QByteArray name = mMessageNames.take(data.name, QLatin1String("PGN_"), pgnHex).toUtf8();
    report("canDbSetMsgName", canDbSetMsgName(msg, name.constData()), name);

    // Priority, PGN and a free address byte: priority 6 and PGN 0xFECA give 0x18FECA and, shifted,
    // 0x18FECA00. Transmitted with source address 0x80, that becomes 0x18FECA80.
    quint32 id = ((quint32(data.priority) << 18) + pgn) << 8;
    // The sender of a received PGN is not known here, so 0xFE, the null address, takes its place.
    // Below 0xF000 the PGN is sent to a destination, and the own address goes into that byte:
    // priority 6, PGN 0xEA00 and address 0x80 give 0x18EA80FE.
    if (direction == kReceive) {
        if (pgn < 0xF000)
            id += quint32(sourceAddress) << 8;
        id += 0xFE;
    } else {
        id += sourceAddress;
    }
    // Bit 31 marks the identifier as extended and is given both in the id and as the flag.
    report("canDbSetMsgId", canDbSetMsgId(msg, id + 0x80000000u, 0x80000000u));
    if (!data.desc.isEmpty()) {
        const QByteArray desc = data.desc.toUtf8();
        report("canDbSetMsgComment", canDbSetMsgComment(msg, desc.constData()));
    }
    setMsgAttr(this, msg, mAdhVFrameFormat, 3);
    // A PGN with a cycle time is marked cyclic (0), one without gets noMsgSendType (8) and leaves
    // the cycle time at its default of 0.
    if (data.cycletime_ms > 0) {
        setMsgAttr(this, msg, mAdhCycleTime, data.cycletime_ms);
        setMsgAttr(this, msg, mAdhSendType, 0);
    } else {
        setMsgAttr(this, msg, mAdhSendType, 8);
    }
    return msg;
}

// The signals of the SPNs, at the start bits and lengths as the generated
// gen_pgn.c packs them; the end of the last packed bit.
int DBCGenerator::addPgnSignals(MessageHandle msg, const QList<ObjectDataBase::SPN>& records)
{
    // Computed over all records, fillers included, since leaving one out would shift the signals
    // behind it. The result is used by the same index as the records.
    const QList<int> starts = PGNGeneratorBase::packedStartBits(records, options().stack);
    // Created per message, because signal names have to be unique only within their message.
    DbcNameSet signalNames;
    int endBit = 0;
    for (int i = 0; i < records.size(); ++i) {
        const ObjectDataBase::SPN& spn = records.at(i);
        const int start = starts.at(i);
        const int length = PGNGeneratorBase::mappedBits(spn.datatype, spn.bitsize);
        // Counted before fillers are skipped, so a filler at the end still adds to the message
        // length: a signal in bits 0 to 7 and a filler up to bit 63 give 64, not 8.
        endBit = qMax(endBit, start + length);
        // The fillers of gaps are gaps in the file.
        if (DbcText::isFillerName(spn.name))
            continue;
        SignalHandle sig = nullptr;
        const int rc = canDbAddSignal(msg, &sig);
        report("canDbAddSignal", rc);
        if (rc != 0)
            continue;
        const QByteArray sigName = signalNames
                                       .take(spn.name, QLatin1String("SPN_"), QString::number(spn.spnnumber))
                                       .toUtf8();
        report("canDbSetSignalName", canDbSetSignalName(sig, sigName.constData()));
        describeSignal(sig, spn, start, length);
    }
    return endBit;
}

// Size, comment, attributes and representation of the signal of an SPN.
void DBCGenerator::describeSignal(SignalHandle sig, const ObjectDataBase::SPN& spn, int start, int length)
{
    const bool numeric = !PGNGeneratorBase::isStringType(spn.datatype);
    if (spn.datatype == 121) {
        // A string ended by an asterisk: its first byte, the whole
        // length in "brisal_bitsize".
        report("canDbSetSignalValueSize", canDbSetSignalValueSize(sig, start, 8));
        // With a bit size of 200 the signal covers 8 bits in the file and this attribute holds
        // 200. The message length is unaffected, as addPgnSignals() counts the full length.
        setSigAttr(sig, mAdhBitSize, spn.bitsize);
    } else {
        report("canDbSetSignalValueSize", canDbSetSignalValueSize(sig, start, length));
    }
    if (!spn.desc.isEmpty()) {
        const QByteArray desc = spn.desc.toUtf8();
        report("canDbSetSignalComment", canDbSetSignalComment(sig, desc.constData()));
    }
    setSigAttr(sig, mAdhSpn, qint32(spn.spnnumber));
    // 8 is StringDelimiter in sigTypeNames. Signals of other types get no SigType value and so
    // keep the default 0.
    if (spn.datatype == 121)
        setSigAttr(sig, mAdhSigType, 8);
    // 1 signed, 2 unsigned, 3 float, 4 double; a byte string is
    // unsigned, the strings keep the library's default.
    if (numeric || spn.datatype == CAN::TYPE_OCTET_STRING) {
        // The two float types are tested before the sign, so they never reach the signed or
        // unsigned choice.
        const int representation = spn.datatype == CAN::TYPE_REAL32   ? 3
                                 : spn.datatype == CAN::TYPE_REAL64   ? 4
                                 : COHelper::isSignedDataType(spn.datatype) ? 1
                                                                          : 2;
        report("canDbSetSignalRepresentationType", canDbSetSignalRepresentationType(sig, representation));
    }
    // Without this setting defineAttributes() leaves the two definitions below null, so no
    // attribute could be added from them.
    if (!mImplInfo)
        return;
    if (spn.implementation != 0) {
        setSigAttr(sig, mAdhImplType, 1);
        if (AttributeHandle attr = addSigAttr(sig, mAdhVarName)) {
            const QByteArray var = spn.varname.toUtf8();
            // The length is that of the UTF-8 bytes, which exceeds the number of characters once
            // the name is not plain ASCII.
            report("canDbSetAttributeValueString", canDbSetAttributeValueString(attr, var.constData(), var.size()));
        }
    } else {
        setSigAttr(sig, mAdhImplType, 0);
    }
}

// Adds an eight-byte message whose layout is fixed in the code. Each entry is a name with start
// bit and length, and all signals are unsigned. The id must already contain bit 31, as it is
// passed on unchanged. The names bypass mMessageNames, so doJob() has to reserve them first.
void DBCGenerator::addFixedMessage(const char* name, quint32 id,
                                   const QList<QPair<const char*, QPair<int, int>>>& signalList)
{
    MessageHandle msg = nullptr;
    int rc = canDbAddMsg(mDbHandle, &msg);
    report("canDbAddMsg", rc);
    if (rc != 0)
        return;
    report("canDbSetMsgName", canDbSetMsgName(msg, name), name);
    report("canDbSetMsgId", canDbSetMsgId(msg, id, 0x80000000u));
    setMsgAttr(this, msg, mAdhVFrameFormat, 3);
    report("canDbSetMsgDlc", canDbSetMsgDlc(msg, 8));
    for (const auto& entry : signalList) {
        SignalHandle sig = nullptr;
        rc = canDbAddSignal(msg, &sig);
        report("canDbAddSignal", rc);
        if (rc != 0)
            continue;
        report("canDbSetSignalName", canDbSetSignalName(sig, entry.first));
        report("canDbSetSignalValueSize", canDbSetSignalValueSize(sig, entry.second.first, entry.second.second));
        report("canDbSetSignalRepresentationType", canDbSetSignalRepresentationType(sig, 2));
    }
}

void DBCGenerator::addDiagnosticMessage(int number, quint8 sourceAddress)
{
    const QByteArray name = QStringLiteral("Diagnostic_Message_%1").arg(number).toUtf8();
    // 0x98FECA00 is the extended mark plus priority 6 and PGN 0xFECA; the source address fills the
    // low byte, so 0x80 gives 0x98FECA80.
    addFixedMessage(name.constData(), 0x98FECA00u + sourceAddress,
                    { { "Protect_Lamp", { 0, 2 } }, { "AmberWarningLamp", { 2, 2 } }, { "RedStopLamp", { 4, 2 } },
                      { "MILLamp", { 6, 2 } }, { "SPN", { 8, 19 } }, { "FMI", { 27, 5 } }, { "OC", { 32, 7 } },
                      { "CM", { 39, 1 } } });
}

void DBCGenerator::doJob()
{
    // Each way out of the job goes through finishJob(), including the early ones; a new return
    // here needs it too.
    if (!beginJob() || !storedNumbersFit({mNode}, ProjectSnapshot::J1939)) {
        finishJob();
        return;
    }
    QString target;
    QString tempName;
    if (!prepareOutputFile(target, tempName)) {
        setGeneratorError(tr("Could not create output file."));
        finishJob();
        return;
    }
    const ProjectOptions& project = options();
    // addPgnMessage() reads this for the message length, so it has to be set before the PGNs are
    // added.
    mCanFd = project.canFd();
    emit progress(25);
    defineAttributes();

    mRows = lineRows(mNode, ProjectSnapshot::J1939);
    mMessageNames.clear();
    // Reserved before the PGNs are named, so that a project PGN of the same name cannot collide
    // with the fixed messages added further down.
    mMessageNames.reserve(QStringLiteral("Acknowledge_Message"));
    mMessageNames.reserve(QStringLiteral("Diagnostic_Message_1"));
    quint8 sourceAddress = 0xFE;
    const PerLine<CLiteral>& startAddress = project.startAddress;
    for (const quint8 direction : { kReceive, kTransmit }) {
        for (const quint32 pgn : linePgns(direction)) {
            sourceAddress = sourceAddressFor(startAddress, mNode);
            addPgnMessage(pgn, direction, sourceAddress);
        }
    }
    emit progress(75);

    // Priority 6 and PGN 0xE800 with the extended mark. The signals take 8 + 8 + 16 + 8 + 24 = 64
    // bits and so fill the eight bytes exactly.
    addFixedMessage("Acknowledge_Message", 0x98E80000u + sourceAddress,
                    { { "Control_Byte", { 0, 8 } }, { "Group_Function", { 8, 8 } }, { "reserved", { 16, 16 } },
                      { "Address", { 32, 8 } }, { "PGN", { 40, 24 } } });
    if (project.diagnosticDm(1) == 1)
        addDiagnosticMessage(1, sourceAddress);

    // The PGNs are all added by now, so the snapshot is dropped and the object database unblocked
    // before the files are written.
    mRows = ProjectSnapshot();
    mDatabase->setBlocked(false);
    const QByteArray tempEncoded = QFile::encodeName(tempName);
    // The result is kept and judged later, so that the CAN database is closed on success and
    // failure alike. Clearing the handle stops the destructor from closing it a second time.
    const int written = canDbWriteFile(mDbHandle, tempEncoded.constData());
    canDbClose(mDbHandle);
    mDbHandle = nullptr;

    if (written != 0) {
        setGeneratorError(tr("Could not write the DBC file %1 (error %2).").arg(tempName).arg(written));
    } else if (target.isEmpty()) {
        setGeneratorError(QStringLiteral("Empty target file name"));
    } else {
        // The target is replaced only by a complete copy and gets the usual file mode, not the temporary file's.
        mTempFile.close();
        QFile in(tempName);
        const QFileInfo info(target);
        CodeWriter out(info.path(), info.fileName());
        // The writer is opened only if the temporary file could be read, and commit() is reached
        // only if both opened, so a failure up to there leaves the target as it was.
        const bool opened = in.open(QIODevice::ReadOnly) && out.open();
        if (opened)
            out.bytes(in.readAll());
        if (!opened)
            setGeneratorError(tr("Could not copy output file. %1 - %2").arg(tempName, target));
        else if (!out.commit())
            setGeneratorError(out.errorText());
    }
    // Runs whether or not the copy succeeded, so the temporary file does not outlive the job.
    mTempFile.remove();
    finishJob();
}
