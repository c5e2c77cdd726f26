/*
 * Runs the checks of a project or of one CANopen, J1939 or raw CAN line, emits the findings
 * through newError and returns the number of errors. A line check resets the state with
 * beginLineCheck(), brackets its content check with beginMemoLine() and endMemoLine(), and reads
 * its settings through options(). Within a line, UnitScope either replays the findings held for a
 * unit or records new ones, which the report methods append while they emit. RepeatedNames gathers
 * the variables of the units and reports names used more than once, with a memo by updating what
 * it held from the previous check.
 */
#include "modelchecker.h"

#include "ctext.h"
#include "helper.h"
#include "nodeidvalue.h"
#include "objectdatabase.h"
#include "toolsettings.h"

#include "projectsnapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <vector>


ModelChecker::ModelChecker(QObject* parent)
    : QObject(parent)
{
    // The two arrays are paired by position. Each entry lists the spellings of one default COB-ID:
    // for 0x1400 these are $nodeid+0x200, then the eight-digit 0x00000200, 0x80000200, 0x40000200
    // and 0xc0000200. The last three replace the leading zero of the padded number, which is why
    // mid(1) drops one digit.
    static const quint16 indices[] = { 0x1400, 0x1401, 0x1402, 0x1403, 0x1800, 0x1801, 0x1802, 0x1803 };
    static const uint bases[] = { 0x200, 0x300, 0x400, 0x500, 0x180, 0x280, 0x380, 0x480 };
    for (int i = 0; i < 8; ++i) {
        PredefinedCobIdEntry entry;
        entry.index = indices[i];
        entry.subIndex = 1;
        const QString padded = QStringLiteral("%1").arg(bases[i], 8, 16, QLatin1Char('0'));
        entry.cobIds << QStringLiteral("$nodeid+0x%1").arg(bases[i], 3, 16, QLatin1Char('0'))
                     << QStringLiteral("$nodeid+0x") + padded
                     << QStringLiteral("$nodeid+0x8") + padded.mid(1)
                     << QStringLiteral("$nodeid+0x4") + padded.mid(1)
                     << QStringLiteral("$nodeid+0xc") + padded.mid(1);
        mPredefinedCobIds << entry;
    }
}

ModelChecker::~ModelChecker() = default;

const QList<ModelChecker::PredefinedCobIdEntry>& ModelChecker::predefinedCobIds() const
{
    return mPredefinedCobIds;
}

int ModelChecker::checkProject(ObjectDataBase* database, QString projectPath)
{
    mDatabase = database;
    // Makes options() read the settings again, as they may belong to another database or have
    // changed since the last check.
    mOptionsRead = false;
    mProjectPath = projectPath;
    mErrorCount = 0;
    if (mDatabase)
        checkProjectSettings();
    return mErrorCount;
}

// Must run before anything else of a line check: it drops the options read for the previous line,
// sets the error count back to zero and takes the user's correction setting afresh. The steady
// flag falls here too, so it stays false when the check returns early for lack of a database.
void ModelChecker::beginLineCheck(quint8 line, ObjectDataBase* database)
{
    mMemoSteady = false;
    mOptionsRead = false;
    mLine = line;
    mDatabase = database;
    mErrorCount = 0;
    mDisableAutoCorrection = readDisableAutoCorrection();
}

int ModelChecker::checkCANopenLine(quint8 line, ObjectDataBase* database, bool* corrected)
{
    beginLineCheck(line, database);
    if (!mDatabase)
        return mErrorCount;
    // What the object checks read besides the objects.
    QByteArray context = "CANopen";
    // Held findings depend on these settings as much as on the objects, so a setting that a check
    // newly reads has to join the context. With correction disabled and a limit check of 1 the
    // context is CANopen,1,1.
    context += (mDisableAutoCorrection ? ",1," : ",0,") + QByteArray::number(options().canopen.limitCheck);
    beginMemoLine(ProjectSnapshot::Objects, context);
    checkCANopenLineContent(corrected);
    endMemoLine();
    return mErrorCount;
}

int ModelChecker::checkJ1939Line(quint8 lineCount, quint8 line, ObjectDataBase* database, QList<quint32> stackPgns)
{
    beginLineCheck(line, database);
    if (!mDatabase)
        return mErrorCount;
    const ProjectOptions& project = options();
    QByteArray context = "J1939";
    context += QByteArray::number(project.canFdSupported) + ',' + QByteArray::number(project.safetySupport);
    // The PGNs go in by their order in the list, so the same PGNs in another order make a
    // different context. With CAN FD on, safety off and the PGN 65226 the context is
    // J19391,0,65226.
    for (const quint32 pgn : std::as_const(stackPgns))
        context += ',' + QByteArray::number(pgn);
    beginMemoLine(ProjectSnapshot::J1939, context);
    checkJ1939LineContent(lineCount, stackPgns);
    endMemoLine();
    return mErrorCount;
}

int ModelChecker::checkRawCanLine(quint8 line, ObjectDataBase* database)
{
    beginLineCheck(line, database);
    if (!mDatabase)
        return mErrorCount;
    beginMemoLine(ProjectSnapshot::RawCan, "raw CAN" + QByteArray::number(options().canFdSupported));
    checkRawCanLineContent();
    endMemoLine();
    return mErrorCount;
}

void ModelChecker::setMemo(CheckMemo* memo)
{
    mMemo = memo;
}

// Whether the check works with held findings is decided here: mMemoLine is true only with a memo
// set whose beginLine() accepts the line. Otherwise the units go through the scratch unit and the
// names are compared whole.
void ModelChecker::beginMemoLine(int part, const QByteArray& context)
{
    mMemoSteady = false;
    mMemoLine = mMemo && mMemo->beginLine(mDatabase.data(), mLine, part, context);
}

void ModelChecker::endMemoLine()
{
    // Has to be worked out before mMemoLine is cleared. endLine() is told whether the database is
    // still there, because it can go away while letEventsRun() handles events during the check.
    mMemoSteady = mMemoLine && mMemo->endLine(!mDatabase.isNull());
    mMemoLine = false;
}

namespace {

// The inputs of a line check, each value with its length so that no two
// sequences of values give the same bytes.
class Inputs
{
public:
    Inputs& operator<<(const QString& text)
    {
        // The size counts UTF-16 units, and the text follows as raw bytes. The texts ab and c
        // start with 2: and 1:, whereas a and bc start with 1: and 2:, so they differ although the
        // joined characters are equal.
        mBytes += QByteArray::number(text.size()) + ':';
        mBytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        return *this;
    }
    Inputs& operator<<(qint64 value)
    {
        mBytes += QByteArray::number(value) + ';';
        return *this;
    }
    Inputs& operator<<(quint64 value)
    {
        mBytes += QByteArray::number(value) + ';';
        return *this;
    }
    Inputs& operator<<(int value) { return *this << qint64(value); }
    Inputs& operator<<(bool value) { return *this << qint64(value ? 1 : 0); }
    // Text and number both count: 16 and 0x10 have the same value but are different input, since
    // some checks look at the spelling.
    Inputs& operator<<(const CLiteral& literal) { return *this << literal.text << literal.isNumber << literal.number; }
    // The element of the line as the checks read it: set, stored text, value.
    template <typename T>
    Inputs& element(const PerLine<T>& setting, quint8 line)
    {
        *this << setting.isSet(line) << setting.textAt(line);
        return *this << setting.at(line);
    }
    QByteArray bytes() const { return mBytes; }

private:
    QByteArray mBytes;
};

} // namespace

// Gives a byte string that differs when one of the settings gathered here differs, so two states
// of a line can be compared without running the check. The objects and messages of the line are
// not part of it. A setting that a line check newly reads must be added here, or a change of it
// goes unnoticed.
QByteArray ModelChecker::lineInputs(quint8 line, LineType type)
{
    const ProjectOptions& project = options();
    Inputs in;
    in << int(type) << mProjectPath << project.canFdSupported;
    if (isCANopen(type)) {
        // The user setting, read once per checker (a QSettings read).
        if (!mInputsAutoCorrectionRead) {
            // Kept apart from mDisableAutoCorrection, which beginLineCheck() reads again for each
            // line.
            mInputsAutoCorrection = readDisableAutoCorrection();
            mInputsAutoCorrectionRead = true;
        }
        const ProjectOptions::Canopen& canopen = project.canopen;
        in << mInputsAutoCorrection << canopen.limitCheck << canopen.bitwiseMapping << project.stackPath
           << QCoreApplication::applicationVersion() << canopen.maxSlaveAssignment << canopen.autoStoreByApplication
           << project.isV4() << canopen.pdoFunction.isEmpty() << canopen.pdoReceiveFunction.isEmpty()
           << canopen.emcyRouting << canopen.multiLineMasterSlave.size();
        // The stack version check reads the feature files of the stack folder.
        const QString stackPath = stackFolder(project.stackPath);
        if (!stackPath.isEmpty()) {
            // Name, size and modification time stand for the content of a file, which is not read
            // here. The number of files goes first, so an added or removed file shows as well.
            const QFileInfoList files = featureFiles(stackPath);
            in << int(files.size());
            for (const QFileInfo& file : files)
                in << file.fileName() << qint64(file.size()) << file.lastModified().toMSecsSinceEpoch();
        }
        in.element(canopen.granularity, line)
            .element(canopen.nodeId, line)
            .element(canopen.nodeIdFunction, line)
            .element(canopen.nmtMaster, line)
            .element(canopen.usdoServerEnabled, line)
            .element(canopen.usdoServerCount, line)
            .element(project.can.receiveBufferSize, line)
            .element(project.can.transmitBufferSize, line)
            .element(project.overwritePredefinedConnectionSet, line);
    }
    if (isJ1939(type)) {
        const ProjectOptions::J1939Features& j1939 = project.j1939;
        in << project.can.sortedCobList << project.can.driverGroupFilter << project.dynamicSupport
           << project.can.additionalCobCount.isEmpty() << j1939.cmdtSupport << j1939.bamSupport
           << j1939.cmdtPackets << project.safetySupport;
        const ProjectOptions::J1939Name& name = project.name;
        in.element(name.identityNumber, line)
            .element(name.manufacturerCode, line)
            .element(name.ecuInstance, line)
            .element(name.functionInstance, line)
            .element(name.function, line)
            .element(name.vehicleSystem, line)
            .element(name.vehicleInstance, line)
            .element(name.industryGroup, line)
            .element(project.startAddress, line);
    }
    return in.bytes();
}

// Opens one pass of a unit. If its findings are already known they are reported again and nothing
// is recorded; otherwise the report methods append to this pass until the scope ends. The replay
// goes through reportError(), so repeated errors count towards the result like new ones.
ModelChecker::UnitScope::UnitScope(ModelChecker& checker, quint64 key, int pass)
    : mChecker(checker)
    , mKey(key)
{
    CheckMemo::Unit* unit = nullptr;
    if (checker.mMemoLine) {
        unit = &checker.mMemo->unit(key, pass, &mRepeated);
    } else {
        CheckMemo::Pass* ahead = checker.aheadPass(key, pass);
        // What was found ahead is reported as a memo's findings are.
        mRepeated = ahead != nullptr;
        // Moving empties the pass found ahead, so it serves one scope. Without one, an empty pass
        // replaces what the previous unit left in the scratch unit, whose findings would otherwise
        // mix with those of this unit.
        checker.mScratch.passes[pass] = ahead ? std::move(*ahead) : CheckMemo::Pass();
        unit = &checker.mScratch;
    }
    mPass = &unit->passes[pass];
    if (mRepeated) {
        for (const CheckMemo::Finding& finding : std::as_const(mPass->findings)) {
            if (finding.error)
                checker.reportError(finding.text);
            else
                checker.reportMessage(finding.text);
        }
        return;
    }
    // Set after the replay, not before: the report methods append to mRecording, and the loop
    // above would then grow the list it walks through.
    checker.mRecordedUnit = unit;
    checker.mRecording = &mPass->findings;
}

// Clears the recording instead of restoring an earlier one, so scopes must not be nested: after an
// inner scope the outer unit would record nothing more.
ModelChecker::UnitScope::~UnitScope()
{
    mChecker.mRecordedUnit = nullptr;
    mChecker.mRecording = nullptr;
}

ModelChecker::RepeatedNames::RepeatedNames(CheckMemo::NameFindings* held)
    : mHeld(held)
{
}

// On a line with a memo the result works on the findings held for this pass; otherwise it gets a
// null pointer and report() compares the names from scratch.
ModelChecker::RepeatedNames ModelChecker::repeatedNames(int pass)
{
    return RepeatedNames(mMemoLine ? &mMemo->nameFindings(pass) : nullptr);
}

// The first use of a name is remembered and each later one is paired with it, not with its direct
// predecessor. Three uses A, B and C of one name give the pairs B with A and C with A.
void ModelChecker::RepeatedNames::compare(const QList<CheckMemo::Variable>& variables)
{
    for (const CheckMemo::Variable& variable : variables) {
        First& first = mFirst[variable.name];
        if (!first.used)
            first = First{variable.first, variable.second, true};
        else
            mRepeats.append({variable, CheckMemo::Variable{first.first, first.second, variable.name}});
    }
}

// Units must be added in line order, since that order decides which use of a name is the first. A
// pass without variables leaves no trace, neither in the hash nor among the units.
void ModelChecker::RepeatedNames::add(UnitScope& unit)
{
    CheckMemo::Pass& pass = unit.pass();
    if (pass.variables.isEmpty())
        return;
    if (!mHeld) {
        // Compared at the end, when their number is known.
        mUnits.append({unit.key(), pass.variables});
        return;
    }
    // The hash is kept in the pass, so a unit whose findings are repeated from the memo is not
    // hashed again.
    if (!pass.variablesHashed) {
        size_t hash = 0;
        for (const CheckMemo::Variable& variable : std::as_const(pass.variables))
            hash = qHashMulti(hash, variable.first, variable.second, variable.name);
        pass.variablesHash = hash;
        pass.variablesHashed = true;
    }
    // The hash so far is the seed for the next, so the order of the units counts as well as their
    // variables.
    mHash = qHashMulti(size_t(mHash), pass.variablesHash);
    mUnits.append({unit.key(), pass.variables});
}

// Builds the held index anew from the units added: the variables and rank of each unit, the places
// of each name, and the names with more than one place. The rank is the position in mUnits, so
// places appended in this loop are already in line order.
void ModelChecker::RepeatedNames::rebuildHeld()
{
    CheckMemo::NameFindings& held = *mHeld;
    held.units.clear();
    held.places.clear();
    held.repeated.clear();
    qsizetype count = 0;
    for (const auto& unit : std::as_const(mUnits))
        count += unit.second.size();
    held.units.reserve(mUnits.size());
    held.places.reserve(count);
    for (int rank = 0; rank < int(mUnits.size()); ++rank) {
        const quint64 key = mUnits.at(rank).first;
        const QList<CheckMemo::Variable>& variables = mUnits.at(rank).second;
        held.units.insert(key, CheckMemo::NameFindings::HeldUnit{variables, rank});
        for (int at = 0; at < int(variables.size()); ++at) {
            const CheckMemo::Variable& variable = variables.at(at);
            auto& places = held.places[variable.name];
            places.append(CheckMemo::NameFindings::Place{key, at, variable.first, variable.second});
            // Testing for exactly two enters the name once, however many places follow.
            if (places.size() == 2)
                held.repeated.insert(variable.name);
        }
    }
    // A unit added twice has no one rank: such a line is compared whole.
    held.placesHeld = held.units.size() == mUnits.size();
    collectHeldRepeats();
}

// Brings the held index up to date by working on the names of changed, new and removed units only.
// On false the caller must call rebuildHeld(), because some ranks may already have been
// overwritten by then.
bool ModelChecker::RepeatedNames::updateHeld()
{
    using Place = CheckMemo::NameFindings::Place;
    CheckMemo::NameFindings& held = *mHeld;
    if (!held.placesHeld)
        return false;
    // The units held take their new ranks; those that stayed must keep
    // their order.
    QHash<quint64, int> ranks;
    ranks.reserve(mUnits.size());
    QList<int> differing;
    int previous = -1;
    for (int rank = 0; rank < int(mUnits.size()); ++rank) {
        const quint64 key = mUnits.at(rank).first;
        if (ranks.contains(key))
            return false;
        ranks.insert(key, rank);
        const auto it = held.units.find(key);
        if (it == held.units.end()) {
            differing.append(rank);
            continue;
        }
        // The place lists of untouched names are not sorted again, so units that stay must keep
        // their relative order. With A, B, C held as 0, 1, 2, the new order A, C, B sets previous
        // to 2 and then meets B with 1, which gives false. Replacing B by a new unit is fine, as 0
        // and 2 still ascend.
        if (it->rank < previous)
            return false;
        // Takes the old rank before the next statement overwrites it; the comparison is between
        // old ranks.
        previous = it->rank;
        it->rank = rank;
        if (it->variables != mUnits.at(rank).second)
            differing.append(rank);
    }

    QSet<QString> touched;
    const auto removePlaces = [&](quint64 key, const QList<CheckMemo::Variable>& variables) {
        for (const CheckMemo::Variable& variable : variables) {
            const auto places = held.places.find(variable.name);
            // Happens when a unit uses a name twice: the first round removes both places and
            // perhaps the whole entry, and the second finds nothing left.
            if (places == held.places.end())
                continue;
            places->erase(std::remove_if(places->begin(), places->end(),
                                         [key](const Place& place) { return place.unit == key; }),
                          places->end());
            touched.insert(variable.name);
            if (places->isEmpty())
                held.places.erase(places);
        }
    };
    // Units that are gone are taken out first, while their held variables still tell which names
    // they had.
    for (auto it = held.units.begin(); it != held.units.end();) {
        if (!ranks.contains(it.key())) {
            removePlaces(it.key(), it->variables);
            it = held.units.erase(it);
        } else {
            ++it;
        }
    }
    for (const int rank : std::as_const(differing)) {
        const quint64 key = mUnits.at(rank).first;
        const QList<CheckMemo::Variable>& variables = mUnits.at(rank).second;
        // For a new unit this creates an empty entry, so there is nothing to remove. For a changed
        // one the old variables are needed by removePlaces() and may be overwritten only after it.
        CheckMemo::NameFindings::HeldUnit& unit = held.units[key];
        removePlaces(key, unit.variables);
        unit = CheckMemo::NameFindings::HeldUnit{variables, rank};
        for (int at = 0; at < int(variables.size()); ++at) {
            const CheckMemo::Variable& variable = variables.at(at);
            held.places[variable.name].append(Place{key, at, variable.first, variable.second});
            touched.insert(variable.name);
        }
    }
    // The places of the names touched in line order again.
    for (const QString& name : std::as_const(touched)) {
        const auto places = held.places.find(name);
        if (places == held.places.end()) {
            held.repeated.remove(name);
            continue;
        }
        // New places were appended at the end, whatever the rank of their unit. Sorting by rank
        // and then by position in the unit puts the first use in front again, which
        // collectHeldRepeats() relies on.
        std::sort(places->begin(), places->end(), [&held](const Place& a, const Place& b) {
            const int rankA = held.units.constFind(a.unit)->rank;
            const int rankB = held.units.constFind(b.unit)->rank;
            return rankA != rankB ? rankA < rankB : a.at < b.at;
        });
        if (places->size() > 1)
            held.repeated.insert(name);
        else
            held.repeated.remove(name);
    }
    collectHeldRepeats();
    return true;
}

// Turns the places of the repeated names into pairs of a later use and the first use, as compare()
// makes them. A set of names has no fixed order, so the pairs are sorted by unit rank and
// position; messages then come in line order and do not change places between runs.
void ModelChecker::RepeatedNames::collectHeldRepeats()
{
    CheckMemo::NameFindings& held = *mHeld;
    struct Repeat
    {
        int rank;
        int at;
        std::pair<CheckMemo::Variable, CheckMemo::Variable> variables;
    };
    std::vector<Repeat> repeats;
    for (const QString& name : std::as_const(held.repeated)) {
        const auto& places = *held.places.constFind(name);
        // The front place is the first use in the line, because the place lists are kept in line
        // order.
        const CheckMemo::Variable first{places.front().first, places.front().second, name};
        for (qsizetype i = 1; i < places.size(); ++i) {
            const CheckMemo::NameFindings::Place& place = places.at(i);
            repeats.push_back(Repeat{held.units.constFind(place.unit)->rank, place.at,
                                     {CheckMemo::Variable{place.first, place.second, name}, first}});
        }
    }
    std::sort(repeats.begin(), repeats.end(), [](const Repeat& a, const Repeat& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.at < b.at;
    });
    held.repeats.clear();
    held.repeats.reserve(qsizetype(repeats.size()));
    for (const Repeat& repeat : repeats)
        held.repeats.append(repeat.variables);
}

void ModelChecker::RepeatedNames::report(
    const std::function<void(const CheckMemo::Variable&, const CheckMemo::Variable&)>& report)
{
    if (mHeld) {
        // An equal hash means the held pairs are used as they are. Otherwise the held index is
        // updated in place, and rebuilt if there is none yet or the update gives up.
        if (!mHeld->held || mHeld->variablesHash != mHash) {
            if (!mHeld->held || !updateHeld())
                rebuildHeld();
            mHeld->held = true;
            mHeld->variablesHash = mHash;
        }
        mRepeats = mHeld->repeats;
    } else {
        // The total number of variables is the upper limit of different names, so the table need
        // not grow while the units are compared.
        qsizetype count = 0;
        for (const auto& unit : std::as_const(mUnits))
            count += unit.second.size();
        mFirst.reserve(count);
        for (const auto& unit : std::as_const(mUnits))
            compare(unit.second);
    }
    for (const auto& repeat : std::as_const(mRepeats))
        report(repeat.first, repeat.second);
}

// Decides which way checkValueConversion() goes: the types listed here may hold a node-ID
// expression or an unsigned number, and the others go to its own switch. A type added here no
// longer reaches that switch.
bool ModelChecker::acceptsNodeId(quint16 dataType)
{
    switch (dataType) {
    case 1: case 5: case 6: case 7: case 22: case 24: case 25: case 27:
    case 100: case 101: case 102: case 103: case 104: case 105:
        return true;
    default:
        return false;
    }
}

// Tells whether the text can be read as a value of the type. Empty text passes, and so does a type
// that neither list names. Base 0 takes the prefix into account, so 0x10 reads as 16 and 010 as 8.
bool ModelChecker::checkValueConversion(quint16 dataType, QString value, quint16 index, quint8 subIndex)
{
    if (value.isEmpty())
        return true;
    bool ok = true;
    if (acceptsNodeId(dataType)) {
        // The stack holds a node-ID as the node-ID plus a number; the SRDO
        // code computes its COB-IDs from any expression of it.
        const NodeIdValue nodeIdValue(value);
        if (nodeIdValue.hasNodeId())
            return nodeIdValue.acceptedAt(index, subIndex);
        value.toULongLong(&ok, 0);
        return ok;
    }
    switch (dataType) {
    case 2: case 3: case 4: case 16:
        // The four types share the 32-bit signed range: -5 passes, whereas 0xFFFFFFFF does not fit
        // and fails. A narrower limit of a type is not tested here.
        value.toInt(&ok, 0);
        return ok;
    case 8:
        value.toFloat(&ok);
        return ok;
    default:
        return true;
    }
}

// Sets bit 31 of the first hexadecimal number in the text: $nodeid+0x180 becomes
// $nodeid+0x80000180. A text without a 0x number, such as 384, comes back unchanged.
QString ModelChecker::disableCobId(QString cobId)
{
    static const QRegularExpression expression(QStringLiteral("(\\$nodeid\\+)*(0x[0-9A-Fa-f]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(cobId);
    if (!match.hasMatch())
        return cobId;

    // Only the number changes: a node-ID term before or after it stays, and
    // a COB-ID that is already disabled is returned as it is.
    const QString number = match.captured(2);
    bool ok = false;
    const quint64 value = number.toULongLong(&ok, 0);
    if (ok && (value & 0x80000000ull))
        return cobId;
    const QString newNumber =
        QStringLiteral("0x%1").arg(static_cast<quint32>(value | 0x80000000ull), 8, 16, QLatin1Char('0'));
    // The captured positions refer to the text as it was matched, so cobId must not be modified
    // before this call.
    return cobId.replace(match.capturedStart(2), match.capturedLength(2), newNumber);
}

// The mapping counts as dynamic if sub-index 0 of the object has exactly the access type rw. A
// missing object or database gives false.
bool ModelChecker::isDynamicMapping(quint8 line, quint16 index)
{
    if (!mDatabase)
        return false;
    ObjectDataBase::SUBINDEX_DATA_T data;
    if (!mDatabase->getSubIndexData(line, index, 0, data))
        return false;
    return data.accesstype == QLatin1String("rw");
}

// The only one of the three report methods that raises the error count. The finding is recorded as
// an error so that a replay in UnitScope counts it again.
void ModelChecker::reportError(const QString& text)
{
    ++mErrorCount;
    if (mRecording)
        mRecording->append(CheckMemo::Finding{true, text});
    emit newError(text);
}

// Goes out through the same signal as an error but leaves the count alone, so a line with nothing
// but warnings still returns 0.
void ModelChecker::reportMessage(const QString& text)
{
    if (mRecording)
        mRecording->append(CheckMemo::Finding{false, text});
    emit newError(text);
}

// Sets the flag to true but never back to false, so the caller has to initialise it; a null
// pointer is allowed. A replay would not set the flag, which is a further reason not to keep the
// unit.
void ModelChecker::reportCorrection(const QString& text, bool* corrected)
{
    if (corrected)
        *corrected = true;
    // The unit changed; the next check looks at it again.
    if (mRecordedUnit)
        mRecordedUnit->keep = false;
    if (mRecording)
        mRecording->append(CheckMemo::Finding{false, text});
    emit newError(text);
}

bool ModelChecker::autoCorrectionAllowed() const
{
    return !mDisableAutoCorrection;
}

bool ModelChecker::readDisableAutoCorrection()
{
    QSettings settings = ToolSettings::settings();
    // Without a stored value the result is false, so automatic correction is on by default.
    return settings.value(QStringLiteral("General/disableautocorrection"), false).toBool();
}

bool ModelChecker::bufferSizeValid(const PerLine<CLiteral>& setting, quint8 line)
{
    const QString text = setting.textAt(line).trimmed();
    bool decimal = false;
    // A blank size passes. Otherwise the text must be a decimal number of at least 0; the call
    // stands left of the flag because it fills the flag in.
    return text.isEmpty() || (SettingsCatalogue::decimal(text, &decimal) >= 0 && decimal);
}

// Replaces the variables in a text. Plain text takes the short way; text that may hold a script
// expression is evaluated in the unit's turn, and a failure is reported as an error under the name
// given in what. The result is returned even then, so callers need no failure path of their own.
QString ModelChecker::substitutedText(const QString& text, quint16 index, quint8 subIndex, quint8 line,
                                     const QString& what)
{
    if (!mayHoldExpression(text))
        return Helper::substituteVariables(text, index, subIndex, line);
    // Expressions are evaluated in the unit's turn only, in the order of
    // the units.
    if (mObjectRows) {
        // The text goes back with its variables still in it, and the flag records that this unit
        // has to be checked in its turn.
        mTurnNeeded = true;
        return text;
    }
    // Expressions share the run's time budget: what they give is no
    // property of the unit alone.
    if (mRecordedUnit)
        mRecordedUnit->keep = false;
    QString scriptError;
    const QString result = Helper::substituteVariables(text, index, subIndex, line, &scriptError);
    if (!scriptError.isEmpty())
        reportError(tr("<strong>Error: </strong>%1: The script expression in '%2' cannot be evaluated: %3")
                        .arg(what, text, scriptError));
    return result;
}

bool ModelChecker::mayHoldExpression(const QString& text)
{
    // A quick test that errs towards yes: the braces may stand in any order, and a false hit costs
    // no more than the slower way through the evaluation.
    return text.contains(QLatin1Char('{')) && text.contains(QLatin1Char('}'));
}

// The silent counterpart of checkVariableName(): true where that method has nothing to report. The
// two must be changed together.
bool ModelChecker::variableNameFits(const QString& name, bool allowCall)
{
    return name.trimmed().isEmpty()
           || (CText::isVariableReference(name, allowCall) && !CText::isReservedName(CText::referencedNameView(name)));
}

// A blank name is accepted. A name that is no variable reference is an error and counts, whereas a
// reserved one gives a warning that leaves the error count as it is.
void ModelChecker::checkVariableName(const QString& name, const QString& what, bool allowCall)
{
    if (name.trimmed().isEmpty())
        return;
    if (CText::isVariableReference(name, allowCall)) {
        // A name of the C library or a gcc built-in clashes with the
        // declarations of the generated files.
        if (CText::isReservedName(CText::referencedName(name)))
            reportMessage(tr("<strong>Warning: </strong>%1: The variable name '%2' is a name of the C library or "
                             "a gcc built-in function: the generated files may not compile. Use another name.")
                              .arg(what, CText::comment(name)));
        return;
    }
    reportError(tr("<strong>Error: </strong>%1: The variable name '%2' is no C variable: use an identifier, "
                   "optionally with members (.name, ->name) or an array index ([n]).")
                    .arg(what, CText::comment(name)));
}

// The check families are defined in modelchecker_project.cpp,
// modelchecker_canopen.cpp, modelchecker_objects.cpp, modelchecker_pdo.cpp,
// modelchecker_j1939.cpp and modelchecker_rawcan.cpp.


void ModelChecker::setOptions(const ProjectOptions& options)
{
    // From here on options() returns this copy. The start of a check resets mOptionsRead but not
    // mOptionsSet, so the copy stays in force from line to line.
    mOptions = options;
    mOptionsSet = true;
}

// Reads from the database on the first call of a check and gives the same object afterwards. The
// reference points to a member, so the next read or setOptions() changes what an earlier caller
// holds.
const ProjectOptions& ModelChecker::options()
{
    if (!mOptionsSet && !mOptionsRead) {
        mOptions = ProjectOptions::read(mDatabase.data());
        mOptionsRead = true;
    }
    return mOptions;
}

// Chooses the source for the group methods below: rows of a snapshot if they can be had, else
// single database queries. mGroupRows points into rows, so the caller must keep rows alive while
// those methods are in use.
void ModelChecker::useGroupRows(int part, ProjectSnapshot& rows)
{
    mGroupRows = nullptr;
    // Only a snapshot counts the rows the check reads; they stay as they
    // are while it runs, as its checks write nothing. A check with a memo
    // reads the few units that changed only.
    if (mMemoLine || !mDatabase || !mDatabase->snapshotAttached() || !mDatabase->getLineRows(mLine, part, rows))
        return;
    // Without the loaded bit for this part the pointer stays null, as empty rows would look like a
    // line without content.
    if (rows.line(mLine).loaded & part)
        mGroupRows = &rows.line(mLine);
}

QList<quint32> ModelChecker::groupSpns(quint32 pgn, quint8 direction)
{
    return mGroupRows ? mGroupRows->spnNumbers(pgn, direction) : mDatabase->getSPNs(mLine, pgn, direction);
}

// The result points either into the snapshot rows or to storage. Callers must use the returned
// pointer and not storage itself, which stays untouched when rows are in use, and must test for
// null.
const ObjectDataBase::SPN* ModelChecker::spnRecord(quint32 pgn, quint8 direction, quint32 spn,
                                                   ObjectDataBase::SPN& storage)
{
    if (mGroupRows)
        return mGroupRows->spn(pgn, direction, spn);
    return mDatabase->getSPNData(mLine, pgn, direction, spn, storage) ? &storage : nullptr;
}

QList<quint32> ModelChecker::groupElements(quint32 canId, quint8 direction)
{
    return mGroupRows ? mGroupRows->elementNumbers(canId, direction)
                      : mDatabase->getDataElements(mLine, canId, direction);
}

// Follows the same rule as spnRecord(): storage is filled on the database way only and has to
// outlive the returned pointer.
const ObjectDataBase::DataElement* ModelChecker::elementRecord(quint32 canId, quint8 direction, quint32 number,
                                                               ObjectDataBase::DataElement& storage)
{
    if (mGroupRows)
        return mGroupRows->element(canId, direction, number);
    return mDatabase->getDataElementData(mLine, canId, direction, number, storage) ? &storage : nullptr;
}

// Keeps the application responsive during a long check. Calls less than 10 ms after the last round
// return at once, so it can stand in an inner loop; first forces a round.
void ModelChecker::letEventsRun(bool first)
{
    constexpr qint64 kEventIntervalMs = 10;
    if (!first && mEventsTimer.isValid() && mEventsTimer.elapsed() < kEventIntervalMs)
        return;
    // Handlers run inside this call and may change the state of the checker, the database pointer
    // included, so callers should not rely on what they tested before. The timer starts
    // afterwards, so the time spent on events does not count towards the interval.
    QCoreApplication::processEvents();
    mEventsTimer.start();
}
