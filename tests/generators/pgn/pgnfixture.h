#pragma once

// Small J1939 projects described as data, built through ObjectDataBase's
// API, and what a stack configured from their generated files must hold.

#include "objectdatabase.h"

#include <QList>
#include <QMap>
#include <QString>

namespace PgnFixture {

constexpr quint8 Tx = 0x55;
constexpr quint8 Rx = 0x77;

struct Spn
{
    quint32 number = 0;
    quint16 type = 5;
    quint8 implementation = 2; // 0 managed, 2 application variable
    QString var;
    quint16 bitsize = 0;
    QString name;
    QString defaultValue = QStringLiteral("0");
    int bitPosition = -1; // -1: right after the previous SPN
};

struct Pgn
{
    quint8 line = 0;
    quint8 direction = Tx;
    quint32 number = 0;
    QString name;
    QList<Spn> spns;
    quint8 multiSource = 0;
    quint8 safe = 0;
    quint16 cycleTime = 100;
    quint8 priority = 6;
};

struct Project
{
    QMap<quint8, int> lineTypes;
    QList<Pgn> pgns;
    QMap<QString, QString> general;
    QMap<QString, QString> j1939;
    // Active UDS services, "line:sid:sessions:user levels" (sid in hex);
    // with any listed every other service is off.
    QStringList udsServices;
};

// Whether the project's generated files initialise UDS.
bool usesUds(const Project& project);

// "single": one J1939 line, managed and application SPNs of several sizes
// and types both ways, a string, a PGN without SPNs, comment-breaking names.
// "multi": two J1939 lines, CAN FD, dynamic tables, a multi-source PGN, the
// same SPN managed in both directions, a safety PGN with safety support,
// per-line start addresses and NAME fields, run-time NAME assignment, a UDS
// server with per-line CAN-IDs and services 0x10, 0x11 and 0x31 on line 0.
Project project(const QString& name);

bool build(ObjectDataBase& db, const Project& project);

// The text link_main.c prints for a stack configured from the project.
QString expectedStackDump(const Project& project, bool v4);

// The element of a comma-separated per-line value.
QString valueForLine(const QString& value, quint8 line);

} // namespace PgnFixture
