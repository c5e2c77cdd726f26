/*
 * Compares two databases by joining the numbers of both sides, giving each number a state and then
 * descending to its children. The constructor loads a snapshot into each database and the
 * destructor detaches it, so the passes belong between the two. PGNs and CAN-IDs share the
 * template compareGroups(), which gets its database calls from PgnGroups or CanIdGroups; objects
 * have a pass of their own because of the wizard rules. The passes add to the caller's count and
 * do not reset it, so one counter can run through several of them.
 */
#include "compare/projectcomparison.h"

#include "readtransaction.h"
#include "subindexdiff.h"

#include <QSet>

#include <algorithm>

namespace {

using State = ProjectComparison::State;
using Entry = ProjectComparison::Entry;

constexpr quint32 kAddressClaim = 0xEE00;
constexpr quint16 kEnergyBusTemplate = 454;

// `first`, then the numbers of `second` that it lacks, in their order.
template <typename T>
QList<T> unionOf(const QList<T>& first, const QList<T>& second)
{
    QList<T> all = first;
    // The set answers whether a number is already taken without scanning the list. {3, 1} with {1,
    // 2} gives {3, 1, 2}; a number repeated in `second` is added once.
    QSet<T> seen(first.cbegin(), first.cend());
    for (const T& number : second) {
        if (!seen.contains(number)) {
            seen.insert(number);
            all.append(number);
        }
    }
    return all;
}

// Which side has a number; `equal` decides when both have it.
template <typename T, typename Equal>
State stateOf(const QSet<T>& current, const QSet<T>& other, T number, Equal&& equal)
{
    const bool inCurrent = current.contains(number);
    const bool inOther = other.contains(number);
    if (inCurrent && !inOther)
        return State::Current;
    // The callers pass numbers from the union of both sides, so one that the project lacks must be
    // in the other.
    if (!inCurrent)
        return State::Other;
    // `equal` runs at this point only, when both sides have the number, so it may read the item
    // from both.
    return equal() ? State::Equal : State::Different;
}

template <typename T>
QSet<T> setOf(const QList<T>& numbers)
{
    return QSet<T>(numbers.cbegin(), numbers.cend());
}

// The position counts as well, so an SPN that merely moved within its PGN is different.
bool spnEqual(const ObjectDataBase::SPN& x, const ObjectDataBase::SPN& y)
{
    return x.pos == y.pos && x.name == y.name && x.desc == y.desc && x.defaultvalue == y.defaultvalue
        && x.datatype == y.datatype && x.implementation == y.implementation && x.varname == y.varname
        && x.bitsize == y.bitsize && x.bitposition == y.bitposition;
}

// The counterpart of spnEqual() for data elements; here too a changed position alone makes a
// difference.
bool elementEqual(const ObjectDataBase::DataElement& x, const ObjectDataBase::DataElement& y)
{
    return x.pos == y.pos && x.name == y.name && x.desc == y.desc && x.defaultvalue == y.defaultvalue
        && x.datatype == y.datatype && x.implementation == y.implementation && x.varname == y.varname
        && x.bitsize == y.bitsize && x.bitpos == y.bitpos;
}

// The PGN and CAN-ID passes differ only in these readers.
struct PgnGroups
{
    static constexpr bool withoutAddressClaim = true;
    static QList<quint32> numbers(ObjectDataBase* db, quint8 line, quint8 direction)
    {
        return db->getPGNs(line, direction, false);
    }
    static bool equal(ObjectDataBase* current, ObjectDataBase* other, quint8 line, quint32 pgn, quint8 direction)
    {
        return current->comparePGN(other, line, line, pgn, pgn, direction);
    }
    static QString name(ObjectDataBase* db, quint8 line, quint32 pgn, quint8 direction)
    {
        return db->getPGNName(line, pgn, direction);
    }
    static QList<quint32> children(ObjectDataBase* db, quint8 line, quint32 pgn, quint8 direction)
    {
        return db->getSPNs(line, pgn, direction);
    }
    static bool childEqual(ObjectDataBase* current, ObjectDataBase* other, quint8 line, quint32 pgn, quint8 direction,
                           quint32 spn)
    {
        // compareGroups() gets here only for an SPN that both sides list.
        ObjectDataBase::SPN x;
        ObjectDataBase::SPN y;
        current->getSPNData(line, pgn, direction, spn, x);
        other->getSPNData(line, pgn, direction, spn, y);
        return spnEqual(x, y);
    }
    static QString childName(ObjectDataBase* db, quint8 line, quint32 pgn, quint8 direction, quint32 spn)
    {
        QString name;
        db->getSPNName(line, pgn, direction, spn, name);
        return name;
    }
};

struct CanIdGroups
{
    // Among CAN-IDs 0xEE00 is a number like the others, so it stays in the list.
    static constexpr bool withoutAddressClaim = false;
    static QList<quint32> numbers(ObjectDataBase* db, quint8 line, quint8 direction)
    {
        return db->getCANIDs(line, direction);
    }
    static bool equal(ObjectDataBase* current, ObjectDataBase* other, quint8 line, quint32 id, quint8 direction)
    {
        return ObjectDataBase::compareCANID(current, other, line, line, id, id, direction);
    }
    static QString name(ObjectDataBase* db, quint8 line, quint32 id, quint8 direction)
    {
        return db->getCANIDName(line, id, direction);
    }
    static QList<quint32> children(ObjectDataBase* db, quint8 line, quint32 id, quint8 direction)
    {
        return db->getDataElements(line, id, direction);
    }
    static bool childEqual(ObjectDataBase* current, ObjectDataBase* other, quint8 line, quint32 id, quint8 direction,
                           quint32 number)
    {
        ObjectDataBase::DataElement x;
        ObjectDataBase::DataElement y;
        current->getDataElementData(line, id, direction, number, x);
        other->getDataElementData(line, id, direction, number, y);
        return elementEqual(x, y);
    }
    static QString childName(ObjectDataBase* db, quint8 line, quint32 id, quint8 direction, quint32 number)
    {
        QString name;
        db->getDataElementName(line, id, direction, number, name);
        return name;
    }
};

// A group (PGN or CAN-ID) takes its name from the other side unless only
// the project has it; a child from the project unless only the other side
// has it or it differs.
template <typename Groups>
QList<Entry> compareGroups(ObjectDataBase* current, ObjectDataBase* other, quint8 line, quint8 direction,
                           quint32& count)
{
    const QList<quint32> mine = Groups::numbers(current, line, direction);
    const QList<quint32> theirs = Groups::numbers(other, line, direction);
    QList<quint32> all = unionOf(mine, theirs);
    std::sort(all.begin(), all.end());
    // Removed before the states are decided, so the address claim is neither listed nor counted,
    // and its SPNs are not either.
    if (Groups::withoutAddressClaim)
        all.removeAll(kAddressClaim);
    const QSet<quint32> inMine = setOf(mine);
    const QSet<quint32> inTheirs = setOf(theirs);

    QList<Entry> entries;
    entries.reserve(all.size());
    for (const quint32 number : all) {
        Entry group;
        group.number = number;
        group.state = stateOf(inMine, inTheirs, number,
                              [&] { return Groups::equal(current, other, line, number, direction); });
        // A group and its children count separately: a PGN that compares as different and has two
        // differing SPNs adds 3.
        if (group.state != State::Equal)
            ++count;
        group.name = Groups::name(group.state == State::Current ? current : other, line, number, direction);

        const QList<quint32> myChildren = Groups::children(current, line, number, direction);
        const QList<quint32> theirChildren = Groups::children(other, line, number, direction);
        const QSet<quint32> childInMine = setOf(myChildren);
        const QSet<quint32> childInTheirs = setOf(theirChildren);
        // Not sorted, unlike the groups: the children keep the order in which the project lists
        // them, followed by those it lacks.
        const QList<quint32> children = unionOf(myChildren, theirChildren);
        group.children.reserve(children.size());
        for (const quint32 child : children) {
            Entry entry;
            entry.number = child;
            // The name is chosen after the state, since the state decides which side is asked for
            // it.
            entry.state = stateOf(childInMine, childInTheirs, child, [&] {
                return Groups::childEqual(current, other, line, number, direction, child);
            });
            if (entry.state != State::Equal)
                ++count;
            const bool fromOther = entry.state == State::Other || entry.state == State::Different;
            entry.name = Groups::childName(fromOther ? other : current, line, number, direction, child);
            group.children.append(entry);
        }
        entries.append(group);
    }
    return entries;
}

}  // namespace

// Either pointer may be null; isValid() is then false and the passes return empty lists. The
// snapshot is attached before it is loaded, and the read transaction ends with the loop body, so
// it spans the loading but not the later comparisons.
ProjectComparison::ProjectComparison(ObjectDataBase* current, ObjectDataBase* other)
    : mCurrent(current), mOther(other)
{
    for (ObjectDataBase* db : {current, other}) {
        if (!db)
            continue;
        db->attachSnapshot();
        const ReadTransaction read(db);
        db->loadSnapshot();
    }
}

// The pointers are QPointers and turn null when a database is destroyed first, so only a database
// that still exists is detached. Each detach answers one attach of the constructor.
ProjectComparison::~ProjectComparison()
{
    for (ObjectDataBase* db : {mCurrent.data(), mOther.data()}) {
        if (db)
            db->detachSnapshot();
    }
}

// Tested anew by each pass, because a database can disappear while the comparison lives.
bool ProjectComparison::isValid() const
{
    return mCurrent && mOther;
}

QList<quint8> ProjectComparison::lines() const
{
    if (!isValid())
        return {};
    // Nodes {2, 0} on one side and {0, 240} on the other give lines {0, 2}.
    QList<quint8> all = unionOf(mCurrent->getNodes(), mOther->getNodes());
    all.erase(std::remove_if(all.begin(), all.end(), [](quint8 line) { return line >= 240; }), all.end());
    std::sort(all.begin(), all.end());
    return all;
}

// One side with the class is enough, and the text must match exactly: "RPDO" does not pass for
// "rpdo". Both pointers are used unchecked, which holds because objects() has tested isValid()
// before.
bool ProjectComparison::hasDeviceClass(quint16 index, const QString& deviceClass) const
{
    // The PDO filters read line 0, where the EnergyBus configurator works.
    for (ObjectDataBase* db : {mCurrent.data(), mOther.data()}) {
        ObjectDataBase::INDEX_DATA_T object;
        if (db->getIndexData(0, index, object) && object.device_class == deviceClass)
            return true;
    }
    return false;
}

bool ProjectComparison::listedInWizard(quint16 index, const ObjectOptions& options) const
{
    // The bounds are inclusive and end at 0x5FFE, so 0x5FFF is still listed.
    if (index >= 0x2000 && index <= 0x5FFE)
        return false;
    // This range covers the communication and the mapping parameters of receive PDOs, so 0x1400
    // and 0x1600 are each judged by their own device class.
    if (index >= 0x1400 && index <= 0x17FF)
        return hasDeviceClass(index, QStringLiteral("rpdo"));
    // Without filterTpdo the transmit PDO range falls through to the end and is listed whatever
    // its device class.
    if (options.filterTpdo && index >= 0x1800 && index <= 0x1BFF)
        return hasDeviceClass(index, QStringLiteral("tpdo"));
    return true;
}

QList<Entry> ProjectComparison::objects(quint8 line, const ObjectOptions& options, quint32& count) const
{
    if (!isValid())
        return {};
    const QList<quint16> mine = mCurrent->getIndices(line, 0x1000, 0xFFFF);
    const QList<quint16> theirs = mOther->getIndices(line, 0x1000, 0xFFFF);
    QList<quint16> all = unionOf(mine, theirs);
    std::sort(all.begin(), all.end());
    const QSet<quint16> inMine = setOf(mine);
    const QSet<quint16> inTheirs = setOf(theirs);

    QList<Entry> entries;
    entries.reserve(all.size());
    for (const quint16 index : all) {
        // Skipped before the comparison, so an object left out of the wizard's list adds nothing
        // to the count, nor do its sub-objects.
        if (options.wizard && !listedInWizard(index, options))
            continue;
        Entry object;
        object.number = index;
        // Outside wizard mode the full comparison applies and the expert option has no effect;
        // within it the option chooses between the two reduced comparisons.
        object.state = stateOf(inMine, inTheirs, index, [&] {
            if (!options.wizard)
                return mCurrent->compareIndex(mOther, line, line, index, index);
            if (options.expert)
                return mCurrent->compareIndexReducedExpert(mOther, line, line, index, index);
            return mCurrent->compareIndexReduced(mOther, line, line, index, index);
        });
        if (object.state == State::Current && options.wizard) {
            // Only what the configurator itself made is offered for removal.
            ObjectDataBase::SUBINDEX_DATA_T first;
            // An object whose sub-index 0 cannot be read is dropped like one from another source.
            // This must come before the counting below, or the count would include objects that
            // the list does not show.
            if (!mCurrent->getSubIndexData(line, index, 0, first) || first.wizardsource != kEnergyBusTemplate)
                continue;
        }
        if (object.state != State::Equal)
            ++count;
        // Where both sides have the object its name comes from the other database, even if the two
        // names differ.
        object.name = (object.state == State::Current ? mCurrent : mOther)->getIndexName(line, index);
        // Adds the differences of the sub-objects to the same count, so an object that differs in
        // two sub-indices can add 3.
        object.children = subObjects(line, index, options.wizard, count);
        entries.append(object);
    }
    return entries;
}

// Relies on the caller for the validity check and uses both databases directly.
QList<Entry> ProjectComparison::subObjects(quint8 line, quint16 index, bool wizard, quint32& count) const
{
    const QList<quint8> mine = mCurrent->getSubIndices(line, index, 0);
    const QList<quint8> theirs = mOther->getSubIndices(line, index, 0);
    QList<quint8> all = unionOf(mine, theirs);
    std::sort(all.begin(), all.end());
    const QSet<quint8> inMine = setOf(mine);
    const QSet<quint8> inTheirs = setOf(theirs);

    QList<Entry> entries;
    entries.reserve(all.size());
    for (const quint8 sub : all) {
        Entry entry;
        entry.number = sub;
        // Set by the lambda below, which runs only when both sides have the sub-index; for a
        // one-sided entry it stays false.
        bool userChanged = false;
        entry.state = stateOf(inMine, inTheirs, sub, [&] {
            ObjectDataBase::SUBINDEX_DATA_T x;
            ObjectDataBase::SUBINDEX_DATA_T y;
            mCurrent->getSubIndexData(line, index, sub, x);
            mOther->getSubIndexData(line, index, sub, y);
            userChanged = x.changedbyuser || y.changedbyuser;
            // The wizard uses the reduced rule for sub-objects too; otherwise a difference in what
            // operator== compares is enough.
            return wizard ? subIndexEqualForDiff(x, y) : x == y;
        });
        switch (entry.state) {
        case State::Current:
        case State::Other:
            // In wizard mode a one-sided sub-object is still listed with its state, though it
            // leaves the count alone.
            if (!wizard)
                ++count;
            break;
        case State::Different:
            ++count;
            entry.changedByUser = userChanged;
            break;
        case State::Equal:
            break;
        }
        // The reverse of the rule for objects: the project's name is used unless only the other
        // side has the sub-index.
        entry.name = (entry.state == State::Other ? mOther : mCurrent)->getSubIndexName(line, index, sub, true);
        entries.append(entry);
    }
    return entries;
}

QList<Entry> ProjectComparison::pgns(quint8 line, quint8 direction, quint32& count) const
{
    if (!isValid())
        return {};
    return compareGroups<PgnGroups>(mCurrent, mOther, line, direction, count);
}

QList<Entry> ProjectComparison::canIds(quint8 line, quint8 direction, quint32& count) const
{
    if (!isValid())
        return {};
    return compareGroups<CanIdGroups>(mCurrent, mOther, line, direction, count);
}

// One walk serves both settings tables: the caller passes the member function that lists the items
// and the one that reads a value, and both are called on databases of the same class.
QList<ProjectComparison::SettingRow> ProjectComparison::settings(QStringList (ObjectDataBase::*items)(),
                                                                 QString (ObjectDataBase::*value)(QString),
                                                                 quint32& count) const
{
    if (!isValid())
        return {};
    // Maps "0" to an empty text for the comparison alone: "0" equals "", but "0" and "00" differ.
    const auto comparable = [](const QString& text) { return text == QLatin1String("0") ? QString() : text; };
    QList<SettingRow> rows;
    for (const QString& item : (mCurrent->*items)()) {
        SettingRow row;
        row.item = item;
        // The rows keep the texts as stored, so one can show "0" beside an empty value and still
        // not be marked as differing.
        row.current = (mCurrent->*value)(item);
        row.other = (mOther->*value)(item);
        row.differs = comparable(row.current) != comparable(row.other);
        if (row.differs)
            ++count;
        rows.append(row);
    }
    return rows;
}

QList<ProjectComparison::SettingRow> ProjectComparison::generalSettings(quint32& count) const
{
    return settings(&ObjectDataBase::getGeneralSettingItems, &ObjectDataBase::getGeneralSetting, count);
}

QList<ProjectComparison::SettingRow> ProjectComparison::j1939Settings(quint32& count) const
{
    return settings(&ObjectDataBase::getJ1939SettingItems, &ObjectDataBase::getJ1939Setting, count);
}
