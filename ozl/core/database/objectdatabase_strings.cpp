// The Strings table: user-visible texts stored once and referred to by id.

#include "objectdatabase.h"
#include "connectionstate.h"
#include "sqlitestatement.h"

#include <QDebug>
#include <QSqlError>
#include <QThread>

#include <QSet>

#include <limits>
#include <utility>
#include <vector>

void ObjectDataBase::cacheStrings()
{
    QHash<quint32, QString> byId;
    QHash<TextKey, int> byText;
    const QSqlDatabase db = connection();
    if (QThread::currentThread() == mOwnerThread && SqliteStatement::available(db)) {
        // The whole table in one pass, without a QVariant per value, into
        // tables sized for it.
        waitForQueryBlock();
        {
            SqliteStatement count(db, QStringLiteral("select count(*) from Strings"));
            if (count.step()) {
                byId.reserve(count.columnInt(0));
                byText.reserve(count.columnInt(0));
            }
        }
        SqliteStatement rows(db, QStringLiteral("select id, string from Strings"));
        while (rows.step()) {
            const auto id = quint32(rows.columnInt(0));
            const QString text = rows.columnType(1) == SqliteStatement::Null ? QString()
                                                                             : QString::fromUtf8(rows.columnText(1));
            byId.insert(id, text);
            byText.insert(TextKey(text), int(id));
        }
    } else {
        QSqlQuery query = newQuery();
        query.setForwardOnly(true);
        if (queryExec(query, QStringLiteral("select * from Strings"))) {
            while (query.next()) {
                const quint32 id = query.value(0).toUInt();
                const QString text = query.value(1).toString();
                byId.insert(id, text);
                byText.insert(TextKey(text), int(id));
            }
        }
    }
    QMutexLocker locker(&mStringMutex);
    mStringCache.swap(byId);
    mStringIdCache.swap(byText);
}

int ObjectDataBase::stringCacheSize() const
{
    QMutexLocker locker(&mStringMutex);
    return int(mStringCache.size());
}

QString ObjectDataBase::getString(uint id)
{
    {
        QMutexLocker locker(&mStringMutex);
        const auto it = mStringCache.constFind(id);
        if (it != mStringCache.constEnd())
            return *it;
    }
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select string from Strings where id = %1").arg(id)) || !query.next())
        return QString();
    const QString text = query.value(0).toString();
    QMutexLocker locker(&mStringMutex);
    mStringCache.insert(id, text);
    return text;
}

int ObjectDataBase::getStringId(QString text)
{
    TextKey key(text);
    {
        QMutexLocker locker(&mStringMutex);
        const auto it = mStringIdCache.constFind(key);
        if (it != mStringIdCache.constEnd())
            return *it;
    }
    const QString stored = text.isNull() ? QStringLiteral("") : text;
    // The table has no index on the text: take the new row's id directly and search only when the insert failed,
    // so bulk writes stay linear.
    qint64 rowId = -1;
    insertPrepared(QStringLiteral("insert into Strings values(NULL,?)"), {stored}, &rowId);
    int id = rowId >= 0 && rowId <= std::numeric_limits<int>::max() ? int(rowId) : -1;
    if (id < 0) {
        bool found = false;
        execPrepared(QStringLiteral("select id from Strings where string = ?"), {stored}, [&](QSqlQuery& query) {
            found = query.next();
            if (found)
                id = query.value(0).toInt();
        });
        if (!found)
            return -1;
    }
    QMutexLocker locker(&mStringMutex);
    mStringIdCache.insert(std::move(key), id);
    // The row holds the stored text; readers of the id need no statement.
    mStringCache.insert(quint32(id), stored);
    return id;
}

namespace {

// Texts per multi-row insert into Strings (one bound value each).
constexpr qsizetype kTextsPerInsert = 64;

// The statements of addStrings: the inserts of kTextsPerInsert texts and
// of the smaller counts rowsOfNextInsert gives, down to one; the largest
// id. The id is left to SQLite, which gives the largest so far plus one.
// "or fail": a refused row ends the statement but keeps the rows before
// it, so SQLite keeps no statement journal for the statement.
struct TextsStatements
{
    TextsStatements()
    {
        for (const qsizetype rows : ObjectDataBase::insertSizes(kTextsPerInsert))
            inserts.insert(rows, ObjectDataBase::rowsInsertStatement(
                                     QStringLiteral("insert or fail into Strings(string) values"), 1, rows));
    }
    QHash<qsizetype, QString> inserts;
    QString largest = QStringLiteral("select max(id) from Strings");
};

const TextsStatements& textsStatements()
{
    static const TextsStatements statements;
    return statements;
}

} // namespace

void ObjectDataBase::prepareStringInserts() const
{
    const TextsStatements& statements = textsStatements();
    QStringList all = statements.inserts.values();
    all << statements.largest;
    prepareDirect(all);
}

void ObjectDataBase::reserveStrings(qsizetype more)
{
    QMutexLocker locker(&mStringMutex);
    mStringCache.reserve(mStringCache.size() + more);
    mStringIdCache.reserve(mStringIdCache.size() + more);
}

void ObjectDataBase::addStrings(const QStringList& texts, QList<int>* ids)
{
    std::vector<const QString*> refs(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        refs[size_t(i)] = &texts.at(i);
    addStrings(refs.data(), texts.size(), ids);
}

// The texts of one addStrings call that have no row yet: each once, in the
// order given, and for each text given its place among them (-1 for a text
// whose id the cache gave at once; only when ids are asked for). The rows
// inserted are the first `added` of them, with consecutive ids from
// `firstId` on.
struct ObjectDataBase::NewTexts
{
    std::vector<TextKey> missing;
    std::vector<qsizetype> places;
    qsizetype added = 0;
    qint64 firstId = 0;
};

void ObjectDataBase::addStrings(const QString* const* texts, qsizetype count, QList<int>* ids)
{
    NewTexts news;
    findNewTexts(texts, count, ids, news);
    if (!news.missing.empty())
        storeNewTexts(news);
    giveTextIds(news, count, ids);
}

void ObjectDataBase::findNewTexts(const QString* const* texts, qsizetype count, QList<int>* ids, NewTexts& news)
{
    std::vector<TextKey>& missing = news.missing;
    int* given = nullptr;
    if (ids) {
        ids->resize(count);
        given = ids->data();
        news.places.resize(size_t(count));
    }
    // The texts seen so far without a row, an open table of places into
    // `missing` (-1 free), at most half full.
    size_t tableSize = 16;
    while (tableSize < size_t(count) * 2)
        tableSize *= 2;
    std::vector<qsizetype> seen(tableSize, -1);
    missing.reserve(size_t(count));
    QMutexLocker locker(&mStringMutex);
    for (qsizetype i = 0; i < count; ++i) {
        TextKey key(*texts[i]);
        const auto known = mStringIdCache.constFind(key);
        if (known != mStringIdCache.constEnd()) {
            if (ids) {
                given[i] = *known;
                news.places[size_t(i)] = -1;
            }
            continue;
        }
        size_t slot = key.hash & (tableSize - 1);
        qsizetype place = -1;
        while (seen[slot] >= 0) {
            if (missing[size_t(seen[slot])] == key) {
                place = seen[slot];
                break;
            }
            slot = (slot + 1) & (tableSize - 1);
        }
        if (place < 0) {
            place = qsizetype(missing.size());
            seen[slot] = place;
            missing.push_back(std::move(key));
        }
        if (ids) {
            given[i] = -1;
            news.places[size_t(i)] = place;
        }
    }
}

void ObjectDataBase::storeNewTexts(NewTexts& news)
{
    waitForQueryBlock();
    const QSqlDatabase db = connection();
    ConnectionState* state = connectionState();
    const bool direct = state && SqliteStatement::available(db);
    prepareReadScope(state, textsStatements().inserts.value(1));
    const qint64 next = direct ? nextStringId(state, db) : -1;
    const qsizetype missingCount = qsizetype(news.missing.size());
    if (next < 1 || next + missingCount - 1 > std::numeric_limits<int>::max()) {
        for (const TextKey& key : news.missing)
            getStringId(key.text);
        return;
    }
    news.firstId = next;
    const bool failed = !insertTextRows(state, db, news);
    cacheInsertedTexts(news);
    if (failed) {
        // What a failed insert left (a file with a unique text column
        // refuses a text it holds) is read back; the rest takes the single
        // path, which looks a refused text's row up.
        cacheStrings();
        for (qsizetype i = news.added; i < missingCount; ++i)
            getStringId(news.missing[size_t(i)].text);
    }
}

qint64 ObjectDataBase::nextStringId(ConnectionState* state, const QSqlDatabase& db)
{
    // A row without id gets the largest id so far plus one (SQLite takes
    // another way only past the largest 64-bit id): the rows of one insert
    // have consecutive ids, the last of which SQLite reports.
    QString failure;
    qint64 next = -1;
    if (SqliteStatement* max = state->direct(db, textsStatements().largest, &failure)) {
        if (max->step())
            next = max->columnInt(0) + 1;
        if (max->failed())
            next = -1;
        max->reset();
    }
    return next;
}

bool ObjectDataBase::insertTextRows(ConnectionState* state, const QSqlDatabase& db, NewTexts& news)
{
    const QHash<qsizetype, QString>& inserts = textsStatements().inserts;
    const qsizetype missingCount = qsizetype(news.missing.size());
    qint64 next = news.firstId;
    QString failure;
    while (news.added < missingCount) {
        const qsizetype rows = rowsOfNextInsert(missingCount - news.added, kTextsPerInsert);
        const QString& statementText = *inserts.constFind(rows);
        SqliteStatement* statement = state->direct(db, statementText, &failure);
        if (!statement)
            return false;
        for (qsizetype i = 0; i < rows; ++i) {
            const QString& text = news.missing[size_t(news.added + i)].text;
            statement->bindText(int(i), text.isNull() ? QStringView(u"") : QStringView(text));
        }
        mExecutedStatements.fetchAndAddRelaxed(1);
        mRunningStatements.fetchAndAddOrdered(1);
        const bool ok = statement->exec();
        mRunningStatements.fetchAndAddOrdered(-1);
        // Rows that got other ids than counted are read back by the caller.
        if (!ok || statement->lastInsertRowId() != next + rows - 1) {
            finishCounted(statementText, ok, ok ? int(rows) : 0);
            return false;
        }
        finishCounted(statementText, true, int(rows));
        next += rows;
        news.added += rows;
    }
    return true;
}

void ObjectDataBase::cacheInsertedTexts(NewTexts& news)
{
    QMutexLocker locker(&mStringMutex);
    mStringCache.reserve(mStringCache.size() + news.added);
    mStringIdCache.reserve(mStringIdCache.size() + news.added);
    // The texts inserted are not needed any more: their keys move into the
    // cache.
    for (qsizetype i = 0; i < news.added; ++i) {
        TextKey& key = news.missing[size_t(i)];
        if (key.text.isNull())
            mStringCache.insert(quint32(news.firstId + i), QStringLiteral(""));
        else
            mStringCache.insert(quint32(news.firstId + i), key.text);
        mStringIdCache.emplace(std::move(key), int(news.firstId + i));
    }
}

void ObjectDataBase::giveTextIds(const NewTexts& news, qsizetype count, QList<int>* ids)
{
    // The ids of the texts that had none: those inserted here, the others
    // (stored by the single path) from the cache.
    if (!ids)
        return;
    const qsizetype missingCount = qsizetype(news.missing.size());
    std::vector<int> stored;
    if (news.added < missingCount) {
        stored.assign(size_t(missingCount), -1);
        QMutexLocker locker(&mStringMutex);
        for (qsizetype i = news.added; i < missingCount; ++i)
            stored[size_t(i)] = mStringIdCache.value(news.missing[size_t(i)], -1);
    }
    int* given = ids->data();
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype place = news.places[size_t(i)];
        if (place >= 0)
            given[i] = place < news.added ? int(news.firstId + place) : stored[size_t(place)];
    }
}

void ObjectDataBase::cleanupStrings()
{
    static const char* const lineColumns[][2] = {
        {"name", "Objects"},      {"description", "Objects"},    {"device_class", "Objects"},
        {"name", "SubObjects"},   {"denotation", "SubObjects"},  {"description", "SubObjects"},
        {"name", "PGNs"},         {"desc", "PGNs"},              {"name", "CANIDs"},
        {"desc", "CANIDs"},       {"name", "SPNs"},              {"desc", "SPNs"},
        {"name", "DataElements"}, {"desc", "DataElements"},
    };

    // Every id in use, in one statement; SQLite finds the unused ones. The
    // ids are compared as numbers, and NULLs are left out (NOT IN a set
    // with a NULL would keep everything).
    auto usedIn = [](const QString& column, const QString& table) {
        return QStringLiteral("select cast(%1 as integer) from %2 where %1 is not null").arg(column, table);
    };
    QStringList used{usedIn(QStringLiteral("name"), QStringLiteral("Signals"))};
    for (quint8 line : getNodes()) {
        for (const auto& column : lineColumns) {
            const QString table = QStringLiteral("%1%2").arg(QLatin1String(column[1])).arg(line);
            if (tableExists(table))
                used << usedIn(QLatin1String(column[0]), table);
        }
    }
    const QString unused = QStringLiteral("select id from Strings where id not in (%1)")
                               .arg(used.join(QLatin1String(" union ")));
    QList<int> ids;
    QSqlQuery query = newQuery();
    if (!queryExec(query, unused)) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return;
    }
    while (query.next())
        ids.append(query.value(0).toInt());
    query.finish();
    if (ids.isEmpty())
        return;
    if (!queryExec(query, QStringLiteral("delete from Strings where id in (%1)").arg(unused))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        cacheStrings();
        return;
    }
    // The caches forget the removed rows.
    const QSet<int> removed(ids.cbegin(), ids.cend());
    QMutexLocker locker(&mStringMutex);
    for (int id : qAsConst(ids))
        mStringCache.remove(quint32(id));
    for (auto it = mStringIdCache.begin(); it != mStringIdCache.end();) {
        if (removed.contains(*it))
            it = mStringIdCache.erase(it);
        else
            ++it;
    }
}
