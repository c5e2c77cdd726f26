#pragma once

// Builds small test projects through ObjectDataBase's own API, one call per
// line, group, identifier or object:
//
//   ObjectDataBase db;
//   ProjectBuilder project(db);
//   project.line(0, LineKind::J1939).j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"))
//          .pgn(0, Tx, 65262, QStringLiteral("Engine Temperature"),
//               { TestSpn::managed(110, 7), TestSpn::variable(175, 1, QStringLiteral("oilWarning")) });
//   QVERIFY2(project.ok(), qPrintable(project.error()));
//
// SPNs and data elements get their positions in list order and, unless
// given, bit positions one after the other. The first failing call is kept
// in error(); later calls do nothing.

#include "objectdatabase.h"
#include "projectoptions.h"

#include <QList>
#include <QString>

// Line types as the project stores them.
using LineKind = ProjectOptions::LineType;

constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
constexpr quint8 Rx = ObjectDataBase::DirectionReceive;

// An SPN of a PGN or a data element of a CAN-ID.
struct TestSpn
{
    quint32 number = 0;
    quint16 type = 5;
    quint8 implementation = 0; // 0 managed by the generated code, 2 application variable
    QString var;
    quint16 bitSize = 0;       // strings and explicit sizes; 0: the type's size
    QString name{};            // default "SPN <number>"
    int bitPosition = -1;      // -1: after the previous one

    static TestSpn managed(quint32 number, quint16 type, quint16 bitSize = 0);
    static TestSpn variable(quint32 number, quint16 type, const QString& var, quint16 bitSize = 0);
    TestSpn& named(const QString& text);
    TestSpn& at(int bit);
};

// An active UDS service of a line with its sessions and user levels
// (comma-separated texts as the project stores them).
struct TestUdsService
{
    quint8 sid = 0;
    QString sessions;
    QString userLevels;
};

struct TestSub
{
    TestSub(const QString& name, quint16 type, const QString& access, const QString& value,
            const QString& var = QString(), const QString& description = QString())
        : name(name), type(type), access(access), value(value), var(var), description(description)
    {
    }

    QString name;
    quint16 type = 7;
    QString access = QStringLiteral("ro");
    QString value;
    QString var;             // set: implementation 2 (application variable)
    QString description;
};

class ProjectBuilder
{
public:
    // Starts a new empty project in `db`.
    explicit ProjectBuilder(ObjectDataBase& db);
    // Adds to the project `db` holds.
    enum class Existing { Project };
    ProjectBuilder(ObjectDataBase& db, Existing);

    // Adds the line (line 0 exists) and sets its type.
    ProjectBuilder& line(quint8 id, LineKind kind);
    ProjectBuilder& general(const QString& key, const QString& value);
    ProjectBuilder& j1939(const QString& key, const QString& value);
    ProjectBuilder& misc(const QString& key, const QString& value);

    // A PGN with its SPNs; `record` gives the group's other fields (number,
    // direction, name and mapping count are set from the arguments).
    ProjectBuilder& pgn(quint8 line, quint8 direction, quint32 number, const QString& name,
                        const QList<TestSpn>& spns, ObjectDataBase::PGN record = defaultPgn());
    // A CAN-ID with its data elements (numbered from 1).
    ProjectBuilder& canId(quint8 line, quint8 direction, quint32 id, const QString& name,
                          const QList<TestSpn>& elements, quint16 cycleTime = 0);
    // The line's active UDS services: exactly these, every other one off.
    ProjectBuilder& udsServices(quint8 line, const QList<TestUdsService>& services);
    // An object with its sub-objects from sub-index 0 on.
    ProjectBuilder& object(quint8 line, quint16 index, const QString& name, CANopen::ObjectCode code,
                           quint16 type, const QList<TestSub>& subs, const QString& description = QString());

    ObjectDataBase& database() { return mDb; }
    bool ok() const { return mError.isEmpty(); }
    QString error() const { return mError; }

    // Priority 6, cycle time 100 ms.
    static ObjectDataBase::PGN defaultPgn();
    // Bits of a data type as the stack packs it (strings: 0).
    static int typeBits(quint16 type);

private:
    bool check(bool result, const QString& what);

    ObjectDataBase& mDb;
    QString mError;
};
