// PGN record corrections that the project converter applies to projects of
// older versions.

#include "objectdatabase.h"
#include "projectsnapshot.h"
#include "rowrecords.h"

#include <QSet>

// The passes look at a group's data page key, safety flag and safety type
// only: those are read, the rest of the record is left as it is made.
bool ObjectDataBase::anyPGNRow(const std::function<bool(const PGN& group)>& concerns)
{
    if (!SqliteStatement::available(connection()))
        return true;
    bool any = false;
    for (quint8 line : getNodes()) {
        const QString statement = QStringLiteral("select edp_dp_key, issafe, safetytype from PGNs%1").arg(line);
        const bool read = queryRowsDirectly(statement, {}, [&](const SqliteStatement& row) {
            if (any)
                return;
            // These fields as RowRecords::readPgn() reads them.
            PGN group;
            bool fits = true;
            group.edp_dp_key = quint8(RowRecords::fieldAt(row, 0, 8, &fits));
            group.issafe = RowRecords::longAt(row, 1) != 0 ? 1 : 0;
            group.safetytype = quint8(RowRecords::fieldAt(row, 2, 8, &fits));
            any = concerns(group);
        });
        if (!read || any)
            return true;
    }
    return false;
}

void ObjectDataBase::forEachPGN(const QString& savepoint, const std::function<bool(const PGN& group)>& concerns,
                                const std::function<void(quint8 line, quint8 direction, PGN& group)>& visit)
{
    // Most projects hold no group that a pass changes: their rows are looked
    // at first, one statement per line and without the texts.
    if (!anyPGNRow(concerns)) {
        clearSPNCache();
        return;
    }
    BulkWrite bulk;
    const bool open = beginBulkWrite(bulk, savepoint);
    const QList<quint8> lines = getNodes();
    clearSPNCache();
    for (quint8 line : lines) {
        // The groups of the line in one statement; once a visit has written,
        // each group is read as it is then.
        ProjectSnapshot rows;
        bool fresh = readSnapshotPgns(line, nullptr, rows, false);
        for (quint8 direction : {DirectionReceive, DirectionTransmit}) {
            const QList<quint32> groups = getPGNs(line, direction, false);
            for (quint32 number : groups) {
                PGN group;
                const PGN* row = fresh ? rows.line(line).pgn(number, direction) : nullptr;
                if (row)
                    group = *row;
                if (row || (!fresh && getPGNData(line, number, direction, group))) {
                    group.number = number;
                    const int before = executedStatementCount();
                    visit(line, direction, group);
                    fresh = fresh && executedStatementCount() == before;
                }
            }
        }
    }
    if (open)
        endBulkWrite(bulk, true);
    clearSPNCache();
}

void ObjectDataBase::updatePGNDataPageNumbers()
{
    // The parameters of a line are read at once, when its first group moves.
    QSet<quint8> cached;
    const auto paged = [](const PGN& group) { return group.edp_dp_key != 0; };
    forEachPGN(QStringLiteral("data_page_numbers"), paged, [this, &cached, paged](quint8 line, quint8 direction, PGN& group) {
        if (!paged(group))
            return;
        if (!cached.contains(line)) {
            cached.insert(line);
            cacheAllSPNs(line);
        }
        const quint32 number = group.number;
        const quint32 moved = (quint32(group.edp_dp_key) << 16) + number;
        group.number = moved;
        group.edp_dp_key = 0;
        addPGN(line, moved, group);
        const QList<quint32> spns = getSPNs(line, number, direction);
        for (quint32 spn : spns) {
            SPN record;
            if (getSPNData(line, number, direction, spn, record))
                addSPN(line, moved, direction, spn, record);
        }
        deletePGN(line, number, direction);
    });
}

void ObjectDataBase::updatePGNSafetyTypes()
{
    const auto unset = [](const PGN& group) { return group.issafe == 1 && group.safetytype == 0; };
    forEachPGN(QStringLiteral("safety_types"), unset, [this, unset](quint8 line, quint8, PGN& group) {
        if (unset(group)) {
            group.safetytype = 1;
            addPGN(line, group.number, group);
        }
    });
}
