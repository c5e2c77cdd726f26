/*
 * Turns the short TestSpn, TestSub and TestUdsService descriptions of a test into the database's
 * own records. A group or object is written first and its members follow in list order, because
 * they are added under its number. Database results pass through check(), which keeps the first
 * failure in mError, and the chained calls test ok() before they write. A test can therefore chain
 * calls freely and look at the outcome once at the end.
 */
#include "projectbuilder.h"

#include "cohelper.h"

TestSpn TestSpn::managed(quint32 number, quint16 type, quint16 bitSize)
{
    TestSpn spn;
    spn.number = number;
    spn.type = type;
    spn.implementation = 0;
    spn.bitSize = bitSize;
    return spn;
}

// Starts from managed() and replaces the implementation, so both factories treat the bit size
// alike: 0 leaves the width to typeBits().
TestSpn TestSpn::variable(quint32 number, quint16 type, const QString& var, quint16 bitSize)
{
    TestSpn spn = managed(number, type, bitSize);
    spn.implementation = 2;
    spn.var = var;
    return spn;
}

TestSpn& TestSpn::named(const QString& text)
{
    name = text;
    return *this;
}

// Changes the object in place and returns a reference to it. When called on the temporary from
// managed() or variable(), the result must be copied within the same expression, as a braced list
// of TestSpn does.
TestSpn& TestSpn::at(int bit)
{
    bitPosition = bit;
    return *this;
}

// A failure here already fills mError, so every chained call after it is skipped.
ProjectBuilder::ProjectBuilder(ObjectDataBase& db)
    : mDb(db)
{
    check(mDb.createNewDataBase(), QStringLiteral("new project"));
}

ProjectBuilder::ProjectBuilder(ObjectDataBase& db, Existing)
    : mDb(db)
{
}

// Hands the result back unchanged so that callers can stop a loop or return early on it. A second
// failure does not replace the first text, which names the cause rather than a consequence.
bool ProjectBuilder::check(bool result, const QString& what)
{
    if (!result && mError.isEmpty())
        mError = QStringLiteral("cannot add %1").arg(what);
    return result;
}

ObjectDataBase::PGN ProjectBuilder::defaultPgn()
{
    ObjectDataBase::PGN record;
    record.priority = 6;
    record.cycletime_ms = 100;
    return record;
}

// A result of 0 does not advance the running bit position in pgn() and canId(). Such a member
// needs an explicit bitSize if the next one is to start behind it.
int ProjectBuilder::typeBits(quint16 type)
{
    switch (type) {
    case 10: case 15: case 120: case 121:
        return 0;
    default:
        return COHelper::getDataLengthBits(type);
    }
}

ProjectBuilder& ProjectBuilder::line(quint8 id, LineKind kind)
{
    if (!ok())
        return *this;
    if (id != 0 && !mDb.existsNode(id))
        check(mDb.addNode(id, ObjectDataBase::NODE_DATA_T()), QStringLiteral("line %1").arg(id));
    return general(QStringLiteral("line%1type").arg(id), QString::number(int(kind)));
}

ProjectBuilder& ProjectBuilder::general(const QString& key, const QString& value)
{
    if (ok())
        check(mDb.setGeneralSetting(key, value), key);
    return *this;
}

ProjectBuilder& ProjectBuilder::j1939(const QString& key, const QString& value)
{
    if (ok())
        check(mDb.setJ1939Setting(key, value), key);
    return *this;
}

ProjectBuilder& ProjectBuilder::misc(const QString& key, const QString& value)
{
    if (ok())
        check(mDb.setMiscSetting(key, value), key);
    return *this;
}

ProjectBuilder& ProjectBuilder::udsServices(quint8 line, const QList<TestUdsService>& services)
{
    if (!ok())
        return *this;
    // Clears whatever is active beforehand, so an empty list leaves the line without services. The
    // counter is an int because a quint8 could never exceed 0xFF and the loop would not end.
    for (int sid = 0; sid <= 0xFF; ++sid) {
        if (mDb.isUDSServiceActive(line, static_cast<UDS::SID>(sid)))
            mDb.setUDSServiceActive(line, static_cast<UDS::SID>(sid), false);
    }
    for (const TestUdsService& service : services) {
        const auto sid = static_cast<UDS::SID>(service.sid);
        mDb.setUDSServiceActive(line, sid, true);
        mDb.setUDSServiceSessions(line, sid, service.sessions);
        mDb.setUDSServiceUserLevels(line, sid, service.userLevels);
        // The results of the setters are not used here; success is judged by reading the active
        // flag back.
        if (!check(mDb.isUDSServiceActive(line, sid), QStringLiteral("UDS service %1").arg(service.sid)))
            break;
    }
    return *this;
}

// The record comes by value, so the caller's copy stays untouched. When an SPN cannot be added,
// the PGN and the SPNs before it remain in the database; only the error tells that the group is
// incomplete.
ProjectBuilder& ProjectBuilder::pgn(quint8 line, quint8 direction, quint32 number, const QString& name,
                                    const QList<TestSpn>& spns, ObjectDataBase::PGN record)
{
    if (!ok())
        return *this;
    record.name = name;
    record.number = number;
    record.direction = direction;
    record.mappingcount = quint16(spns.size());
    if (!check(mDb.addPGN(line, number, record), QStringLiteral("PGN %1").arg(number)))
        return *this;
    int bit = 0;
    for (int i = 0; i < spns.size(); ++i) {
        const TestSpn& s = spns.at(i);
        ObjectDataBase::SPN spn;
        spn.pos = quint8(i + 1);
        spn.name = s.name.isEmpty() ? QStringLiteral("SPN %1").arg(s.number) : s.name;
        spn.datatype = s.type;
        spn.pgnnumber = number;
        spn.direction = direction;
        spn.spnnumber = s.number;
        spn.implementation = s.implementation;
        spn.varname = s.var;
        spn.bitsize = s.bitSize;
        // An explicit position also moves the running one. With sizes 8, 4 and 8 and the second
        // SPN set at(16), the positions become 0, 16 and 20.
        if (s.bitPosition >= 0)
            bit = s.bitPosition;
        spn.bitposition = quint16(bit);
        bit += s.bitSize ? s.bitSize : typeBits(s.type);
        if (!check(mDb.addSPN(line, number, direction, s.number, spn), QStringLiteral("SPN %1").arg(s.number)))
            break;
    }
    return *this;
}

ProjectBuilder& ProjectBuilder::canId(quint8 line, quint8 direction, quint32 id, const QString& name,
                                      const QList<TestSpn>& elements, quint16 cycleTime)
{
    if (!ok())
        return *this;
    ObjectDataBase::CANID record;
    record.id = id;
    record.name = name;
    record.direction = direction;
    record.cycletime_ms = cycleTime;
    record.mappingcount = quint16(elements.size());
    if (!check(mDb.addCANID(line, id, record), QStringLiteral("CAN-ID 0x%1").arg(id, 0, 16)))
        return *this;
    int bit = 0;
    for (int i = 0; i < elements.size(); ++i) {
        const TestSpn& s = elements.at(i);
        ObjectDataBase::DataElement element;
        // Positions count from 0 here, whereas pgn() counts them from 1. The number falls back to
        // the list place plus one, so a third element without a number becomes 3.
        element.pos = quint8(i);
        element.number = s.number ? s.number : quint32(i + 1);
        element.name = s.name.isEmpty() ? QStringLiteral("element %1").arg(element.number) : s.name;
        element.datatype = s.type;
        element.canid = id;
        element.direction = direction;
        element.implementation = s.implementation;
        element.varname = s.var;
        element.bitsize = s.bitSize;
        if (s.bitPosition >= 0)
            bit = s.bitPosition;
        element.bitpos = quint16(bit);
        bit += s.bitSize ? s.bitSize : typeBits(s.type);
        if (!check(mDb.addDataElement(line, id, direction, element.number, element),
                   QStringLiteral("data element %1").arg(element.number)))
            break;
    }
    return *this;
}

ProjectBuilder& ProjectBuilder::object(quint8 line, quint16 index, const QString& name, CANopen::ObjectCode code,
                                       quint16 type, const QList<TestSub>& subs, const QString& description)
{
    if (!ok())
        return *this;
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = code;
    object.datatype = type;
    object.description = description;
    if (!check(mDb.addIndex(line, index, object), QStringLiteral("object 0x%1").arg(index, 4, 16, QLatin1Char('0'))))
        return *this;
    // The list place is the sub-index, so a list describes sub-objects without gaps.
    for (int i = 0; i < subs.size(); ++i) {
        const TestSub& s = subs.at(i);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = s.name.isEmpty() ? name : s.name;
        sub.datatype = s.type;
        sub.accesstype = s.access;
        sub.defaultvalue = s.value;
        sub.description = s.description;
        // Without a variable name the record keeps the implementation its type starts with.
        if (!s.var.isEmpty()) {
            sub.implementation = 2;
            sub.varname = s.var;
        }
        if (!check(mDb.addSubIndex(line, index, quint8(i), sub),
                   QStringLiteral("sub-object 0x%1/%2").arg(index, 4, 16, QLatin1Char('0')).arg(i)))
            break;
    }
    return *this;
}
