#include "databasetextconverter.h"

#include "objectdatabase.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>

namespace {

const QString kMiscFileHash = QStringLiteral("MiscSettings/FileHash");
// Stands in for the hash until the file is complete; as long as a hash.
const QString kHashPlaceholder(64, QLatin1Char('0'));

const QStringList& settingsTables()
{
    static const QStringList tables = {QStringLiteral("DescriptionSettings"), QStringLiteral("EnergyBusSettings"),
                                       QStringLiteral("GeneralSettings"), QStringLiteral("J1939Settings"),
                                       QStringLiteral("MiscSettings")};
    return tables;
}

// A per-line table: base name and line number.
bool splitLineTable(const QString& table, QString* base, uint* line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(Objects|SubObjects|PGNs|SPNs|CANIDs|DataElements|UDSSettings)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(table);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const uint number = match.captured(2).toUInt(&ok, 10);
    if (!ok || number > 255)
        return false;
    *base = match.captured(1);
    *line = number;
    return true;
}

QStringList numberedKeyColumns(const QString& base)
{
    if (base == QLatin1String("PGNs"))
        return {QStringLiteral("number")};
    if (base == QLatin1String("SPNs"))
        return {QStringLiteral("pgnnumber"), QStringLiteral("spnnumber")};
    if (base == QLatin1String("CANIDs"))
        return {QStringLiteral("id")};
    if (base == QLatin1String("DataElements"))
        return {QStringLiteral("canid"), QStringLiteral("number")};
    return {};
}

// Columns that hold an id of the Strings table, by table (base) name.
bool isStringIdColumn(const QString& table, const QString& column)
{
    QString base = table;
    uint line = 0;
    splitLineTable(table, &base, &line);
    if (base == QLatin1String("Objects"))
        return column == QLatin1String("name") || column == QLatin1String("description")
            || column == QLatin1String("device_class");
    if (base == QLatin1String("SubObjects"))
        return column == QLatin1String("name") || column == QLatin1String("description")
            || column == QLatin1String("denotation");
    if (base == QLatin1String("PGNs") || base == QLatin1String("SPNs") || base == QLatin1String("CANIDs")
        || base == QLatin1String("DataElements"))
        return column == QLatin1String("name") || column == QLatin1String("desc");
    if (base == QLatin1String("Signals"))
        return column == QLatin1String("name");
    return false;
}

QString quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A column value as the file stores it: blobs as byte arrays, all else as text.
QVariant fileValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return QVariant(value.isNull() ? QStringLiteral("") : value.toString());
}

// A value read from the file as text (a hand-written unquoted list joined again).
QString valueText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// The number in front of a "_<direction>" suffix of a row group.
QString rowNumber(const QString& group)
{
    const int cut = group.indexOf(QLatin1Char('_'));
    return cut < 0 ? group : group.left(cut);
}

QString findColumn(const QStringList& columns, const QString& key)
{
    for (const QString& column : columns) {
        if (column.compare(key, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

} // namespace

DatabaseTextConverter::DatabaseTextConverter(QObject* parent)
    : QObject(parent)
{
}

DatabaseTextConverter::~DatabaseTextConverter()
{
    delete mSettings.data();
    mDatabase.clear();
    mConnection = QSqlDatabase();
}

void DatabaseTextConverter::setDataBase(ObjectDataBase* database)
{
    mDatabase = database;
}

void DatabaseTextConverter::setSqlDatabase(QSqlDatabase connection)
{
    mConnection = connection;
}

void DatabaseTextConverter::setOutputFile(QString path)
{
    delete mSettings.data();
    if (QFile::exists(path))
        QFile::remove(path);
    mSettings = new QSettings(path, QSettings::IniFormat, this);
}

void DatabaseTextConverter::setInputFile(QString path)
{
    delete mSettings.data();
    mSettings = new QSettings(path, QSettings::IniFormat, this);
}

QSettings::Status DatabaseTextConverter::status() const
{
    if (!mSettings || mStampFailed)
        return QSettings::AccessError;
    return mSettings->status();
}

bool DatabaseTextConverter::fileHashMatches() const
{
    return mHashMatches;
}

bool DatabaseTextConverter::locateFileHash(const QByteArray& content, qsizetype* start, qsizetype* length)
{
    bool inMisc = false;
    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0)
            end = content.size();
        QByteArrayView line(content.constData() + pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('['))
            inMisc = line == QByteArrayView("[MiscSettings]");
        else if (inMisc && line.startsWith(QByteArrayView("FileHash="))) {
            *start = pos + 9;
            *length = line.size() - 9;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

QString DatabaseTextConverter::contentHash(const QByteArray& content)
{
    qsizetype start = content.size();
    qsizetype length = 0;
    locateFileHash(content, &start, &length);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(content.constData(), start));
    hash.addData(QByteArrayView(content.constData() + start + length, content.size() - start - length));
    return QString::fromLatin1(hash.result().toHex());
}

// ---- writer -------------------------------------------------------------------

bool DatabaseTextConverter::convertSqlToText()
{
    if (!mSettings)
        return false;

    // One read transaction: every table is written from the same state.
    QSqlQuery transaction(mConnection);
    const bool inTransaction = transaction.exec(QStringLiteral("BEGIN"));

    normalizeEmptyValues();
    loadStrings();

    QStringList tables;
    {
        QSqlQuery query(mConnection);
        if (query.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name"))) {
            while (query.next())
                tables.append(query.value(0).toString());
        }
    }

    for (const QString& table : qAsConst(tables)) {
        if (table == QLatin1String("Strings") || table.startsWith(QLatin1String("sqlite_"))) {
            qDebug() << "Ignored table " << table;
            continue;
        }
        QString base;
        uint line = 0;
        if (settingsTables().contains(table))
            exportSettingsTable(table);
        else if (table == QLatin1String("Nodes"))
            exportNodes(table);
        else if (!splitLineTable(table, &base, &line))
            exportGenericTable(table);
        else if (base == QLatin1String("Objects"))
            exportObjects(table);
        else if (base == QLatin1String("SubObjects"))
            exportSubObjects(table);
        else if (base == QLatin1String("UDSSettings"))
            exportKeyedTable(table);
        else
            exportNumberedRows(table, numberedKeyColumns(base));
    }

    if (inTransaction)
        transaction.exec(QStringLiteral("COMMIT"));

    mSettings->setValue(kMiscFileHash, kHashPlaceholder);
    mSettings->sync();
    mStrings.clear();
    mColumnCache.clear();
    if (mSettings->status() == QSettings::NoError)
        stampFileHash();
    return true;
}

void DatabaseTextConverter::stampFileHash()
{
    // The hash covers the bytes of the file apart from its own value, and
    // goes into the place the placeholder took (same length).
    QFile file(mSettings->fileName());
    if (!file.open(QIODevice::ReadWrite)) {
        mStampFailed = true;
        return;
    }
    const QByteArray content = file.readAll();
    qsizetype start = 0;
    qsizetype length = 0;
    const QByteArray hash = contentHash(content).toLatin1();
    if (!locateFileHash(content, &start, &length) || length != hash.size() || !file.seek(start)
        || file.write(hash) != hash.size() || !file.flush())
        mStampFailed = true;
}

QList<DatabaseTextConverter::Column> DatabaseTextConverter::tableColumns(const QString& table) const
{
    const auto cached = mColumnCache.constFind(table);
    if (cached != mColumnCache.constEnd())
        return *cached;
    QList<Column> columns;
    QSqlQuery query(mConnection);
    query.prepare(QStringLiteral("select name, type from pragma_table_info(?) order by cid"));
    query.addBindValue(table);
    if (query.exec()) {
        while (query.next())
            columns.append({query.value(0).toString(), query.value(1).toString().toLower()});
    }
    const_cast<DatabaseTextConverter*>(this)->mColumnCache.insert(table, columns);
    return columns;
}

void DatabaseTextConverter::normalizeEmptyValues()
{
    QStringList tables;
    {
        QSqlQuery query(mConnection);
        if (query.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name"))) {
            while (query.next())
                tables.append(query.value(0).toString());
        }
    }
    // One statement per column: NULL (or an empty text) becomes 0 in an
    // integer column, NULL becomes the empty text in a text column.
    QSqlQuery update(mConnection);
    for (const QString& table : qAsConst(tables)) {
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        const QList<Column> columns = tableColumns(table);
        for (const Column& column : columns) {
            QString statement;
            if (column.type.contains(QLatin1String("integer")))
                statement = QStringLiteral("update %1 set %2 = 0 where %2 is null or %2 = ''");
            else if (column.type.contains(QLatin1String("text")))
                statement = QStringLiteral("update %1 set %2 = '' where %2 is null");
            else
                continue;
            if (!update.exec(statement.arg(quoted(table), quoted(column.name))))
                qDebug() << Q_FUNC_INFO << table << column.name << update.lastError().text();
        }
    }
}

void DatabaseTextConverter::loadStrings()
{
    mStrings.clear();
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select id, string from Strings")))
        return;
    while (query.next())
        mStrings.insert(query.value(0).toUInt(), query.value(1).toString());
}

QString DatabaseTextConverter::lookupString(uint id) const
{
    return mStrings.value(id);
}

void DatabaseTextConverter::exportSettingsTable(const QString& table)
{
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    mSettings->beginGroup(table);
    if (query.exec(QStringLiteral("select item, value from %1 order by item").arg(quoted(table)))) {
        while (query.next()) {
            const QString item = query.value(0).toString();
            if (item.isEmpty()) {
                qDebug() << Q_FUNC_INFO << "item without a name in" << table;
                continue;
            }
            mSettings->setValue(item, fileValue(query.value(1)).toString());
        }
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::exportRows(const QString& table, const QString& statement, const QStringList& keyColumns,
                                       const std::function<QString(const QSqlQuery& query, const QList<int>& keys)>& path)
{
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    mSettings->beginGroup(table);
    if (query.exec(statement)) {
        const QSqlRecord record = query.record();
        QList<int> keys;
        for (const QString& key : keyColumns)
            keys << record.indexOf(key);
        while (query.next()) {
            mSettings->beginGroup(path(query, keys));
            for (int c = 0; c < record.count(); ++c) {
                if (!keys.contains(c))
                    mSettings->setValue(record.fieldName(c), cellValue(table, record.fieldName(c), query.value(c)));
            }
            mSettings->endGroup();
        }
    }
    mSettings->endGroup();
}

QVariant DatabaseTextConverter::cellValue(const QString& table, const QString& column, const QVariant& value) const
{
    if (isStringIdColumn(table, column))
        return lookupString(value.toUInt());
    if (column == QLatin1String("metadata")) {
        QString base = table;
        uint line = 0;
        splitLineTable(table, &base, &line);
        if (base == QLatin1String("Objects")) {
            // Only a blob with entries is kept; anything else reads as "no metadata".
            QMap<QString, QString> map;
            ObjectDataBase::decodeMetaData(value, map);
            return map.isEmpty() ? QByteArray("0") : value.toByteArray();
        }
        if (base == QLatin1String("SubObjects")) {
            const QByteArray blob = value.toByteArray();
            return blob.isEmpty() ? QByteArray("0") : blob;
        }
    }
    return fileValue(value);
}

void DatabaseTextConverter::exportNodes(const QString& table)
{
    exportRows(table, QStringLiteral("select * from %1 order by nodeId").arg(quoted(table)), {QStringLiteral("nodeId")},
               [](const QSqlQuery& query, const QList<int>& keys) {
                   return QString::number(query.value(keys.at(0)).toUInt());
               });
}

void DatabaseTextConverter::exportObjects(const QString& table)
{
    exportRows(table, QStringLiteral("select * from %1 order by objectindex").arg(quoted(table)),
               {QStringLiteral("objectindex")}, [](const QSqlQuery& query, const QList<int>& keys) {
                   return QStringLiteral("0x%1").arg(query.value(keys.at(0)).toUInt(), 0, 16);
               });
}

void DatabaseTextConverter::exportSubObjects(const QString& table)
{
    exportRows(table, QStringLiteral("select * from %1 order by objectindex, subindex").arg(quoted(table)),
               {QStringLiteral("objectindex"), QStringLiteral("subindex")},
               [](const QSqlQuery& query, const QList<int>& keys) {
                   return QStringLiteral("0x%1/0x%2")
                       .arg(query.value(keys.at(0)).toUInt(), 0, 16)
                       .arg(query.value(keys.at(1)).toUInt(), 0, 16);
               });
}

void DatabaseTextConverter::exportNumberedRows(const QString& table, const QStringList& keyColumns)
{
    const QList<Column> columns = tableColumns(table);
    bool hasDirection = false;
    for (const Column& column : columns)
        hasDirection = hasDirection || column.name == QLatin1String("direction");

    QStringList order;
    for (const QString& key : keyColumns)
        order << quoted(key);
    if (hasDirection)
        order << QStringLiteral("direction");
    order << QStringLiteral("rowid");

    const QString statement =
        QStringLiteral("select * from %1 order by %2").arg(quoted(table), order.join(QLatin1Char(',')));
    QSet<QString> usedPaths;
    int directionIndex = -2;
    exportRows(table, statement, keyColumns, [&](const QSqlQuery& query, const QList<int>& keys) {
        if (directionIndex == -2)
            directionIndex = query.record().indexOf(QStringLiteral("direction"));
        QStringList parts;
        for (int k : keys)
            parts << QString::number(query.value(k).toLongLong());
        QString path = parts.join(QLatin1Char('/'));
        if (usedPaths.contains(path)) {
            // The same number once more (the other direction): the last
            // level gets the direction as a suffix.
            const QString direction =
                directionIndex >= 0 ? QString::number(query.value(directionIndex).toLongLong()) : QStringLiteral("0");
            QString candidate = path + QLatin1Char('_') + direction;
            for (int n = 2; usedPaths.contains(candidate); ++n)
                candidate = path + QLatin1Char('_') + direction + QLatin1Char('_') + QString::number(n);
            path = candidate;
        }
        usedPaths.insert(path);
        return path;
    });
}

void DatabaseTextConverter::exportKeyedTable(const QString& table)
{
    QString uniqueColumn;
    {
        QSqlQuery query(mConnection);
        query.prepare(QStringLiteral("select name from pragma_index_list(?) where \"unique\" = 1 order by seq"));
        query.addBindValue(table);
        QStringList indexes;
        if (query.exec()) {
            while (query.next())
                indexes << query.value(0).toString();
        }
        // SQLite lists the newest index first; the first unique constraint
        // of the table is the last one in that list.
        if (!indexes.isEmpty()) {
            QSqlQuery info(mConnection);
            info.prepare(QStringLiteral("select name from pragma_index_info(?) order by seqno"));
            info.addBindValue(indexes.last());
            if (info.exec() && info.next())
                uniqueColumn = info.value(0).toString();
        }
    }
    if (uniqueColumn.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "no unique column in" << table;
        return;
    }

    exportRows(table, QStringLiteral("select * from %1 order by %2").arg(quoted(table), quoted(uniqueColumn)),
               {uniqueColumn}, [&uniqueColumn](const QSqlQuery& query, const QList<int>& keys) {
                   return uniqueColumn + QLatin1Char('/') + query.value(keys.at(0)).toString();
               });
}

void DatabaseTextConverter::exportGenericTable(const QString& table)
{
    int row = 0;
    exportRows(table, QStringLiteral("select * from %1 order by rowid").arg(quoted(table)), {},
               [&row](const QSqlQuery&, const QList<int>&) { return QString::number(++row); });
}

// ---- reader -------------------------------------------------------------------

bool DatabaseTextConverter::convertTextToSql()
{
    if (!mSettings || !mDatabase)
        return false;
    if (mSettings->status() != QSettings::NoError) {
        qDebug() << Q_FUNC_INFO << "not a readable text project:" << mSettings->fileName();
        return false;
    }
    QStringList groups = mSettings->childGroups();
    if (groups.isEmpty())
        return false;

    {
        QFile file(mSettings->fileName());
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        qsizetype start = 0;
        qsizetype length = 0;
        mHashMatches = locateFileHash(content, &start, &length)
            && content.mid(start, length) == contentHash(content).toLatin1();
    }

    // Lines first: adding a line creates its tables and its default
    // settings, which the groups below fill or replace.
    groups.removeAll(QStringLiteral("Nodes"));
    importNodes();
    loadTableNames();
    internTexts();

    for (const QString& group : qAsConst(groups)) {
        QString base;
        uint line = 0;
        if (settingsTables().contains(group)) {
            importSettingsGroup(group);
        } else if (splitLineTable(group, &base, &line)) {
            if (!mTables.contains(group))
                continue;
            if (base == QLatin1String("Objects"))
                importObjects(group);
            else if (base == QLatin1String("SubObjects"))
                importSubObjects(group);
            else if (base == QLatin1String("UDSSettings"))
                importUDSSettings(group);
            else
                importNumberedRows(group, numberedKeyColumns(base));
        } else if (mTables.contains(group) && group != QLatin1String("Strings")) {
            importGenericTable(group);
        } else {
            qDebug() << "unhandled group" << group;
        }
    }
    mColumnCache.clear();
    return true;
}

void DatabaseTextConverter::internTexts()
{
    QSet<QString> texts;
    const QStringList keys = mSettings->allKeys();
    for (const QString& key : keys) {
        const int first = key.indexOf(QLatin1Char('/'));
        const int last = key.lastIndexOf(QLatin1Char('/'));
        if (first <= 0 || last <= first)
            continue;
        const QString table = key.left(first);
        if (mTables.contains(table) && isStringIdColumn(table, key.mid(last + 1)))
            texts.insert(valueText(mSettings->value(key)));
    }
    if (texts.isEmpty())
        return;

    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select string from Strings")))
        return;
    while (query.next())
        texts.remove(query.value(0).toString());
    query.finish();
    if (!query.prepare(QStringLiteral("insert into Strings (string) values(?)")))
        return;
    for (const QString& text : qAsConst(texts)) {
        query.addBindValue(text);
        if (!query.exec()) {
            qDebug() << Q_FUNC_INFO << query.lastError().text();
            break;
        }
    }
    mDatabase->cacheStrings();
}

void DatabaseTextConverter::loadTableNames()
{
    mTables.clear();
    mColumnCache.clear();
    QSqlQuery query(mConnection);
    if (query.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
        while (query.next())
            mTables.insert(query.value(0).toString());
    }
}

void DatabaseTextConverter::importNodes()
{
    mSettings->beginGroup(QStringLiteral("Nodes"));
    const QStringList nodes = mSettings->childGroups();
    for (const QString& node : nodes) {
        bool ok = false;
        const uint id = node.toUInt(&ok, 10);
        if (!ok || id > 255) {
            qDebug() << Q_FUNC_INFO << "not a line number:" << node;
            continue;
        }
        mDatabase->addNode(quint8(id), ObjectDataBase::NODE_DATA_T());
        mSettings->beginGroup(node);
        const QStringList keys = mSettings->childKeys();
        for (const QString& key : keys)
            mDatabase->setNodeSqlValue(node, key, valueText(mSettings->value(key)));
        mSettings->endGroup();
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::importSettingsGroup(const QString& group)
{
    mSettings->beginGroup(group);
    // allKeys: an item name with a "/" comes back as it was written.
    const QStringList keys = mSettings->allKeys();
    if (group == QLatin1String("DescriptionSettings"))
        mDatabase->setDescriptionLine(0);
    for (const QString& key : keys) {
        const QString value = valueText(mSettings->value(key));
        if (group == QLatin1String("DescriptionSettings"))
            mDatabase->setDescriptionSetting(key, value);
        else if (group == QLatin1String("GeneralSettings"))
            mDatabase->setGeneralSetting(key, value);
        else if (group == QLatin1String("J1939Settings"))
            mDatabase->setJ1939Setting(key, value);
        else if (group == QLatin1String("MiscSettings"))
            mDatabase->setMiscSetting(key, value);
        else if (group == QLatin1String("EnergyBusSettings"))
            mDatabase->setEnergyBusSetting(key, value);
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::importObjects(const QString& group)
{
    mSettings->beginGroup(group);
    const QStringList objects = mSettings->childGroups();
    for (const QString& object : objects) {
        mSettings->beginGroup(object);
        const QStringList keys = mSettings->childKeys();
        for (const QString& key : keys) {
            QVariant value = mSettings->value(key);
            if (key == QLatin1String("device_class"))
                value = QString::number(mDatabase->getStringId(valueText(value)));
            else if (value.metaType().id() == QMetaType::QStringList)
                value = valueText(value);
            mDatabase->setObjectIndexSqlValue(group, object, key, value);
        }
        mSettings->endGroup();
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::importSubObjects(const QString& group)
{
    mSettings->beginGroup(group);
    const QStringList objects = mSettings->childGroups();
    for (const QString& object : objects) {
        mSettings->beginGroup(object);
        const QStringList subs = mSettings->childGroups();
        for (const QString& sub : subs) {
            mSettings->beginGroup(sub);
            const QStringList keys = mSettings->childKeys();
            for (const QString& key : keys) {
                QVariant value = mSettings->value(key);
                if (value.metaType().id() == QMetaType::QStringList)
                    value = valueText(value);
                mDatabase->setSubindexSqlValue(group, object, sub, key, value);
            }
            mSettings->endGroup();
        }
        mSettings->endGroup();
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::importNumberedRows(const QString& group, const QStringList& keyColumns)
{
    if (keyColumns.isEmpty())
        return;
    QStringList tableColumnNames;
    for (const Column& column : tableColumns(group))
        tableColumnNames << column.name;

    // Walk the key levels; at the last level every sub-group is one row.
    const std::function<void(int, QStringList&)> walk = [&](int depth, QStringList& keys) {
        const QStringList children = mSettings->childGroups();
        for (const QString& child : children) {
            mSettings->beginGroup(child);
            keys.append(rowNumber(child));
            if (depth + 1 < keyColumns.size()) {
                walk(depth + 1, keys);
            } else {
                QStringList columns = keyColumns;
                QStringList values = keys;
                const QStringList rowKeys = mSettings->childKeys();
                for (const QString& key : rowKeys) {
                    const QString column = findColumn(tableColumnNames, key);
                    if (column.isEmpty() || findColumn(columns, column).size() > 0)
                        continue;
                    QString value = valueText(mSettings->value(key));
                    if (isStringIdColumn(group, column))
                        value = QString::number(mDatabase->getStringId(value));
                    columns << column;
                    values << value;
                }
                insertRow(Q_FUNC_INFO, group, columns, values);
            }
            keys.removeLast();
            mSettings->endGroup();
        }
    };

    mSettings->beginGroup(group);
    QStringList keys;
    walk(0, keys);
    mSettings->endGroup();
}

void DatabaseTextConverter::importUDSSettings(const QString& group)
{
    QStringList tableColumnNames;
    for (const Column& column : tableColumns(group))
        tableColumnNames << column.name;

    mSettings->beginGroup(group);
    const QStringList keyGroups = mSettings->childGroups();
    const QString keyColumn = keyGroups.size() == 1 ? findColumn(tableColumnNames, keyGroups.first()) : QString();
    if (keyColumn.isEmpty()) {
        mSettings->endGroup();
        return;
    }
    mSettings->beginGroup(keyGroups.first());
    const QStringList rows = mSettings->childGroups();
    for (const QString& row : rows) {
        mSettings->beginGroup(row);
        QStringList columns = {keyColumn};
        QStringList values = {row};
        const QStringList rowKeys = mSettings->childKeys();
        for (const QString& key : rowKeys) {
            const QString column = findColumn(tableColumnNames, key);
            if (column.isEmpty() || findColumn(columns, column).size() > 0)
                continue;
            columns << column;
            values << valueText(mSettings->value(key));
        }
        insertRow(Q_FUNC_INFO, group, columns, values);
        mSettings->endGroup();
    }
    mSettings->endGroup();
    mSettings->endGroup();
}

void DatabaseTextConverter::importGenericTable(const QString& group)
{
    QStringList tableColumnNames;
    for (const Column& column : tableColumns(group))
        tableColumnNames << column.name;

    mSettings->beginGroup(group);
    const QStringList rows = mSettings->childGroups();
    for (const QString& row : rows) {
        mSettings->beginGroup(row);
        QStringList columns;
        QStringList values;
        const QStringList rowKeys = mSettings->childKeys();
        for (const QString& key : rowKeys) {
            const QString column = findColumn(tableColumnNames, key);
            if (column.isEmpty() || findColumn(columns, column).size() > 0)
                continue;
            QString value = valueText(mSettings->value(key));
            if (isStringIdColumn(group, column))
                value = QString::number(mDatabase->getStringId(value));
            columns << column;
            values << value;
        }
        if (!columns.isEmpty())
            insertRow(Q_FUNC_INFO, group, columns, values);
        mSettings->endGroup();
    }
    mSettings->endGroup();
}

void DatabaseTextConverter::insertRow(const char* function, const QString& table, const QStringList& columns,
                                      const QStringList& values)
{
    QHash<QString, QString> types;
    for (const Column& column : tableColumns(table))
        types.insert(column.name, column.type);

    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (int i = 0; i < columns.size(); ++i) {
        const QString type = types.value(columns.at(i));
        names << quoted(columns.at(i));
        marks << QStringLiteral("?");
        if (type.contains(QLatin1String("int"))) {
            // A number column takes numbers only.
            bool ok = false;
            const qlonglong number = values.at(i).trimmed().toLongLong(&ok, 10);
            if (!ok) {
                qDebug() << function << table << columns.at(i) << "failed:" << "not a number:" << values.at(i);
                return;
            }
            bound << number;
        } else if (type.contains(QLatin1String("blob"))) {
            bound << values.at(i).toUtf8();
        } else if (type.isEmpty()) {
            // No declared type: a number stays a number.
            bool ok = false;
            const qlonglong number = values.at(i).toLongLong(&ok, 10);
            bound << (ok ? QVariant(number) : QVariant(values.at(i)));
        } else {
            bound << values.at(i);
        }
    }
    const QString statement = QStringLiteral("insert or replace into %1 (%2) values(%3)")
                                  .arg(quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery query(mConnection);
    if (!query.prepare(statement)) {
        qDebug() << function << statement << "failed:" << query.lastError().text();
        return;
    }
    for (const QVariant& value : qAsConst(bound))
        query.addBindValue(value);
    if (!query.exec())
        qDebug() << function << statement << "failed:" << query.lastError().text();
}
