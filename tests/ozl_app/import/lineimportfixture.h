#pragma once

#include "objectdatabase.h"
#include "projectbuilder.h"

#include <QString>

// The projects of the line import dialogs' tests and pictures.
namespace lineimportfixture {

// The project another engineer made: on line 1 the transmit groups 0xFECA
// (a managed and an application SPN) and 0x1FECA, and the receive group
// 0xFEF1.
inline bool writeSourceProject(const QString& path)
{
    ObjectDataBase db;
    ProjectBuilder project(db);
    project.line(1, LineKind::J1939)
        .pgn(1, Tx, 0xFECA, QStringLiteral("Component Identification"),
             {TestSpn::managed(586, 5), TestSpn::variable(587, 6, QStringLiteral("model"))})
        .pgn(1, Tx, 0x1FECA, QStringLiteral("Data page twin"), {TestSpn::managed(1, 5)})
        .pgn(1, Rx, 0xFEF1, QStringLiteral("Cruise Control"), {TestSpn::managed(84, 6)});
    return project.ok() && db.saveDatabase(path);
}

// The open project: line 0 holds 0xFECA in both directions with SPNs of
// its own.
inline bool buildTarget(ObjectDataBase& db)
{
    ProjectBuilder project(db);
    project.line(0, LineKind::J1939)
        .pgn(0, Tx, 0xFECA, QStringLiteral("Old transmit"), {TestSpn::managed(998, 5)})
        .pgn(0, Rx, 0xFECA, QStringLiteral("Old receive"), {TestSpn::variable(999, 5, QStringLiteral("old"))});
    return project.ok();
}

}  // namespace lineimportfixture
