// The project text form ".pxat": reading and writing through the converter,
// and the column setters that the reader uses for nodes, objects and
// sub-objects.

#include "objectdatabase.h"
#include "connectionstate.h"
#include "projectsnapshot.h"

#include "databasetextconverter.h"
#include "regularfile.h"
#include "safefilewriter.h"
#include "sqlitestatement.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QFile>
#include <QThread>

#include <algorithm>


namespace {

// "0x" and hexadecimal digits, otherwise decimal.
bool parseNumber(QStringView text, uint maximum, uint* value)
{
    bool ok = false;
    const QStringView trimmed = text.trimmed();
    uint number = 0;
    // The prefix is cut off before the conversion, so "0x1018" gives 4120 and "1018" gives 1018. A
    // bare "0x" leaves no digits, and toUInt then clears ok.
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = trimmed.mid(2).toUInt(&ok, 16);
    else
        number = trimmed.toUInt(&ok, 10);
    // On failure *value keeps what the caller put there; the return value is the sign of a
    // malformed or too large number.
    if (!ok || number > maximum)
        return false;
    *value = number;
    return true;
}

// The line of "Objects<line>" or "SubObjects<line>".
bool parseLineTable(const QString& table, QLatin1String base, quint8* line)
{
    // The match is case-sensitive and starts at the first character, so "SubObjects3" does not
    // pass for "Objects".
    if (!table.startsWith(base))
        return false;
    const QStringView rest = QStringView(table).mid(base.size());
    uint number = 0;
    if (rest.isEmpty() || !std::all_of(rest.cbegin(), rest.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; })
        || !parseNumber(rest, 255, &number))
        return false;
    *line = quint8(number);
    return true;
}

// Doubling the inner quotes is the SQL rule for a quoted identifier: a"b becomes "a""b". Column
// names cannot be bound as parameters, so they are built into the statements this way.
QString quotedIdentifier(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Returns the table's own spelling of the column, not the caller's, and a null string when there
// is no match. The exact comparisons that callers make afterwards, such as with "metadata", rely
// on that spelling.
QString columnNamed(const QStringList& columns, const QString& name)
{
    for (const QString& column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

// The same names in the same order; names that share their text are equal
// without a look at it.
bool sameColumns(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString& x = a.at(i);
        const QString& y = b.at(i);
        // The sizes come first because equal data pointers prove equal text only for equal
        // lengths.
        if (x.size() != y.size() || (x.constData() != y.constData() && x != y))
            return false;
    }
    return true;
}

} // namespace

// ---- text session ---------------------------------------------------------------

void ObjectDataBase::beginTextFormSession(TextFormSession& session)
{
    // Only the address is kept, so the session must live until the matching endTextFormSession
    // call. readTextForm holds it on its stack for that span.
    mTextFormSession = &session;
}

void ObjectDataBase::endTextFormSession()
{
    if (!mTextFormSession)
        return;
    // The last collected row may still be waiting, because a row is normally written when the next
    // one starts. This has to run while mTextFormSession is set, or flushTextFormRow would return
    // at once and the row would be lost.
    flushTextFormRow();
    // The session's statements bypass queryExec.
    dropSnapshotParts(ProjectSnapshot::AllParts, -1);
    mTextFormSession = nullptr;
}

void ObjectDataBase::flushTextFormRow()
{
    if (!mTextFormSession || !mTextFormSession->pending)
        return;
    // Cleared before the write, so that a flush reached from within it finds nothing pending and
    // does not write the row twice.
    mTextFormSession->pending = false;
    writeTextFormRow(mTextFormSession->row);
}

// Lists the columns in table order; setTextFormRowValues uses their positions as bit numbers. An
// unknown table or a failed query gives an empty list, which makes the setters reject the value.
QStringList ObjectDataBase::textFormTableColumns(const QString& table)
{
    if (mTextFormSession) {
        const auto cached = mTextFormSession->tableColumns.constFind(table);
        if (cached != mTextFormSession->tableColumns.constEnd())
            return *cached;
    }
    QStringList columns;
    QSqlQuery query = newQuery();
    if (queryExec(query, QStringLiteral("select name from pragma_table_info(?) order by cid"), {table})) {
        while (query.next())
            columns << query.value(0).toString();
    }
    // An empty result is cached too, so a table has to exist before its first lookup in a session.
    if (mTextFormSession)
        mTextFormSession->tableColumns.insert(table, columns);
    return columns;
}

// Runs one statement with its values bound by position and reports through hasRow whether a first
// row came back. No column values are handed out, so it suits writes and existence checks. Both
// hasRow and error may be null.
bool ObjectDataBase::textFormRun(const QString& statement, const QVariantList& values, bool* hasRow, QString* error)
{
    if (hasRow)
        *hasRow = false;
    // The statements in mOwnerState are prepared on mDb, and a Qt SQL connection may only be used
    // in the thread that made it. Other threads, and calls outside a session, therefore go through
    // queryExec.
    if (!mTextFormSession || QThread::currentThread() != mOwnerThread) {
        QSqlQuery query = newQuery();
        const bool ok = queryExec(query, statement, values);
        if (ok && hasRow)
            *hasRow = query.next();
        if (!ok && error)
            *error = query.lastError().text();
        return ok;
    }
    // In a session every statement is prepared once on the owner's
    // connection and run directly on SQLite where that is possible.
    QString failure;
    if (SqliteStatement::available(mDb)) {
        SqliteStatement* direct = mOwnerState->direct(mDb, statement, &failure);
        bool ok = direct != nullptr;
        if (direct) {
            for (int i = 0; i < values.size(); ++i)
                direct->bind(i, values.at(i));
            // One step carries out an insert or update; for a select it tells whether there is a
            // first row.
            const bool row = direct->step();
            ok = !direct->failed();
            if (!ok)
                failure = direct->errorString();
            // The statement is kept for later calls, so it is reset after success and failure
            // alike. The error text is taken before that.
            direct->reset();
            if (hasRow)
                *hasRow = row;
        }
        if (!ok && error)
            *error = failure;
        return ok;
    }
    QSqlQuery* query = mOwnerState->acquire(mDb, statement, &failure);
    QSqlQuery own;
    // A null query has two meanings. With a text in failure, preparing went wrong; without one,
    // the cached query is busy and a separate query is prepared for this call.
    if (!query) {
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return false;
        }
        // In use further up the stack.
        own = QSqlQuery(mDb);
        if (!own.prepare(statement)) {
            if (error)
                *error = own.lastError().text();
            return false;
        }
    }
    QSqlQuery& run = query ? *query : own;
    for (int i = 0; i < values.size(); ++i)
        run.bindValue(i, values.at(i));
    const bool ok = run.exec();
    if (ok && hasRow)
        *hasRow = run.next();
    if (!ok && error)
        *error = run.lastError().text();
    // Released after the last use of run, including its error text, because another call may take
    // the cached query from here on.
    mOwnerState->release(query);
    return ok;
}

// A lookup that fails counts as not found, and its error is not passed on. writeTextFormRow then
// reports the error of its insert.
bool ObjectDataBase::textFormRowExists(const TextFormRow& row)
{
    bool found = false;
    if (row.subIndex < 0)
        textFormRun(QStringLiteral("select objectindex from %1 where objectindex = ?").arg(row.table), {row.index},
                    &found, nullptr);
    else
        textFormRun(QStringLiteral("select objectindex from %1 where objectindex = ? and subindex = ?").arg(row.table),
                    {row.index, row.subIndex}, &found, nullptr);
    return found;
}

// Finds or builds the insert and update for a row's table and column list, with question marks for
// the values. It tries the statements of the previous row, then the cache by signature, and builds
// new ones last.
ObjectDataBase::TextFormStatements ObjectDataBase::textFormStatements(const TextFormRow& row)
{
    QString signature;
    if (mTextFormSession) {
        // Rows of a table mostly have the same columns as the row before.
        TextFormSession& session = *mTextFormSession;
        // This comparison spares building the signature string for a run of rows with equal
        // columns.
        if (session.lastObject == (row.subIndex < 0) && session.lastTable == row.table
            && sameColumns(session.lastColumns, row.columns))
            return session.lastStatements;
        // The object flag belongs in the key because it decides the where clause and the
        // placeholders. An object row of Objects1 with name and datatype gives
        // "Objects1|1|name,datatype".
        signature = row.table + QLatin1Char('|') + QString::number(row.subIndex < 0) + QLatin1Char('|')
            + row.columns.join(QLatin1Char(','));
        const auto cached = session.rowStatements.constFind(signature);
        if (cached != session.rowStatements.constEnd()) {
            session.lastObject = row.subIndex < 0;
            session.lastTable = row.table;
            session.lastColumns = row.columns;
            session.lastStatements = *cached;
            return *cached;
        }
    }
    TextFormStatements statements;
    QString where = QStringLiteral("objectindex = ?");
    if (row.subIndex >= 0)
        where += QStringLiteral(" and subindex = ?");
    QStringList assignments;
    for (const QString& column : row.columns)
        assignments << quotedIdentifier(column) + QStringLiteral(" = ?");
    // A row that carries nothing but metadata has no assignments. Its update stays empty, and
    // writeTextFormRow then accepts an existing row as it is.
    if (!assignments.isEmpty())
        statements.update =
            QStringLiteral("update %1 set %2 where %3").arg(row.table, assignments.join(QLatin1String(", ")), where);

    // A new row starts from placeholders: 0 in the columns that must hold a
    // value (all of them for an object), NULL elsewhere.
    static const QStringList objectPlaceholders = {
        QStringLiteral("name"),        QStringLiteral("datatype"), QStringLiteral("objecttype"),
        QStringLiteral("description"), QStringLiteral("category"), QStringLiteral("device_class"),
        QStringLiteral("fwsupported"), QStringLiteral("metadata")};
    // A sub-object without metadata holds 0, as the object writers leave it.
    static const QStringList subPlaceholders = {QStringLiteral("datatype"), QStringLiteral("accesstype"),
                                                QStringLiteral("implementation"), QStringLiteral("metadata")};
    QStringList columns = {QStringLiteral("objectindex")};
    if (row.subIndex >= 0)
        columns << QStringLiteral("subindex");
    const QStringList tableColumns = textFormTableColumns(row.table);
    // A column that the row supplies must not be listed twice, and one that the table lacks cannot
    // be named. For a sub-object row with just datatype, accesstype, implementation and metadata
    // are added if the table has them, so placeholders is 3.
    for (const QString& placeholder : row.subIndex < 0 ? objectPlaceholders : subPlaceholders) {
        const QString column = columnNamed(tableColumns, placeholder);
        if (!column.isEmpty() && columnNamed(row.columns, column).isEmpty()) {
            columns << column;
            ++statements.placeholders;
        }
    }
    // The order is keys, placeholders, then the row's own columns, and writeTextFormRow binds in
    // that order. The sub-object row with just datatype ends up with six names and six question
    // marks.
    columns += row.columns;
    QStringList names;
    for (const QString& column : qAsConst(columns))
        names << quotedIdentifier(column);
    statements.insert = QStringLiteral("insert into %1 (%2) values(%3)")
                            .arg(row.table, names.join(QLatin1Char(',')),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (mTextFormSession) {
        TextFormSession& session = *mTextFormSession;
        session.rowStatements.insert(signature, statements);
        session.lastObject = row.subIndex < 0;
        session.lastTable = row.table;
        session.lastColumns = row.columns;
        session.lastStatements = statements;
    }
    return statements;
}

// Stores a collected row in three steps: insert or update, then metadata, then the cached
// sub-object. An error in the first step is logged and ends the method, so the caller gets no
// failure back.
void ObjectDataBase::writeTextFormRow(const TextFormRow& row)
{
    const char* function = row.subIndex < 0 ? "void ObjectDataBase::setObjectIndexSqlValue(...)"
                                            : "void ObjectDataBase::setSubindexSqlValue(...)";
    QVariantList keys = {row.index};
    if (row.subIndex >= 0)
        keys << row.subIndex;

    const TextFormStatements statements = textFormStatements(row);
    // A new row is the rule (the reader fills a new project): the insert
    // comes first, and only when it fails is the row looked for.
    QVariantList values;
    values.reserve(keys.size() + statements.placeholders + row.values.size());
    values += keys;
    // The count must match the placeholder columns that textFormStatements put between the keys
    // and the row's columns. A different count would shift the values after it to wrong columns.
    for (int i = 0; i < statements.placeholders; ++i)
        values << 0;
    values += row.values;
    QString statement = statements.insert;
    QString error;
    bool ok = textFormRun(statement, values, nullptr, &error);
    // A failed insert alone does not tell a duplicate key from another error, so the lookup
    // decides. If the row is missing, the error of the insert stands and is logged.
    if (!ok && textFormRowExists(row)) {
        ok = true;
        if (!statements.update.isEmpty()) {
            statement = statements.update;
            // The where clause ends the update, so here the keys follow the values, the reverse of
            // the insert.
            ok = textFormRun(statement, QVariantList(row.values) + keys, nullptr, &error);
        }
    }
    if (!ok) {
        qDebug() << function << statement << error;
        return;
    }

    // Metadata is stored by its own writers once the row exists; a new row has just a 0 in that
    // column so far. An empty map leaves the metadata of an existing row alone.
    if (!row.metadata.isEmpty()) {
        if (row.subIndex < 0)
            saveIndexMetaData(row.line, row.index, row.metadata);
        else
            saveSubIndexMetaData(row.line, row.index, quint8(row.subIndex), row.metadata);
    }
    // What the cache holds for this sub-object is out of date once the row and its metadata are
    // stored, so this comes after both writes.
    if (row.subIndex >= 0)
        updateCachedSubIndex(row.line, row.index, quint8(row.subIndex), nullptr);
}

// ---- column setters -------------------------------------------------------------

void ObjectDataBase::setNodeSqlValue(QString nodeId, QString column, QString value)
{
    // An empty value keeps what addNode wrote; any other is stored as given
    // (the INI reader has already removed unquoted blanks around it).
    if (value.isEmpty())
        return;
    bool ok = false;
    // Node ids are read as decimal here, unlike object indexes: "5" is accepted, "0x05" is not.
    const uint id = nodeId.trimmed().toUInt(&ok, 10);
    const QString name = columnNamed(textFormTableColumns(QStringLiteral("Nodes")), column);
    // nodeId is the key that the update searches by, so it cannot be changed through this setter.
    if (!ok || id > 255 || name.isEmpty() || name == QLatin1String("nodeId")) {
        qDebug() << Q_FUNC_INFO << "rejected:" << nodeId << column;
        return;
    }
    // A number written the way SQLite writes numbers goes in as a number, so
    // that a column without declared type (lssslave) keeps its kind.
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber, 10);
    // The round trip decides: "12" is bound as the number 12, while "012" and "+5" would print
    // differently and stay text.
    const QVariant bound = isNumber && QString::number(number) == value ? QVariant(number) : QVariant(value);
    // An id without a row in Nodes changes nothing and logs nothing, since an update that matches
    // no row is not an SQL error.
    const QString statement = QStringLiteral("update Nodes set %1 = ? where nodeId = ?").arg(quotedIdentifier(name));
    QSqlQuery query = newQuery();
    if (!queryExec(query, statement, {bound, id}))
        qDebug() << Q_FUNC_INFO << statement << query.lastError().text();
}

void ObjectDataBase::setObjectIndexSqlValue(QString table, QString index, QString column, QVariant value)
{
    if (isBlocked() || !value.isValid())
        return;
    // The sub-index -1 marks an object row throughout the text form code; real sub-indexes are 0
    // to 255.
    setTextFormValue(Q_FUNC_INFO, table, index, -1, column, value);
}

void ObjectDataBase::setSubindexSqlValue(QString table, QString index, QString subIndex, QString column,
                                         QVariant value)
{
    if (isBlocked() || !value.isValid())
        return;
    // Parsed before the shared setter is called, because that one takes an int whose negative
    // values mean an object. "0x0A" and "10" both give sub-index 10.
    uint sub = 0;
    if (!parseNumber(subIndex, 255, &sub)) {
        qDebug() << Q_FUNC_INFO << "rejected sub-index:" << subIndex;
        return;
    }
    setTextFormValue(Q_FUNC_INFO, table, index, int(sub), column, value);
}

// Checks table, column and index, turns the value into its stored form and adds it to a row. In a
// session the row waits for further columns; outside one it is written at once. A rejected value
// returns before the pending row is touched.
void ObjectDataBase::setTextFormValue(const char* function, const QString& table, const QString& index,
                                      int subIndex, const QString& column, const QVariant& value)
{
    const bool object = subIndex < 0;
    quint8 line = 0;
    uint number = 0;
    if (!parseLineTable(table, object ? QLatin1String("Objects") : QLatin1String("SubObjects"), &line)) {
        qDebug() << function << "rejected table:" << table;
        return;
    }
    const QStringList columns = textFormTableColumns(table);
    const QString name = columnNamed(columns, column);
    // objectindex and subindex are the key of the row and come from the index arguments, so they
    // are refused as ordinary columns.
    if (columns.isEmpty() || name.isEmpty() || name == QLatin1String("objectindex")
        || name == QLatin1String("subindex")) {
        qDebug() << function << "rejected column:" << table << column;
        return;
    }
    if (!parseNumber(index, 0xFFFF, &number)) {
        qDebug() << function << "rejected index:" << index;
        return;
    }

    QMap<QString, QString> metadata;
    QVariant stored;
    if (name == QLatin1String("metadata")) {
        const QByteArray blob = value.toByteArray();
        if (!blob.isEmpty())
            decodeMetaData(blob, metadata);
        // Metadata that is empty or decodes to no entries is dropped here, so it neither clears
        // stored metadata nor starts a new row.
        if (metadata.isEmpty())
            return;
    } else if (name == QLatin1String("name") || name == QLatin1String("description")
               || (!object && name == QLatin1String("denotation"))) {
        // These columns hold the id of a text, not the text itself. The id is written as decimal
        // text, so id 17 is stored as "17".
        stored = QString::number(getStringId(value.toString()));
    } else {
        const QString text = value.toString();
        // An empty text of a sub-object column leaves it as it is.
        if (!object && text.isEmpty())
            return;
        // An empty text does get this far for an object and is then stored as empty.
        stored = text;
    }

    TextFormSession* session = mTextFormSession;
    TextFormRow single;
    TextFormRow* row = &single;
    if (session) {
        TextFormRow& pending = session->row;
        // Table, index and sub-index identify the row. Setting name and datatype of 0x1018 in
        // Objects1 fills one pending row; the first value for 0x1019 writes it and starts the
        // next.
        if (!session->pending || pending.table != table || pending.index != number || pending.subIndex != subIndex) {
            flushTextFormRow();
            pending = TextFormRow();
            session->pending = true;
        }
        row = &pending;
    }
    row->table = table;
    row->line = line;
    row->index = quint16(number);
    row->subIndex = subIndex;
    // Metadata is kept apart from the columns and replaces the whole map given earlier for this
    // row.
    if (!metadata.isEmpty()) {
        row->metadata = metadata;
    } else {
        // A column set twice keeps its place and takes the later value, since a name may appear
        // just once in the insert.
        const int at = row->columns.indexOf(name);
        if (at >= 0) {
            row->values[at] = stored;
        } else {
            row->columns << name;
            row->values << stored;
        }
    }
    if (!session)
        writeTextFormRow(single);
}

// Stores a whole row in one call, with the same conversions as the single column setters but
// without waiting for more values. A bad table or index rejects the row; a bad column costs only
// that value.
void ObjectDataBase::setTextFormRowValues(const QString& table, const QString& index, const QString& subIndex,
                                          const QList<QPair<QString, QVariant>>& values)
{
    if (isBlocked())
        return;
    // A null sub-index means an object. An empty but non-null one is a malformed sub-object and
    // fails in parseNumber below.
    const bool object = subIndex.isNull();
    const char* function = object ? "void ObjectDataBase::setObjectIndexSqlValue(...)"
                                  : "void ObjectDataBase::setSubindexSqlValue(...)";
    quint8 line = 0;
    uint number = 0;
    uint sub = 0;
    if (!parseLineTable(table, object ? QLatin1String("Objects") : QLatin1String("SubObjects"), &line)) {
        qDebug() << function << "rejected table:" << table;
        return;
    }
    if (!parseNumber(index, 0xFFFF, &number) || (!object && !parseNumber(subIndex, 255, &sub))) {
        qDebug() << function << "rejected index:" << index << subIndex;
        return;
    }
    const QStringList columns = textFormTableColumns(table);
    if (columns.isEmpty())
        return;

    // Each value as the column setters store it, all in one row.
    flushTextFormRow();
    // A row left over from the column setters has been written by now, so writes keep the order of
    // the calls. This row stays local and does not become the pending one.
    TextFormRow row;
    row.table = table;
    row.line = line;
    row.index = quint16(number);
    row.subIndex = object ? -1 : int(sub);
    // The table's spelling of each key, looked up once per table and key;
    // keys come in the same order from row to row.
    QList<TextFormSession::Key>* spelling = nullptr;
    // The pointer stays usable during the loop because the loop appends keys to this list but adds
    // no table to the container around it.
    if (mTextFormSession)
        spelling = &mTextFormSession->columnSpelling[table];
    qsizetype next = 0;
    row.columns.reserve(values.size());
    row.values.reserve(values.size());
    using Kind = TextFormSession::Key::Kind;
    // Expects the table's spelling from columnNamed. An empty name, meaning no such column, falls
    // under Rejected together with the two key columns.
    const auto kindOf = [object](const QString& name) {
        if (name.isEmpty() || name == QLatin1String("objectindex") || name == QLatin1String("subindex"))
            return Kind::Rejected;
        if (name == QLatin1String("metadata"))
            return Kind::Metadata;
        if (name == QLatin1String("name") || name == QLatin1String("description")
            || (!object && name == QLatin1String("denotation")))
            return Kind::StringId;
        return Kind::Plain;
    };
    // The columns the row has by their place in the table (the first 64).
    quint64 taken = 0;
    for (const auto& value : values) {
        QString name;
        int place = -1;
        Kind kind = Kind::Rejected;
        if (spelling) {
            qsizetype found = -1;
            // The search starts behind the previous hit and wraps around. With four known keys and
            // next at 1, a row that leaves out one key tests place 1, then finds its key at 2. An
            // empty list skips the loop, so the modulo never divides by zero.
            for (qsizetype n = 0; n < spelling->size() && found < 0; ++n) {
                const qsizetype at = (next + n) % spelling->size();
                const QString& key = spelling->at(at).key;
                if (key.constData() == value.first.constData() || key == value.first)
                    found = at;
            }
            if (found < 0) {
                // A key without a column is remembered as well, with place -1 and kind Rejected,
                // so it is not searched in the table again.
                const QString column = columnNamed(columns, value.first);
                spelling->append(
                    {value.first, column, column.isEmpty() ? -1 : int(columns.indexOf(column)), kindOf(column)});
                found = spelling->size() - 1;
            }
            next = found + 1;
            const TextFormSession::Key& known = spelling->at(found);
            name = known.column;
            place = known.place;
            kind = known.kind;
        } else {
            name = columnNamed(columns, value.first);
            kind = kindOf(name);
        }
        // The value is skipped and the rest of the row still counts.
        if (kind == Kind::Rejected || !value.second.isValid()) {
            qDebug() << function << "rejected column:" << table << value.first;
            continue;
        }
        QVariant stored;
        if (kind == Kind::Metadata) {
            const QByteArray blob = value.second.toByteArray();
            QMap<QString, QString> metadata;
            if (!blob.isEmpty())
                decodeMetaData(blob, metadata);
            if (!metadata.isEmpty())
                row.metadata = metadata;
            continue;
        }
        if (kind == Kind::StringId) {
            stored = QString::number(getStringId(value.second.toString()));
        } else if (value.second.metaType().id() == QMetaType::QString) {
            // A text is stored as it comes, without a copy.
            // An empty text of a sub-object column leaves it as it is.
            if (!object && static_cast<const QString*>(value.second.constData())->isEmpty())
                continue;
            stored = value.second;
        } else {
            const QString text = value.second.toString();
            if (!object && text.isEmpty())
                continue;
            stored = text;
        }
        const bool known = place >= 0 && place < 64;
        // A clear bit proves that the column is not in the row yet and saves the search. With
        // places 0 and 2 taken, taken is 5; place 3 has the mask 8, so the column is appended.
        // Places from 64 on, and calls without a session, search by name. Skipped values leave the
        // loop before their bit is set.
        const int at = known && !(taken & (quint64(1) << place)) ? -1 : int(row.columns.indexOf(name));
        if (known)
            taken |= quint64(1) << place;
        // For a repeated key the later value wins.
        if (at >= 0) {
            row.values[at] = std::move(stored);
        } else {
            row.columns << name;
            row.values << std::move(stored);
        }
    }
    // Also reached when no value was kept: a new row then consists of its keys and placeholders.
    writeTextFormRow(row);
}

void ObjectDataBase::forgetTextFormSubs(quint8 line, const QList<quint32>& keys)
{
    // A key holds the object index above the lowest 8 bits and the sub-index in them: 0x101801 is
    // index 0x1018, sub-index 1.
    for (const quint32 key : keys)
        updateCachedSubIndex(line, quint16(key >> 8), quint8(key & 0xFF), nullptr);
}

// ---- open and save ----------------------------------------------------------------

bool ObjectDataBase::readTextForm(const QString& path, bool* hashMatches)
{
    *hashMatches = false;
    QFile file;
    QString error;
    if (!RegularFile::open(file, path, &error)) {
        mLastError = tr("The text project %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), error);
        return false;
    }
    // readAll returns what it got even after a read error, so the error state has to be checked
    // before the content is used.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        mLastError = tr("The text project %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    file.close();
    SafeFileWriter::removeStaleTemporaries(path);

    // One transaction for the whole file; the working copy runs without a
    // journal, so a failed file is not rolled back but replaced by a new,
    // empty project.
    QSqlQuery transaction(mDb);
    // If BEGIN fails the import still runs, but without the common transaction, and COMMIT is left
    // out below.
    const bool inTransaction = transaction.exec(QStringLiteral("BEGIN"));
    TextFormSession session;
    beginTextFormSession(session);
    bool ok = false;
    {
        // The converter lives in its own scope and is gone before the session ends, so its results
        // are copied out first.
        DatabaseTextConverter converter;
        converter.setDataBase(this);
        converter.setSqlDatabase(mDb);
        converter.setInput(content, QDir::toNativeSeparators(path));
        ok = converter.convertTextToSql();
        *hashMatches = converter.fileHashMatches();
        error = converter.errorString();
    }
    // Ends the session after success and failure alike, because the session object is local to
    // this call. It comes before COMMIT so that the last pending row still belongs to the
    // transaction.
    endTextFormSession();
    // The key indexes that the J1939 and raw CAN writers give a line.
    if (ok) {
        for (quint8 line : getNodes())
            ensureJ1939Indexes(line);
    }
    if (inTransaction && !transaction.exec(QStringLiteral("COMMIT")))
        qDebug() << Q_FUNC_INFO << "COMMIT" << transaction.lastError().text();
    transaction.finish();

    // The transaction is closed by now, also for a failed import, so the new project is not
    // created inside it. mLastError is set after createNewDataBase so that the reason for the
    // failure is what remains.
    if (!ok) {
        createNewDataBase();
        mLastError = error.isEmpty() ? tr("The file %1 is not a text project.").arg(QDir::toNativeSeparators(path))
                                     : error;
        return false;
    }
    return true;
}

bool ObjectDataBase::writeTextForm(const QString& path)
{
    // Logs the reason, keeps it in mLastError and returns false, so that each error exit is a
    // single return.
    auto fail = [&](const QString& reason) {
        qDebug() << Q_FUNC_INFO << "text project not written:" << path << reason;
        mLastError = reason;
        return false;
    };
    if (path.isEmpty())
        return fail(tr("Cannot write the text project: no file name given."));

    DatabaseTextConverter converter;
    // Its tables are read side by side on connections of this database.
    converter.setDataBase(this);
    converter.setSqlDatabase(connection());
    // The whole text is produced before the output is opened, so a project that cannot be read
    // leaves the file at path untouched.
    if (!converter.convertSqlToText())
        return fail(tr("Cannot write the text project %1: the project cannot be read.")
                        .arg(QDir::toNativeSeparators(path)));

    // The previous file is replaced only by a complete, synced new one and
    // stays as "<path>.bak".
    SafeFileWriter out(path);
    // The steps run in this order and stop at the first failure, whose text the writer then
    // supplies.
    if (!out.open() || !out.write(converter.text()) || !out.commit(true))
        return fail(out.errorString());
    return true;
}
