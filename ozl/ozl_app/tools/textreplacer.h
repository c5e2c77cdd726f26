#pragma once

#include "linetype.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

class ObjectDataBase;

// Finds a text in the names and descriptions of one CAN line's objects and
// sub-objects, PGNs and SPNs, CAN-IDs and data elements, and replaces it.
// A run lists every changed field as one line ("0x2000 name: \"old\" ->
// \"new\"") and collects the changed records; apply() writes them all as
// one change of the database (one transaction, one notice, one undo step).
class TextReplacer
{
    Q_DECLARE_TR_FUNCTIONS(TextReplacer)

public:
    struct Options
    {
        QString search;
        QString replacement;
        bool names = true;
        bool descriptions = true;
        bool matchCase = false;
        bool wholeWords = false;
        bool regularExpression = false;
    };

    // The range texts of the three parts (empty: the full range).
    struct RangeTexts
    {
        QString indexFrom, indexTo;
        QString pgnFrom, pgnTo;
        QString canIdFrom, canIdTo;
    };

    // Which parts a line type gets: objects for CANopen, PGNs for J1939,
    // CAN-IDs for raw CAN.
    static bool searchesObjects(LineType type) { return isCANopen(type); }
    static bool searchesPgns(LineType type) { return isJ1939(type); }
    static bool searchesCanIds(LineType type) { return isRawCan(type); }

    // Compiles the pattern; false (with errorString()) when it is invalid.
    bool setOptions(const Options& options);
    QString errorString() const { return mError; }

    // Searches the line; the output lines and the changes wait in the
    // object. A range text that is no number, or a range whose start lies
    // above its end, writes its message and ends only its own part; then
    // hasRangeError() is true.
    void run(ObjectDataBase* database, quint8 line, LineType type, const RangeTexts& ranges);
    QStringList output() const { return mOutput; }
    int changedFields() const { return mChangedFields; }
    bool hasRangeError() const { return mRangeError; }
    // Writes the changes of the last run as one change; false (nothing
    // written) when a write fails.
    bool apply(ObjectDataBase* database, quint8 line);

    // The text with every match replaced; false when it stays as it was.
    bool replaceInText(QString& text) const;
    // A range bound pair in C notation ("0x" hexadecimal, leading 0 octal);
    // false with the message in *error.
    static bool parseRange(const QString& fromText, const QString& toText, quint32 defaultTo, quint32& from,
                           quint32& to, QString* error);

private:
    using Write = std::function<bool(ObjectDataBase&)>;
    // Checks the name and the description of one record; true when one changed.
    bool check(const QString& label, QString& name, QString& description);
    void logMatch(const QString& label, const QString& field, const QString& oldText, const QString& newText);
    bool range(const QString& fromText, const QString& toText, quint32 defaultTo, quint32& from, quint32& to);
    void searchObjects(ObjectDataBase& db, quint8 line, const RangeTexts& ranges);
    void searchPgns(ObjectDataBase& db, quint8 line, const RangeTexts& ranges);
    void searchCanIds(ObjectDataBase& db, quint8 line, const RangeTexts& ranges);

    Options mOptions;
    QRegularExpression mPattern;
    QString mError;
    QStringList mOutput;
    QList<Write> mWrites;
    int mChangedFields = 0;
    bool mRangeError = false;
};
