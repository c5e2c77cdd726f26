// Read-only questions about a line's object dictionary: PDO mapping entries,
// mappable sub-objects, free indices and column look-ups.

#include "objectdatabase.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

namespace {

// A mapping entry: bits 31..16 object index, 15..8 sub-index, 7..0 length.
quint32 mappingValue(const QString& text)
{
    bool ok = false;
    // Base 0 takes the radix from the prefix: "0x60400010" is hexadecimal, "010" octal, "16"
    // decimal. A text that does not parse counts as entry 0, which findMappingEntries can match
    // only for index 0, sub-index 0.
    const quint32 value = text.toUInt(&ok, 0);
    return ok ? value : 0;
}

// A value the way an SQL number literal reads it; an invalid QVariant when
// the text is no number.
QVariant numberValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Base 10 is fixed here, so a leading zero stays decimal: "010" gives 10, not 8. A decimal
    // integer beyond 64 bits fails and ends up as a double below.
    const qlonglong decimal = trimmed.toLongLong(&ok, 10);
    if (ok)
        return decimal;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qlonglong hex = trimmed.mid(2).toLongLong(&ok, 16);
        if (ok)
            return hex;
    }
    static const QRegularExpression real(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (real.match(trimmed).hasMatch())
        return trimmed.toDouble();
    return QVariant();
}

bool isNumberLiteral(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch();
}

} // namespace

// The exists clause drops sub-objects whose parent has no row in Objects. firstIndex itself is
// included. A failed query returns the same empty list as a line without mappable sub-objects.
QList<ObjectDataBase::IndexSubIndex> ObjectDataBase::getMappableSubIndices(quint8 line, quint16 firstIndex)
{
    QList<IndexSubIndex> result;
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (!queryExec(query, QStringLiteral("select s.objectindex,s.subindex from SubObjects%1 s where s.pdomapping != 0 "
                                         "and s.objectindex >= %2 and exists (select 1 from Objects%1 o where "
                                         "o.objectindex = s.objectindex) order by s.objectindex, s.subindex")
                              .arg(line)
                              .arg(firstIndex)))
        return result;
    while (query.next())
        result.append({quint16(query.value(0).toUInt()), quint8(query.value(1).toUInt())});
    return result;
}

QList<ObjectDataBase::IndexSubIndex> ObjectDataBase::findMappingEntries(quint8 line, quint16 index, quint8 sub,
                                                                        bool firstOnly)
{
    // Every sub-object from 1 on of the existing receive (0x1600..0x17FF) and
    // transmit (0x1A00..0x1BFF) mapping objects, in ascending order.
    QList<IndexSubIndex> result;
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    // The bounds in the statement are the mapping ranges in decimal: 5632 is 0x1600, 6143 is
    // 0x17FF, 6656 is 0x1A00 and 7167 is 0x1BFF. Sub-index 0 is left out because it holds the
    // number of entries, not an entry.
    if (!queryExec(query, QStringLiteral("select s.objectindex, s.subindex, s.defaultvalue from SubObjects%1 s "
                                         "join Objects%1 o on o.objectindex = s.objectindex "
                                         "where ((s.objectindex >= 5632 and s.objectindex <= 6143) or "
                                         "(s.objectindex >= 6656 and s.objectindex <= 7167)) and s.subindex >= 1 "
                                         "order by s.objectindex asc, s.subindex asc")
                              .arg(line)))
        return result;
    while (query.next()) {
        const quint32 entry = mappingValue(query.value(2).toString());
        // With "0x60400010" the shift by 16 gives index 0x6040 and the next byte sub-index 0; the
        // low byte, a length of 16 bits, is not compared.
        if ((entry >> 16) == index && ((entry >> 8) & 0xFF) == sub) {
            result.append({quint16(query.value(0).toUInt()), quint8(query.value(1).toUInt())});
            if (firstOnly)
                break;
        }
    }
    return result;
}

QList<ObjectDataBase::IndexSubIndex> ObjectDataBase::getMappingEntries(quint8 line, quint16 index, quint8 sub)
{
    return findMappingEntries(line, index, sub, false);
}

bool ObjectDataBase::isPDOMapped(quint8 line, quint16 index, quint8 sub)
{
    // Indices below 0x2000 are answered without a query. getMappingEntries has no such bound, so
    // for them it can list entries while this returns false.
    if (index < 0x2000)
        return false;
    return !findMappingEntries(line, index, sub, true).isEmpty();
}

quint16 ObjectDataBase::getNextFreeIndex(quint8 line, quint16 start, bool* ok)
{
    if (ok)
        *ok = true;
    // The used indices from `start` on, ascending: the first gap in the run
    // that begins at `start` is the answer.
    const QList<quint16> used = getIndices(line, start, 0xFFFF);
    // Wider than quint16, so that a run reaching 0xFFFF moves on to 0x10000 instead of wrapping to
    // 0. With 0x2000, 0x2001 and 0x2003 used and start 0x2000, the loop stops at 0x2002.
    uint candidate = start;
    for (quint16 index : used) {
        if (index != candidate)
            break;
        ++candidate;
    }
    if (candidate > 0xFFFF) {
        qDebug() << Q_FUNC_INFO << "no free object index from" << start << "on line" << line;
        if (ok)
            *ok = false;
        return 0;
    }
    return quint16(candidate);
}

quint8 ObjectDataBase::getNextFreeSubIndex(quint8 line, quint16 index, quint8 start)
{
    const QList<quint8> subs = getSubIndices(line, index, 0);
    QSet<uint> present;
    for (quint8 sub : subs)
        present.insert(sub);
    for (quint8 sub : subs) {
        if (sub < start)
            continue;
        // The sum is made in uint, so 255 asks for 256, which is never present, and the answer
        // stays 255. With 0, 1, 2 and 4 used and start 1, sub-index 1 is passed over and 2 yields
        // 3.
        if (!present.contains(uint(sub) + 1))
            return sub == 255 ? 255 : quint8(sub + 1);
    }
    return 255;
}

// The real spelling of `column` in `table`, or an empty text when the table
// has no such column. A plain number passes as it is (a constant such as the
// "1" of "where 1 = 1").
QString ObjectDataBase::objectColumn(const QString& table, const QString& column)
{
    if (isNumberLiteral(column))
        return column;
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    if (!queryExec(query, QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
        return QString();
    while (query.next()) {
        const QString name = query.value(0).toString();
        // A column name cannot be bound as a parameter, so the caller's spelling is only compared,
        // and the table's own, in double quotes, goes into the statement.
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\"").arg(name);
    }
    return QString();
}

QList<quint16> ObjectDataBase::getIndicesWhere(quint8 line, QString column, QString value)
{
    QList<quint16> result;
    const QString table = QStringLiteral("Objects%1").arg(line);
    const QString checked = objectColumn(table, column);
    if (checked.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "no column" << column << "in" << table;
        return result;
    }
    const QVariant number = numberValue(value);
    // The value is compared once, as a number if the text reads as one: "0x10" is bound as 16.
    // getSubIndicesWhere tries the text as well. The rows come without a fixed order.
    return selectNumbers<quint16>(QStringLiteral("select objectindex from %1 where %2 = ?").arg(table, checked),
                                  {number.isValid() ? number : QVariant(value)});
}

QList<ObjectDataBase::IndexSubIndex> ObjectDataBase::getSubIndicesWhere(quint8 line, QString column, QString value)
{
    QList<IndexSubIndex> result;
    const QString table = QStringLiteral("SubObjects%1").arg(line);
    QString checked = objectColumn(table, column);
    if (checked.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "no column" << column << "in" << table;
        return result;
    }
    if (!isNumberLiteral(checked))
        checked.prepend(QLatin1String("s."));

    const QString statement = QStringLiteral("select s.objectindex,s.subindex from %1 s where %2 = ? and exists "
                                             "(select 1 from Objects%3 o where o.objectindex = s.objectindex) "
                                             "order by s.objectindex,s.subindex ASC")
                                  .arg(table, checked)
                                  .arg(line);
    // First the value as a number, then as a text; a pair is listed once.
    QSet<quint32> seen;
    QVariantList candidates;
    const QVariant number = numberValue(value);
    if (number.isValid())
        candidates.append(number);
    candidates.append(value);
    // For "0x10" the first pass binds 16 and the second the text "0x10". Pairs are sorted within a
    // pass, not across the two, and a pass whose query fails leaves the results of the other.
    for (const QVariant& candidate : qAsConst(candidates)) {
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (!queryExec(query, statement, {candidate}))
            continue;
        while (query.next()) {
            const quint16 index = quint16(query.value(0).toUInt());
            const quint8 sub = quint8(query.value(1).toUInt());
            // Sub-indices stay below 256, so each pair has its own key: 0x6040 with sub-index 1
            // gives 0x604001.
            const quint32 key = quint32(index) * 256u + sub;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            result.append({index, sub});
        }
    }
    return result;
}
