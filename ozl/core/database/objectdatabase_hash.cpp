// Content hash of a project and the record of changes made outside the tool.

#include "objectdatabase.h"
#include "sha256.h"
#include "sqlitestatement.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlRecord>
#include <QThread>

#include <charconv>
#include <cstring>
#include <vector>

namespace {

// The rows of one statement into the hash, each value as QSqlQuery::value()
// would give it in text: integers in decimal, reals as QVariant writes them,
// texts as stored, blobs read as UTF-8, NULL as nothing. The text goes to the
// hash in large pieces.
void hashRowsDirectly(const QSqlDatabase& db, const QString& statement, Sha256& hash)
{
    SqliteStatement rows(db, statement);
    const int columns = rows.columnCount();
    std::vector<char> buffer(1 << 16);
    std::size_t used = 0;
    auto add = [&](const char* data, std::size_t size) {
        if (used + size > buffer.size()) {
            hash.addData(QByteArrayView(buffer.data(), qsizetype(used)));
            used = 0;
            if (size > buffer.size()) {
                hash.addData(QByteArrayView(data, qsizetype(size)));
                return;
            }
        }
        std::memcpy(buffer.data() + used, data, size);
        used += size;
    };
    auto addBytes = [&](QByteArrayView bytes) { add(bytes.data(), std::size_t(bytes.size())); };
    char digits[24];
    while (rows.step()) {
        for (int column = 0; column < columns; ++column) {
            const SqliteStatement::Cell cell = rows.cell(column);
            switch (cell.type) {
            case SqliteStatement::Integer: {
                const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
                add(digits, std::size_t(end - digits));
                break;
            }
            case SqliteStatement::Float:
                addBytes(QVariant(cell.real).toString().toUtf8());
                break;
            case SqliteStatement::Text:
                addBytes(cell.bytes);
                break;
            case SqliteStatement::Blob:
                addBytes(QString::fromUtf8(cell.bytes).toUtf8());
                break;
            case SqliteStatement::Null:
                break;
            }
            add("|", 1);
        }
        add("\n", 1);
    }
    hash.addData(QByteArrayView(buffer.data(), qsizetype(used)));
}

} // namespace

QByteArray ObjectDataBase::contentStamp() const
{
    // What the hash covers changes only with the rows that this connection
    // changed, with commits of other connections, or with the definition of
    // a table (an index, for one, changes none of it).
    QSqlQuery query(mDb);
    if (!query.exec(QStringLiteral("SELECT total_changes(), (SELECT data_version FROM pragma_data_version),"
                                   " (SELECT group_concat(name || ':' || sql, ';') FROM sqlite_master"
                                   " WHERE type = 'table')"))
        || !query.next())
        return QByteArray();
    return query.value(0).toByteArray() + ':' + query.value(1).toByteArray() + ':' + query.value(2).toByteArray();
}

bool ObjectDataBase::onlyOwnRowChanges(const QByteArray& earlier, const QByteArray& later)
{
    // The stamp begins with the count of the connection's own row changes.
    return !earlier.isEmpty() && !later.isEmpty()
        && QByteArrayView(earlier).sliced(earlier.indexOf(':')) == QByteArrayView(later).sliced(later.indexOf(':'));
}

QString ObjectDataBase::computeFileHash() const
{
    // A hash computed on the owner's connection holds until the content
    // changes: a save right after an open, or a second save without a
    // change, costs no second pass over the data.
    const bool owner = QThread::currentThread() == mOwnerThread;
    const QByteArray stamp = owner ? contentStamp() : QByteArray();
    if (!stamp.isEmpty() && stamp == mHashMemoStamp)
        return mHashMemo;

    Sha256 hash;
    const QSqlDatabase db = connection();

    QStringList tables;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))) {
            while (query.next())
                tables.append(query.value(0).toString());
        }
    }

    for (const QString& table : qAsConst(tables)) {
        hash.addData(table.toUtf8());
        hash.addData(QByteArrayView("\n"));

        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QString statement = table == QLatin1String("MiscSettings")
            ? QStringLiteral("SELECT * FROM \"%1\" WHERE item NOT IN ('FileHash','TamperLog') ORDER BY rowid").arg(quoted)
            : QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(quoted);
        if (SqliteStatement::available(db)) {
            hashRowsDirectly(db, statement, hash);
            continue;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            continue;
        const int columns = query.record().count();
        while (query.next()) {
            for (int column = 0; column < columns; ++column) {
                const QVariant value = query.value(column);
                if (!value.isNull()) {
                    if (value.metaType().id() == QMetaType::QByteArray)
                        hash.addData(QString::fromUtf8(value.toByteArray()).toUtf8());
                    else
                        hash.addData(value.toString().toUtf8());
                }
                hash.addData(QByteArrayView("|"));
            }
            hash.addData(QByteArrayView("\n"));
        }
    }
    const QString result = hash.hexResult();
    if (!stamp.isEmpty()) {
        mHashMemo = result;
        mHashMemoStamp = stamp;
    }
    return result;
}

QString ObjectDataBase::storedFileHash()
{
    if (!existsMiscSetting(QStringLiteral("FileHash")))
        return QString();
    return getMiscSetting(QStringLiteral("FileHash"));
}

void ObjectDataBase::checkFileHash()
{
    const QString stored = storedFileHash();
    recordFileHashCheck(stored.isEmpty() || computeFileHash() == stored);
}

void ObjectDataBase::recordFileHashCheck(bool matches)
{
    mFileHashMismatch = !matches;
    if (matches)
        return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString log = getMiscSetting(QStringLiteral("TamperLog"));
    setMiscSetting(QStringLiteral("TamperLog"), log.isEmpty() ? stamp : log + QLatin1Char(';') + stamp);
}
