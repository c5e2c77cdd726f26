#pragma once

#include "linetype.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class ObjectDataBase;

// Finds a text in the names and descriptions of one CAN line's objects and
// sub-objects, PGNs and SPNs, CAN-IDs and data elements, and replaces it.
// A run has three steps: collect() reads the records on the database's
// thread, match() puts the pattern to their texts and touches no database
// (so it may run on another thread and be stopped between two fields), and
// finish() lists every changed field as one line ("0x2000 name: \"old\" ->
// \"new\"") and keeps the changed records; apply() writes them all as one
// change of the database (one transaction, one notice, one undo step).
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

    // Compiles the pattern; false (with errorString()) when it is invalid
    // or matches the empty text (it would put the replacement between
    // every two characters).
    bool setOptions(const Options& options);
    QString errorString() const { return mError; }

    // Reads the records of the line that the search covers. A range text
    // that is no number or lies outside its part's full range, or a range
    // whose start lies above its end, gives its message and ends only its
    // own part; then hasRangeError() is true.
    void collect(ObjectDataBase* database, quint8 line, LineType type, const RangeTexts& ranges);
    // Replaces in the texts collected; returns false, leaving the rest
    // unmatched, once *stop is set (looked at before each field).
    bool match(const std::atomic_bool* stop = nullptr);
    // The output lines and the changes of the matched records.
    void finish();
    // collect(), match() and finish() on the calling thread.
    void run(ObjectDataBase* database, quint8 line, LineType type, const RangeTexts& ranges);

    QStringList output() const { return mOutput; }
    int changedFields() const { return mChangedFields; }
    bool hasRangeError() const { return mRangeError; }
    // Writes the changes of the last run as one change; false (nothing
    // written) when a write fails.
    bool apply(ObjectDataBase* database, quint8 line);

    // The text with every match replaced; false when it stays as it was.
    bool replaceInText(QString& text) const;
    // A range bound pair in C notation ("0x" hexadecimal, leading 0 octal),
    // each bound from 0 to `last` (also the end of an empty "to"); false
    // with the message in *error.
    static bool parseRange(const QString& fromText, const QString& toText, quint32 last, quint32& from,
                           quint32& to, QString* error);

private:
    using Write = std::function<bool(ObjectDataBase&)>;
    // Writes a record with the given name and description.
    using RecordWrite = std::function<bool(ObjectDataBase&, const QString& name, const QString& description)>;
    // A record read by collect(), or (without a label) a message line.
    struct Entry
    {
        QString label;
        QString text;  // the message of a message line
        QString name;
        QString description;
        QString newName;
        QString newDescription;
        bool nameChanged = false;
        bool descriptionChanged = false;
        RecordWrite write;
    };

    // Keeps a record read; `add` writes it back with its changed texts.
    template <typename Record, typename Add>
    void addRecord(const QString& label, const Record& record, QString Record::*description, Add add);
    void logMatch(const QString& label, const QString& field, const QString& oldText, const QString& newText);
    bool range(const QString& fromText, const QString& toText, quint32 defaultTo, quint32& from, quint32& to);
    void searchObjects(ObjectDataBase& db, quint8 line, const RangeTexts& ranges);
    void searchPgns(ObjectDataBase& db, quint8 line, const RangeTexts& ranges);
    void searchCanIds(ObjectDataBase& db, quint8 line, const RangeTexts& ranges);

    Options mOptions;
    QRegularExpression mPattern;
    QString mError;
    QList<Entry> mEntries;
    QStringList mOutput;
    QList<Write> mWrites;
    int mChangedFields = 0;
    bool mRangeError = false;
};
