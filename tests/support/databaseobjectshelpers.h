/*
 * Builds object records, compares them field by field and reads change notifications, so that
 * tests can check what comes back from an ObjectDataBase. fullSub and fullIndex fill a record, and
 * flagPattern varies the flags of fullSub. subDifference and indexDifference name the first field
 * that differs and return an empty string for equal records.
 */
#pragma once

// Shared records and comparisons of the object tests.

#include "objectdatabase.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace objecttest {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

// Every field differs from the default.
inline Sub fullSub()
{
    Sub s;
    // The apostrophe would end a quoted SQL literal early if the value were pasted in unescaped.
    s.name = QStringLiteral("Motor 'speed'");
    s.datatype = 7;
    s.accesstype = QStringLiteral("rww");
    s.defaultvalue = QStringLiteral("0x1234'");
    s.currentvalue = QStringLiteral("17");
    s.pdomapping = PDOMapping(PDOMapping::TPDO);
    s.lowlimit = QStringLiteral("-5");
    s.uplimit = QStringLiteral("4000");
    // Above the signed 32-bit range: forced through a signed int this would come back as -16. The
    // signalid below would become -2 in the same way.
    s.size = 0xFFFFFFF0u;
    s.defaultineds = false;
    s.limitineds = true;
    s.refuseread = true;
    s.refusewrite = true;
    s.dcfcomponent = true;
    s.cyclicread = true;
    s.allowedaccesstypes = QStringLiteral("ro,rw");
    s.implementation = 3;
    s.description = QStringLiteral("line one<br/>line \"two\"");
    s.varname = QStringLiteral("gMotorSpeed");
    s.category = CANopen::Conditional;
    s.writedefaulttoeds = 2;
    s.changedbyuser = true;
    s.wizardsource = 454;
    s.sharedlines = true;
    s.denotation = QStringLiteral("Speed (DCF)");
    s.managedbytql = true;
    s.signalid = 0xFFFFFFFEu;
    s.nvstorage = true;
    // The second entry has an empty value, so losing a key without a value shows up as a
    // difference.
    s.metadata = {{QStringLiteral("eds_define"), QStringLiteral("VARIANT_A")}, {QStringLiteral("k"), QString()}};
    return s;
}

// The flags of fullSub() set to bit `bit` of their position, so that two
// flags swapped on the way through the database differ in one of the patterns.
inline Sub flagPattern(int bit)
{
    // A flag's place in this list is its number in the patterns, so a new flag has to be added
    // here to be covered.
    static bool Sub::*const flags[] = {&Sub::defaultineds, &Sub::limitineds, &Sub::refuseread, &Sub::refusewrite,
                                       &Sub::dcfcomponent, &Sub::cyclicread, &Sub::changedbyuser, &Sub::sharedlines,
                                       &Sub::managedbytql, &Sub::nvstorage};
    Sub s = fullSub();
    // Counting starts at 1 because 0 would be false in every pattern. Ten flags need four bits, so
    // bits 0 to 3 tell any two apart: limitineds is 2 (0010) and refuseread is 3 (0011), which
    // differ in bit 0.
    int position = 1;
    for (bool Sub::*flag : flags)
        s.*flag = ((position++ >> bit) & 1) != 0;
    return s;
}

inline Index fullIndex()
{
    Index i;
    i.name = QStringLiteral("Drive 'profile'");
    i.datatype = 9;
    i.objecttype = CANopen::Record;
    i.description = QStringLiteral("Description with ' quote");
    i.category = CANopen::Mandatory;
    i.device_class = QStringLiteral("ebc");
    i.fwsupported = true;
    i.metadata = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}};
    return i;
}

// The first field in which two records differ (all 29 fields), or empty.
inline QString subDifference(const Sub& a, const Sub& b)
{
// Returns from the enclosing function at the first mismatch, so the order of the uses decides
// which name is reported. A field missing from the list is not compared at all, so new members
// must be added by hand. indexDifference uses the macro too, which is why it is undefined only
// there.
#define OZL_FIELD(f)                                                                                               \
    if (!(a.f == b.f))                                                                                             \
        return QStringLiteral(#f);
    OZL_FIELD(name) OZL_FIELD(datatype) OZL_FIELD(accesstype) OZL_FIELD(defaultvalue) OZL_FIELD(currentvalue)
    OZL_FIELD(pdomapping) OZL_FIELD(lowlimit) OZL_FIELD(uplimit) OZL_FIELD(size) OZL_FIELD(defaultineds)
    OZL_FIELD(limitineds) OZL_FIELD(refuseread) OZL_FIELD(refusewrite) OZL_FIELD(dcfcomponent) OZL_FIELD(cyclicread)
    OZL_FIELD(allowedaccesstypes) OZL_FIELD(implementation) OZL_FIELD(description) OZL_FIELD(varname)
    OZL_FIELD(category) OZL_FIELD(writedefaulttoeds) OZL_FIELD(changedbyuser) OZL_FIELD(wizardsource)
    OZL_FIELD(sharedlines) OZL_FIELD(denotation) OZL_FIELD(managedbytql) OZL_FIELD(signalid) OZL_FIELD(nvstorage)
    OZL_FIELD(metadata)
    return QString();
}

inline QString indexDifference(const Index& a, const Index& b)
{
    OZL_FIELD(name) OZL_FIELD(datatype) OZL_FIELD(objecttype) OZL_FIELD(description) OZL_FIELD(category)
    OZL_FIELD(device_class) OZL_FIELD(fwsupported) OZL_FIELD(metadata)
#undef OZL_FIELD
    return QString();
}

// Returns null when the database cannot be created, so callers have to check before using it.
inline std::unique_ptr<ObjectDataBase> newDatabase()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    return db;
}

// Keeps the order of emission. The spied signal must have a ChangeSet as its first argument;
// value() would turn another type into a default one.
inline QList<ObjectDataBase::ChangeSet> changes(const QSignalSpy& spy)
{
    QList<ObjectDataBase::ChangeSet> result;
    for (const QList<QVariant>& args : spy)
        result.append(args.at(0).value<ObjectDataBase::ChangeSet>());
    return result;
}

// Builds an expected entry to compare with changes(); members not set here keep their defaults.
inline ObjectDataBase::ChangeSet change(ObjectDataBase::ChangeType type, quint8 line, quint16 index, quint8 sub = 0)
{
    ObjectDataBase::ChangeSet c;
    c.type = type;
    c.line = line;
    c.index = index;
    c.subIndex = sub;
    return c;
}

// Fills in only the name and defaultvalue, not currentvalue, for tests where the other fields do
// not matter.
inline Sub namedSub(const QString& name, const QString& value = QString())
{
    Sub s;
    s.name = name;
    s.defaultvalue = value;
    return s;
}

} // namespace objecttest
