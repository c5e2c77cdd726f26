/*
 * Answers a repeated check of a line's units from what the last check recorded, as long as the
 * database counts no change for them. beginLine() selects the line's entry and starts a new check
 * number, unit() hands out records and renews stale ones, and endLine() drops the records the
 * check did not stamp. unit() works on the selected entry, so it needs a beginLine() that returned
 * true and no endLine() since.
 */
#include "checkmemo.h"

bool CheckMemo::beginLine(ObjectDataBase* database, quint8 line, int part, const QByteArray& context)
{
    mCurrent = nullptr;
    if (!database || !database->snapshotAttached()) {
        mLines.remove(line);
        return false;
    }
    const ObjectDataBase::ChangeCount count = database->snapshotChanges(line);
    Line& entry = mLines[line];
    if (entry.database != database || entry.rowsCount != count.rows || entry.part != part
        || entry.context != context) {
        entry = Line();
        entry.database = database;
        entry.rowsCount = count.rows;
        entry.part = part;
        entry.context = context;
    }
    // Points into mLines, so lines must not be added or removed before endLine(); keepLines()
    // belongs between checks.
    mCurrent = &entry;
    mCurrentLine = line;
    ++mCheck;
    mLineCount = count.line;
    mChanges = database->snapshotUnitChanges(part, line);
    return true;
}

CheckMemo::Unit& CheckMemo::unit(quint64 key, int pass, bool* repeat)
{
    Unit& unit = mCurrent->units[key];
    const int bit = 1 << pass;
    const bool current = unit.recorded != 0 && unit.keep && mChanges.unchangedSince(key, unit.lineCount);
    *repeat = current && (unit.recorded & bit) != 0;
    if (!current) {
        unit = Unit();
        unit.lineCount = mLineCount;
    }
    if (!*repeat) {
        unit.recorded |= bit;
        // An unchanged unit holding just pass 0 (recorded 1) that is asked for pass 1 (bit 2) gets
        // here: pass 1 is emptied, pass 0 stays.
        unit.passes[pass] = Pass();
    }
    unit.check = mCheck;
    return unit;
}

bool CheckMemo::endLine(bool complete)
{
    if (!mCurrent)
        return false;
    bool kept = complete;
    if (!complete) {
        mLines.remove(mCurrentLine);
    } else {
        for (auto it = mCurrent->units.begin(); it != mCurrent->units.end();) {
            if (it->check != mCheck) {
                it = mCurrent->units.erase(it);
            } else {
                kept = kept && it->keep;
                ++it;
            }
        }
    }
    mCurrent = nullptr;
    return kept;
}

void CheckMemo::keepLines(const QList<quint8>& lines)
{
    for (auto it = mLines.begin(); it != mLines.end();) {
        if (!lines.contains(it.key()))
            it = mLines.erase(it);
        else
            ++it;
    }
}

void CheckMemo::clear()
{
    mLines.clear();
    mCurrent = nullptr;
}
