#pragma once

#include "objectdatabase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVarLengthArray>

// Findings of the units of a line (an object with its sub-objects, a PGN
// with its SPNs, a CAN-ID with its data elements) kept from one model check
// to the next. A check given a memo runs the checks of a unit only when the
// database counts a change of the unit since they ran
// (ObjectDataBase::snapshotUnitChanges) and otherwise repeats their
// findings, so that a check after a small change costs little more than
// checking what changed. The MCP server keeps one for its change tools.
class CheckMemo
{
public:
    struct Finding
    {
        bool error = false;  // counted
        QString text;
    };
    // An application variable a line-wide name pass looks at, with the two
    // numbers its message names.
    struct Variable
    {
        quint32 first = 0;
        quint32 second = 0;
        QString name;  // trimmed
        bool operator==(const Variable& other) const
        {
            return first == other.first && second == other.second && name == other.name;
        }
        bool operator!=(const Variable& other) const { return !(*this == other); }
    };
    static constexpr int PassCount = 3;
    // What one pass of the line check found on a unit.
    struct Pass
    {
        QList<Finding> findings;
        int failures = 0;   // value conversions that failed (reported, not errors)
        bool flag = false;  // a property of the unit a later step needs
        QList<Variable> variables;
        quint64 variablesHash = 0;  // of `variables`, once variablesHashed
        bool variablesHashed = false;
    };
    struct Unit
    {
        quint64 lineCount = 0;  // line change count at the start of the check
        quint64 check = 0;      // the check that visited the unit last
        int recorded = 0;       // a bit per pass held
        bool keep = true;       // false: checked again every time
        Pass passes[PassCount];
    };

    // Begins the check of a line whose units are units of `part` (a
    // ProjectSnapshot::Part). The units held stay only while the database,
    // the count of its changes that may touch every line's rows
    // (ChangeCount::rows) and `context` (every setting the unit checks
    // read) are as at the last check of the line: added or deleted lines
    // and other settings keep them. False when the
    // database keeps no counts (no snapshot attached): the memo then holds
    // nothing for the line.
    bool beginLine(ObjectDataBase* database, quint8 line, int part, const QByteArray& context);
    // The record of unit `key` for pass `pass` of the line begun. `*repeat`
    // tells whether it holds that pass from a check since which the unit did
    // not change; if not, the pass is emptied for the caller to record.
    Unit& unit(quint64 key, int pass, bool* repeat);
    // What a line-wide name pass found, held with the hash of the variables
    // it looked at: the same variables give the same findings.
    struct NameFindings
    {
        bool held = false;
        quint64 variablesHash = 0;
        QList<std::pair<Variable, Variable>> repeats;  // (repeated, first)
        // What the findings came from, so that a later pass compares again
        // only the names of units whose variables differ: each unit's
        // variables with its rank in line order, and the places of each
        // name in line order. `placesHeld` false: compare everything.
        struct Place
        {
            quint64 unit = 0;
            int at = 0;  // among the unit's variables
            quint32 first = 0;
            quint32 second = 0;
        };
        struct HeldUnit
        {
            QList<Variable> variables;
            int rank = 0;
        };
        bool placesHeld = false;
        QHash<quint64, HeldUnit> units;
        QHash<QString, QVarLengthArray<Place, 1>> places;
        QSet<QString> repeated;  // names with more than one place
    };
    // The name findings of pass `pass` of the line begun.
    NameFindings& nameFindings(int pass) { return mCurrent->names[pass]; }
    // Ends the check of the line: units it did not visit go, and the whole
    // line goes when the check stopped half way (`complete` false). True
    // when the check was complete and every unit it visited is kept.
    bool endLine(bool complete);
    // Forgets the lines not in `lines` (deleted ones).
    void keepLines(const QList<quint8>& lines);
    void clear();

private:
    struct Line
    {
        const ObjectDataBase* database = nullptr;
        quint64 rowsCount = 0;
        int part = 0;
        QByteArray context;
        QHash<quint64, Unit> units;
        NameFindings names[PassCount];
    };
    QHash<quint8, Line> mLines;
    Line* mCurrent = nullptr;
    quint8 mCurrentLine = 0;
    quint64 mCheck = 0;
    quint64 mLineCount = 0;
    ObjectDataBase::UnitChanges mChanges;
};
