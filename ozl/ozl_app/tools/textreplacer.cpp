#include "tools/textreplacer.h"

#include "changebatch.h"
#include "objectdatabase.h"

namespace {

constexpr quint32 kReplacerLastIndex = 0xFFFF;
constexpr quint32 kReplacerLastPgn = 0x3FFFF;
constexpr quint32 kReplacerLastCanId = 0x1FFFFFFF;
constexpr quint32 kReplacerCanIdBits = 0x1FFFFFFF;

QString replacerDirectionText(quint8 direction)
{
    return direction == ObjectDataBase::DirectionReceive ? QStringLiteral("RX") : QStringLiteral("TX");
}

}  // namespace

bool TextReplacer::setOptions(const Options& options)
{
    mOptions = options;
    QString pattern = options.search;
    if (!options.regularExpression) {
        pattern = QRegularExpression::escape(pattern);
        if (options.wholeWords)
            pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    }
    mPattern = QRegularExpression(pattern, options.matchCase ? QRegularExpression::NoPatternOption
                                                             : QRegularExpression::CaseInsensitiveOption);
    mError = mPattern.isValid() ? QString() : mPattern.errorString();
    return mPattern.isValid();
}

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
        QRegularExpressionMatchIterator matches = mPattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            result += QStringView(text).mid(done, match.capturedStart() - done);
            result += mOptions.replacement;
            done = match.capturedEnd();
        }
        result += QStringView(text).mid(done);
    }
    if (result == text)
        return false;
    text = result;
    return true;
}

bool TextReplacer::parseRange(const QString& fromText, const QString& toText, quint32 defaultTo, quint32& from,
                              quint32& to, QString* error)
{
    from = 0;
    to = defaultTo;
    const auto read = [error](const QString& text, quint32& value) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return true;
        bool ok = false;
        value = trimmed.toUInt(&ok, 0);
        if (!ok)
            *error = tr("Invalid range value '%1'").arg(text);
        return ok;
    };
    if (!read(fromText, from) || !read(toText, to))
        return false;
    if (from > to) {
        *error = tr("Invalid range: from value is larger than to value");
        return false;
    }
    return true;
}

bool TextReplacer::range(const QString& fromText, const QString& toText, quint32 defaultTo, quint32& from,
                         quint32& to)
{
    QString error;
    if (parseRange(fromText, toText, defaultTo, from, to, &error))
        return true;
    mOutput << error;
    mRangeError = true;
    return false;
}

void TextReplacer::logMatch(const QString& label, const QString& field, const QString& oldText,
                            const QString& newText)
{
    mOutput << tr("%1 %2: ").arg(label, field) + QLatin1Char('"') + oldText + QStringLiteral("\" -> \"") + newText
            + QLatin1Char('"');
    ++mChangedFields;
}

bool TextReplacer::check(const QString& label, QString& name, QString& description)
{
    bool changed = false;
    if (mOptions.names) {
        const QString old = name;
        if (replaceInText(name)) {
            logMatch(label, tr("name"), old, name);
            changed = true;
        }
    }
    if (mOptions.descriptions) {
        const QString old = description;
        if (replaceInText(description)) {
            logMatch(label, tr("description"), old, description);
            changed = true;
        }
    }
    return changed;
}

void TextReplacer::run(ObjectDataBase* database, quint8 line, LineType type, const RangeTexts& ranges)
{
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
    database->detachSnapshot();
}

void TextReplacer::searchObjects(ObjectDataBase& db, quint8 line, const RangeTexts& ranges)
{
    quint32 from = 0;
    quint32 to = 0;
    if (!range(ranges.indexFrom, ranges.indexTo, kReplacerLastIndex, from, to))
        return;
    // Bounds above 0xFFFF keep their low 16 bits.
    for (const quint16 index : db.getIndices(line, quint16(from), quint16(to))) {
        const QString label = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        ObjectDataBase::INDEX_DATA_T object;
        if (db.getIndexData(line, index, object) && check(label, object.name, object.description)) {
            mWrites << [line, index, object](ObjectDataBase& target) { return target.addIndex(line, index, object); };
        }
        for (const quint8 sub : db.getSubIndices(line, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T entry;
            if (!db.getSubIndexData(line, index, sub, entry))
                continue;
            if (check(label + QStringLiteral(":%1").arg(sub, 2, 16, QLatin1Char('0')), entry.name, entry.description)) {
                mWrites << [line, index, sub, entry](ObjectDataBase& target) {
                    return target.addSubIndex(line, index, sub, entry);
                };
            }
        }
    }
}

void TextReplacer::searchPgns(ObjectDataBase& db, quint8 line, const RangeTexts& ranges)
{
    quint32 from = 0;
    quint32 to = 0;
    if (!range(ranges.pgnFrom, ranges.pgnTo, kReplacerLastPgn, from, to))
        return;
    for (const quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        for (const quint32 pgn : db.getPGNs(line, direction, false)) {
            if (pgn < from || pgn > to)
                continue;
            const QString label =
                QStringLiteral("PGN 0x%1 (%2)").arg(QString::number(pgn, 16), replacerDirectionText(direction));
            ObjectDataBase::PGN group;
            if (db.getPGNData(line, pgn, direction, group) && check(label, group.name, group.desc))
                mWrites << [line, pgn, group](ObjectDataBase& target) { return target.addPGN(line, pgn, group); };
            for (const quint32 spn : db.getSPNs(line, pgn, direction)) {
                ObjectDataBase::SPN parameter;
                if (!db.getSPNData(line, pgn, direction, spn, parameter))
                    continue;
                if (check(label + QStringLiteral(" SPN %1").arg(spn), parameter.name, parameter.desc)) {
                    mWrites << [line, pgn, direction, spn, parameter](ObjectDataBase& target) {
                        return target.addSPN(line, pgn, direction, spn, parameter);
                    };
                }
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
            const quint32 identifier = id & kReplacerCanIdBits;
            if (identifier < from || identifier > to)
                continue;
            const QString label = QStringLiteral("CAN-ID 0x%1 (%2)")
                                      .arg(QString::number(identifier, 16), replacerDirectionText(direction));
            ObjectDataBase::CANID canId;
            if (db.getCANIDData(line, id, direction, canId) && check(label, canId.name, canId.desc))
                mWrites << [line, id, canId](ObjectDataBase& target) { return target.addCANID(line, id, canId); };
            for (const quint32 number : db.getDataElements(line, id, direction)) {
                ObjectDataBase::DataElement element;
                if (!db.getDataElementData(line, id, direction, number, element))
                    continue;
                if (check(label + QStringLiteral(" signal %1").arg(number), element.name, element.desc)) {
                    mWrites << [line, id, direction, number, element](ObjectDataBase& target) {
                        return target.addDataElement(line, id, direction, number, element);
                    };
                }
            }
        }
    }
}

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
            if (!write(*database))
                return false;
        }
        return true;
    });
}
