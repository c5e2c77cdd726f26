/*
 * Searches names and descriptions in an object database and prepares the replacements as deferred
 * writes. collect() copies the matching records into mEntries, match() computes new texts on those
 * copies, and finish() turns the changed ones into output lines and into closures in mWrites,
 * which apply() runs later. setOptions() has to succeed first, because replaceInText() works with
 * the stored pattern and options. Range errors travel through the same entry list as records,
 * marked by an empty label, so they appear in the output at the place where their part was
 * searched.
 */
#include "tools/textreplacer.h"

#include "changebatch.h"
#include "objectdatabase.h"

namespace {

// Each limit serves twice: as the end of the range when the "to" text is empty, and as the largest
// bound that parseRange() accepts. An index has 16 bits, a PGN here 18 and a CAN identifier 29.
constexpr quint32 kReplacerLastIndex = 0xFFFF;
constexpr quint32 kReplacerLastPgn = 0x3FFFF;
constexpr quint32 kReplacerLastCanId = 0x1FFFFFFF;
// Mask that keeps the 29 identifier bits of a stored CAN-ID and drops the three bits above them.
constexpr quint32 kReplacerCanIdBits = 0x1FFFFFFF;

// Any value other than DirectionReceive is shown as TX.
QString replacerDirectionText(quint8 direction)
{
    return direction == ObjectDataBase::DirectionReceive ? QStringLiteral("RX") : QStringLiteral("TX");
}

}  // namespace

// The options and the pattern are stored before the checks, so after a false result the object
// already holds the refused ones and needs another setOptions() before a run.
bool TextReplacer::setOptions(const Options& options)
{
    mOptions = options;
    QString pattern = options.search;
    if (!options.regularExpression) {
        // Escaping makes a plain search literal: "a.b" becomes "a\.b" and no longer finds "axb".
        pattern = QRegularExpression::escape(pattern);
        // Word boundaries are added to plain searches only, so "cat" leaves "category" alone. A
        // regular expression has to bring its own \b, and wholeWords has no effect on it.
        if (options.wholeWords)
            pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    }
    mPattern = QRegularExpression(pattern, options.matchCase ? QRegularExpression::NoPatternOption
                                                             : QRegularExpression::CaseInsensitiveOption);
    if (!mPattern.isValid()) {
        mError = mPattern.errorString();
        return false;
    }
    // A valid pattern such as "x*" is refused here, since it also matches where there is no x.
    if (mPattern.match(QString()).hasMatch()) {
        mError = tr("the pattern matches an empty text");
        return false;
    }
    mError.clear();
    return true;
}

// Works on a copy and assigns to text only when the result differs, so the caller's string is
// untouched on false.
bool TextReplacer::replaceInText(QString& text) const
{
    QString result;
    if (mOptions.regularExpression) {
        // \1 to \99 of the replacement stand for the capture groups.
        result = text;
        result.replace(mPattern, mOptions.replacement);
    } else {
        // The replacement goes in as typed, backslashes included.
        qsizetype done = 0;
        // Copies the gap before each match, then the replacement, and moves done behind the match.
        // With "foo bar foo", search "foo" and replacement "x", the matches are 0 to 3 and 8 to
        // 11: the loop appends "x", then " bar " and "x", and the tail from 11 is empty, giving "x
        // bar x".
        QRegularExpressionMatchIterator matches = mPattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            result += QStringView(text).mid(done, match.capturedStart() - done);
            result += mOptions.replacement;
            done = match.capturedEnd();
        }
        result += QStringView(text).mid(done);
    }
    // A match replaced by the same text counts as no change, so it yields neither an output line
    // nor a write.
    if (result == text)
        return false;
    text = result;
    return true;
}

// Presets the full range, then lets each text that is not empty override its bound. With last
// 0xFFFF, "0x2000" and an empty "to" give 0x2000 to 0xFFFF, and "010" is read as octal 8. The
// error pointer is written without a check, so it must not be null. After a failure from and to
// may be partly set and are not to be used.
bool TextReplacer::parseRange(const QString& fromText, const QString& toText, quint32 last, quint32& from,
                              quint32& to, QString* error)
{
    from = 0;
    to = last;
    const auto read = [error, last](const QString& text, quint32& value) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return true;
        bool ok = false;
        // Parsed with 64 bits so that a value such as 0x100000000 is still seen as too large
        // below. Base 0 takes the base from the prefix. A number beyond 64 bits fails the
        // conversion and gets the first message.
        const qulonglong number = trimmed.toULongLong(&ok, 0);
        if (!ok) {
            *error = tr("Invalid range value '%1'").arg(text);
            return false;
        }
        // Never cut to fewer bits: that would search another range.
        if (number > last) {
            *error = tr("Invalid range value '%1': the range ends at 0x%2").arg(text, QString::number(last, 16));
            return false;
        }
        value = quint32(number);
        return true;
    };
    // The second bound is not read when the first one fails, so one message is given per range.
    if (!read(fromText, from) || !read(toText, to))
        return false;
    if (from > to) {
        *error = tr("Invalid range: from value is larger than to value");
        return false;
    }
    return true;
}

// Wraps parseRange() for the three searches: a failure becomes an entry with text but no label,
// which match() skips and finish() prints. The caller then leaves its own part, while collect()
// goes on with the others.
bool TextReplacer::range(const QString& fromText, const QString& toText, quint32 defaultTo, quint32& from,
                         quint32& to)
{
    QString error;
    if (parseRange(fromText, toText, defaultTo, from, to, &error))
        return true;
    Entry message;
    message.text = error;
    mEntries << message;
    mRangeError = true;
    return false;
}

// Stores the two texts for matching and a closure that can write the record back. The description
// is passed as a member pointer because the record types name that field differently (description
// or desc).
template <typename Record, typename Add>
void TextReplacer::addRecord(const QString& label, const Record& record, QString Record::*description, Add add)
{
    Entry entry;
    entry.label = label;
    entry.name = record.name;
    entry.description = record.*description;
    // The closure owns a copy of the whole record, so fields other than the two texts are written
    // back with the values they had at collect(). A change made to the record in between would be
    // overwritten.
    entry.write = [record, description, add](ObjectDataBase& target, const QString& name, const QString& text) {
        Record changed = record;
        changed.name = name;
        changed.*description = text;
        return add(target, changed);
    };
    mEntries << entry;
}

void TextReplacer::logMatch(const QString& label, const QString& field, const QString& oldText,
                            const QString& newText)
{
    // The + operators bind tighter than <<, so a single line is appended. The texts are joined on
    // and not passed through arg(), so a "%1" inside them stays as it is.
    mOutput << tr("%1 %2: ").arg(label, field) + QLatin1Char('"') + oldText + QStringLiteral("\" -> \"") + newText
            + QLatin1Char('"');
    ++mChangedFields;
}

// Results of an earlier run are dropped before the null check, so a call without a database leaves
// an empty result and not the old one.
void TextReplacer::collect(ObjectDataBase* database, quint8 line, LineType type, const RangeTexts& ranges)
{
    mEntries.clear();
    mOutput.clear();
    mWrites.clear();
    mChangedFields = 0;
    mRangeError = false;
    if (!database)
        return;
    // The readers answer from memory for the whole run.
    database->attachSnapshot();
    if (searchesObjects(type))
        searchObjects(*database, line, ranges);
    if (searchesPgns(type))
        searchPgns(*database, line, ranges);
    if (searchesCanIds(type))
        searchCanIds(*database, line, ranges);
    // Pairs with attachSnapshot() above. A range error only returns from its search method, so
    // this line is still reached; an early return added between the two would leave the snapshot
    // attached.
    database->detachSnapshot();
}

bool TextReplacer::match(const std::atomic_bool* stop)
{
    for (Entry& entry : mEntries) {
        // The flag is read once per entry, so both texts of a record are handled together.
        if (stop && stop->load())
            return false;
        if (entry.label.isEmpty())
            continue;
        // The new texts start from the collected ones each time, so repeating match() does not
        // replace inside an earlier result.
        entry.newName = entry.name;
        entry.newDescription = entry.description;
        entry.nameChanged = mOptions.names && replaceInText(entry.newName);
        entry.descriptionChanged = mOptions.descriptions && replaceInText(entry.newDescription);
    }
    return true;
}

// Consumes mEntries: a second call without a new collect() would find no entries and clear the
// output and the writes.
void TextReplacer::finish()
{
    mOutput.clear();
    mWrites.clear();
    mChangedFields = 0;
    for (const Entry& entry : qAsConst(mEntries)) {
        if (entry.label.isEmpty()) {
            mOutput << entry.text;
            continue;
        }
        if (entry.nameChanged)
            logMatch(entry.label, tr("name"), entry.name, entry.newName);
        if (entry.descriptionChanged)
            logMatch(entry.label, tr("description"), entry.description, entry.newDescription);
        if (entry.nameChanged || entry.descriptionChanged) {
            // Captures the closure and the new texts by value, since mEntries is emptied below and
            // apply() may run much later. A record with both texts changed gives two output lines
            // but one write.
            mWrites << [write = entry.write, name = entry.newName, description = entry.newDescription](
                           ObjectDataBase& target) { return write(target, name, description); };
        }
    }
    mEntries.clear();
}

void TextReplacer::run(ObjectDataBase* database, quint8 line, LineType type, const RangeTexts& ranges)
{
    collect(database, line, type, ranges);
    match();
    finish();
}

void TextReplacer::searchObjects(ObjectDataBase& db, quint8 line, const RangeTexts& ranges)
{
    quint32 from = 0;
    quint32 to = 0;
    // The casts to quint16 below lose nothing, because range() accepts no bound above 0xFFFF.
    if (!range(ranges.indexFrom, ranges.indexTo, kReplacerLastIndex, from, to))
        return;
    for (const quint16 index : db.getIndices(line, quint16(from), quint16(to))) {
        // Four hex digits padded with zeros, and two for the sub-index below: index 0x2000 with
        // sub-index 1 is shown as "0x2000:01".
        const QString label = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        ObjectDataBase::INDEX_DATA_T object;
        if (db.getIndexData(line, index, object)) {
            addRecord(label, object, &ObjectDataBase::INDEX_DATA_T::description,
                      [line, index](ObjectDataBase& target, const ObjectDataBase::INDEX_DATA_T& changed) {
                          return target.addIndex(line, index, changed);
                      });
        }
        // Sub-indices are visited even when the data of the index itself could not be read.
        for (const quint8 sub : db.getSubIndices(line, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T entry;
            if (!db.getSubIndexData(line, index, sub, entry))
                continue;
            addRecord(label + QStringLiteral(":%1").arg(sub, 2, 16, QLatin1Char('0')), entry,
                      &ObjectDataBase::SUBINDEX_DATA_T::description,
                      [line, index, sub](ObjectDataBase& target, const ObjectDataBase::SUBINDEX_DATA_T& changed) {
                          return target.addSubIndex(line, index, sub, changed);
                      });
        }
    }
}

void TextReplacer::searchPgns(ObjectDataBase& db, quint8 line, const RangeTexts& ranges)
{
    quint32 from = 0;
    quint32 to = 0;
    if (!range(ranges.pgnFrom, ranges.pgnTo, kReplacerLastPgn, from, to))
        return;
    // The same PGN can occur in both directions, so each is searched separately and the label
    // names it, as in "PGN 0xfeca (RX)".
    for (const quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        for (const quint32 pgn : db.getPGNs(line, direction, false)) {
            // getPGNs() is given no range, so the bounds are applied here. Skipping a PGN skips
            // its SPNs too.
            if (pgn < from || pgn > to)
                continue;
            const QString label =
                QStringLiteral("PGN 0x%1 (%2)").arg(QString::number(pgn, 16), replacerDirectionText(direction));
            ObjectDataBase::PGN group;
            if (db.getPGNData(line, pgn, direction, group)) {
                addRecord(label, group, &ObjectDataBase::PGN::desc,
                          [line, pgn](ObjectDataBase& target, const ObjectDataBase::PGN& changed) {
                              return target.addPGN(line, pgn, changed);
                          });
            }
            for (const quint32 spn : db.getSPNs(line, pgn, direction)) {
                ObjectDataBase::SPN parameter;
                if (!db.getSPNData(line, pgn, direction, spn, parameter))
                    continue;
                addRecord(label + QStringLiteral(" SPN %1").arg(spn), parameter, &ObjectDataBase::SPN::desc,
                          [line, pgn, direction, spn](ObjectDataBase& target, const ObjectDataBase::SPN& changed) {
                              return target.addSPN(line, pgn, direction, spn, changed);
                          });
            }
        }
    }
}

void TextReplacer::searchCanIds(ObjectDataBase& db, quint8 line, const RangeTexts& ranges)
{
    quint32 from = 0;
    quint32 to = 0;
    if (!range(ranges.canIdFrom, ranges.canIdTo, kReplacerLastCanId, from, to))
        return;
    for (const quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        for (const quint32 id : db.getCANIDs(line, direction)) {
            // Range and label use the masked identifier, while id goes unmasked to the database
            // calls as the key it was listed under. A stored 0x80000123 is compared and shown as
            // 0x123; reading or writing with the masked value would address another key.
            const quint32 identifier = id & kReplacerCanIdBits;
            if (identifier < from || identifier > to)
                continue;
            const QString label = QStringLiteral("CAN-ID 0x%1 (%2)")
                                      .arg(QString::number(identifier, 16), replacerDirectionText(direction));
            ObjectDataBase::CANID canId;
            if (db.getCANIDData(line, id, direction, canId)) {
                addRecord(label, canId, &ObjectDataBase::CANID::desc,
                          [line, id](ObjectDataBase& target, const ObjectDataBase::CANID& changed) {
                              return target.addCANID(line, id, changed);
                          });
            }
            for (const quint32 number : db.getDataElements(line, id, direction)) {
                ObjectDataBase::DataElement element;
                if (!db.getDataElementData(line, id, direction, number, element))
                    continue;
                addRecord(label + QStringLiteral(" signal %1").arg(number), element,
                          &ObjectDataBase::DataElement::desc,
                          [line, id, direction, number](ObjectDataBase& target,
                                                        const ObjectDataBase::DataElement& changed) {
                              return target.addDataElement(line, id, direction, number, changed);
                          });
            }
        }
    }
}

// The line is used for the change notice only; the writes carry the line given to collect(), so
// both have to be the same. Without changes it returns true and leaves the database alone.
bool TextReplacer::apply(ObjectDataBase* database, quint8 line)
{
    if (!database)
        return false;
    if (mWrites.isEmpty())
        return true;
    ObjectDataBase::ChangeSet notice;
    notice.type = ObjectDataBase::DatabaseReloaded;
    notice.line = line;
    return ChangeBatch::writeAsOneChange(database, QStringLiteral("search_replace"), notice, [this, database] {
        for (const Write& write : qAsConst(mWrites)) {
            // The first failing write ends the loop, and its false is handed to writeAsOneChange()
            // as the outcome of the whole batch.
            if (!write(*database))
                return false;
        }
        return true;
    });
}
