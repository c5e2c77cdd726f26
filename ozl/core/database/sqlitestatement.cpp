/*
 * Runs prepared SQLite statements directly on the connection that a QSqlDatabase holds open, so
 * they share its transactions. Values are bound by zero-based index, step() or exec() runs the
 * statement, the column calls read the current row, and reset() readies it for the next run.
 * Bindings outlive a reset, so the class remembers what each parameter holds and skips binding an
 * equal integer or ASCII text again. Without OZL_SQLITE_DIRECT, available() is false and the
 * binding and reading calls do nothing or give empty values.
 */
#include "sqlitestatement.h"

#include <QSqlDriver>
#include <QStringEncoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef OZL_SQLITE_DIRECT
#include <sqlite3.h>
#endif

namespace {

#ifdef OZL_SQLITE_DIRECT
sqlite3* handleOf(const QSqlDatabase& database)
{
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // Another driver's handle has another type name and is refused before the cast. The variant
    // holds the pointer itself, hence the extra level of indirection below.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
#endif

#ifdef OZL_SQLITE_DIRECT
// Copies `size` UTF-16 units to `out` as bytes while all are ASCII; false
// at the first that is not (what was copied so far is of no use then).
// With `Compare`, *changed tells whether any byte copied differs from the
// one `out` held before.
template <bool Compare>
bool asciiNarrowed(const char16_t* in, qsizetype size, char* out, bool* changed = nullptr)
{
    // With SSE2, 16 units go in one step and the rest singly: 20 units make one block and four
    // single steps. Callers must give `out` room for `size` bytes, and with Compare it must hold
    // as many initialized ones.
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    __m128i differ = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        // The mask keeps the bits that only units from 0x80 up have set, so one compare with zero
        // tests both halves. Past this test the saturating pack below cannot alter a value.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) != 0xFFFF)
            return false;
        const __m128i bytes = _mm_packus_epi16(a, b);
        // The old bytes have to be loaded before the store below overwrites them. Differences pile
        // up in `differ` and are looked at once, after the loop.
        if (Compare)
            differ = _mm_or_si128(differ, _mm_xor_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    bool different = Compare && _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) != 0xFFFF;
#else
    bool different = false;
#endif
    for (; i < size; ++i) {
        if (in[i] >= 0x80)
            return false;
        if (Compare)
            different = different || out[i] != char(in[i]);
        out[i] = char(in[i]);
    }
    if (Compare)
        *changed = different;
    return true;
}
#endif

} // namespace

sqlite3* SqliteStatement::connectionHandle(const QSqlDatabase& database)
{
#ifdef OZL_SQLITE_DIRECT
    return handleOf(database);
#else
    Q_UNUSED(database)
    return nullptr;
#endif
}

bool SqliteStatement::available(const QSqlDatabase& database)
{
#ifdef OZL_SQLITE_DIRECT
    return handleOf(database) != nullptr;
#else
    Q_UNUSED(database)
    return false;
#endif
}

bool SqliteStatement::inAutocommit(const QSqlDatabase& database)
{
#ifdef OZL_SQLITE_DIRECT
    sqlite3* handle = handleOf(database);
    // False also comes back without a usable handle, so it alone does not prove that a transaction
    // is open.
    return handle && sqlite3_get_autocommit(handle) != 0;
#else
    Q_UNUSED(database)
    return false;
#endif
}

SqliteStatement::SqliteStatement(const QSqlDatabase& database, const QString& statement)
{
#ifdef OZL_SQLITE_DIRECT
    // The handle is borrowed, so the connection has to stay open for as long as this object uses
    // it.
    mHandle = handleOf(database);
    if (!mHandle)
        return;
    const QByteArray text = statement.toUtf8();
    // Only the first statement of the text is compiled, as no tail pointer is passed. An error is
    // kept in mFailed, and the bind calls then do nothing.
    if (sqlite3_prepare_v2(mHandle, text.constData(), int(text.size()), &mStatement, nullptr) != SQLITE_OK) {
        mStatement = nullptr;
        mFailed = true;
        return;
    }
    // The three containers run in parallel, one entry per parameter. mHeldIntegers holds the bound
    // number for Held::Integer, but the text length for Held::AsciiText.
    mBound.resize(sqlite3_bind_parameter_count(mStatement));
    mHeld.assign(size_t(mBound.size()), Held::Other);
    mHeldIntegers.assign(size_t(mBound.size()), 0);
#else
    Q_UNUSED(database)
    Q_UNUSED(statement)
#endif
}

SqliteStatement::~SqliteStatement()
{
#ifdef OZL_SQLITE_DIRECT
    // Finalized here, before the members go, so the buffers that SQLite was given without a copy
    // outlive the statement.
    if (mStatement)
        sqlite3_finalize(mStatement);
#endif
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : mHandle(other.mHandle)
    , mStatement(other.mStatement)
    , mFailed(other.mFailed)
    , mBound(std::move(other.mBound))
    , mHeld(std::move(other.mHeld))
    , mHeldIntegers(std::move(other.mHeldIntegers))
{
    // Leaves one owner, so the statement is finalized once. The text buffers move along with it,
    // and the pointers SQLite holds into them stay good.
    other.mStatement = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    // Swapping hands the old statement to `other`, whose destructor finalizes it together with its
    // own buffers.
    if (this != &other) {
        std::swap(mHandle, other.mHandle);
        std::swap(mStatement, other.mStatement);
        std::swap(mFailed, other.mFailed);
        std::swap(mBound, other.mBound);
        std::swap(mHeld, other.mHeld);
        std::swap(mHeldIntegers, other.mHeldIntegers);
    }
    return *this;
}

void SqliteStatement::bindText(int index, QStringView text)
{
#ifdef OZL_SQLITE_DIRECT
    if (!mStatement)
        return;
    // A null text is NULL, as QSqlQuery binds it. The project is stored in
    // UTF-8: the text is bound in it, so SQLite converts nothing.
    if (text.isNull()) {
        // The note must be dropped with the binding, or binding the former text again would be
        // skipped and the parameter would stay NULL.
        held(index, Held::Other);
        sqlite3_bind_null(mStatement, index + 1);
        return;
    }
    // Each parameter has a buffer of its own that holds the text until it
    // is bound anew, so SQLite need not copy it.
    if (index < 0 || index >= int(mBound.size()))
        return;
    // An empty text that is not null is stored as '' and not as NULL. The literal lives as long as
    // the program, so no buffer is needed.
    if (text.isEmpty()) {
        if (mHeld[size_t(index)] != Held::EmptyText) {
            sqlite3_bind_text(mStatement, index + 1, "", 0, SQLITE_STATIC);
            mHeld[size_t(index)] = Held::EmptyText;
        }
        return;
    }
    QByteArray& buffer = mBound[index];
    // Most texts are ASCII: copied as they are, without an encoder.
    const qsizetype size = text.size();
    const char16_t* in = text.utf16();
    // An ASCII text of the length held: the buffer SQLite reads is
    // overwritten in place, and bound anew only when a byte changed.
    if (mHeld[size_t(index)] == Held::AsciiText && mHeldIntegers[size_t(index)] == size) {
        bool changed = true;
        // With "abc" held, "abc" returns without a call to SQLite and "abd" binds again. A unit
        // that is not ASCII can leave the buffer half overwritten while it is still bound; the
        // code below then fills and binds it anew. Since the buffer is written in place, a
        // statement that has been stepped must be reset before binding.
        if (asciiNarrowed<true>(in, size, buffer.data(), &changed)) {
            if (changed)
                sqlite3_bind_text(mStatement, index + 1, buffer.constData(), int(size), SQLITE_STATIC);
            return;
        }
    }
    // Cleared before the buffer changes, and set again only for ASCII. The buffer never shrinks,
    // so the text's length has to be kept apart from the buffer's size. Growing may move it, which
    // is why both ways below bind again.
    mHeld[size_t(index)] = Held::Other;
    if (buffer.size() < size)
        buffer.resize(size);
    char* out = buffer.data();
    if (asciiNarrowed<false>(in, size, out)) {
        sqlite3_bind_text(mStatement, index + 1, buffer.constData(), int(size), SQLITE_STATIC);
        mHeld[size_t(index)] = Held::AsciiText;
        mHeldIntegers[size_t(index)] = size;
        return;
    }
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace() is an upper bound; the real length comes from the end pointer. One UTF-16
    // unit such as U+00E9 becomes two bytes.
    const qsizetype space = encoder.requiredSpace(text.size());
    if (buffer.size() < space)
        buffer.resize(space);
    const char* end = encoder.appendToBuffer(buffer.data(), text);
    sqlite3_bind_text(mStatement, index + 1, buffer.constData(), int(end - buffer.constData()), SQLITE_STATIC);
#else
    Q_UNUSED(index)
    Q_UNUSED(text)
#endif
}

void SqliteStatement::bindInt(int index, qint64 value)
{
#ifdef OZL_SQLITE_DIRECT
    if (!mStatement)
        return;
    if (index >= 0 && size_t(index) < mHeld.size()) {
        // The kind is compared too, since the same slot may hold a text length: after a text of
        // five letters, the integer 5 still has to be bound.
        if (mHeld[size_t(index)] == Held::Integer && mHeldIntegers[size_t(index)] == value)
            return;
        mHeld[size_t(index)] = Held::Integer;
        mHeldIntegers[size_t(index)] = value;
    }
    // An index out of range is not noted and goes on to SQLite, which rejects it.
    sqlite3_bind_int64(mStatement, index + 1, value);
#else
    Q_UNUSED(index)
    Q_UNUSED(value)
#endif
}

void SqliteStatement::held(int index, Held kind)
{
    if (index >= 0 && size_t(index) < mHeld.size())
        mHeld[size_t(index)] = kind;
}

void SqliteStatement::bindUtf8(int index, QByteArrayView text)
{
#ifdef OZL_SQLITE_DIRECT
    // The bytes are not copied: the caller has to keep them alive and unchanged until the
    // parameter is bound anew or the statement is gone. An empty or null view is bound as '',
    // unlike a null text in bindText().
    held(index, Held::Other);
    if (mStatement)
        sqlite3_bind_text(mStatement, index + 1, text.isEmpty() ? "" : text.data(), int(text.size()), SQLITE_STATIC);
#else
    Q_UNUSED(index)
    Q_UNUSED(text)
#endif
}

void SqliteStatement::bindBlob(int index, QByteArrayView bytes)
{
#ifdef OZL_SQLITE_DIRECT
    // SQLite makes its own copy, so the caller may free the bytes right away. The non-null pointer
    // for an empty view gives a blob of length zero, where a null pointer would give NULL.
    held(index, Held::Other);
    if (mStatement)
        sqlite3_bind_blob(mStatement, index + 1, bytes.isEmpty() ? "" : bytes.data(), int(bytes.size()),
                          SQLITE_TRANSIENT);
#else
    Q_UNUSED(index)
    Q_UNUSED(bytes)
#endif
}

void SqliteStatement::bindNull(int index)
{
#ifdef OZL_SQLITE_DIRECT
    held(index, Held::Other);
    if (mStatement)
        sqlite3_bind_null(mStatement, index + 1);
#else
    Q_UNUSED(index)
#endif
}

void SqliteStatement::bind(int index, const QVariant& value)
{
#ifdef OZL_SQLITE_DIRECT
    if (!mStatement)
        return;
    // Forgetting the held value first means that a number given as a variant is bound each time,
    // even when it is equal to the last one.
    held(index, Held::Other);
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(mStatement, index + 1);
        return;
    }
    const void* data = value.constData();
    switch (value.metaType().id()) {
    case QMetaType::Int:
        bindInt(index, *static_cast<const int*>(data));
        break;
    case QMetaType::UInt:
        bindInt(index, *static_cast<const uint*>(data));
        break;
    case QMetaType::UShort:
        bindInt(index, *static_cast<const ushort*>(data));
        break;
    case QMetaType::UChar:
        bindInt(index, *static_cast<const uchar*>(data));
        break;
    case QMetaType::Bool:
        bindInt(index, *static_cast<const bool*>(data) ? 1 : 0);
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(mStatement, index + 1, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // In Qt 6 a variant holding a null QByteArray is not null itself, so the array is asked
        // again here.
        if (bytes.isNull())
            sqlite3_bind_null(mStatement, index + 1);
        else
            sqlite3_bind_blob(mStatement, index + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString:
        bindText(index, *static_cast<const QString*>(value.constData()));
        break;
    default:
        // Other types are stored as their text form. The temporary string may go at once, as
        // bindText() copies it into the parameter's buffer.
        bindText(index, value.toString());
    }
#else
    Q_UNUSED(index)
    Q_UNUSED(value)
#endif
}

bool SqliteStatement::step()
{
#ifdef OZL_SQLITE_DIRECT
    if (!mStatement)
        return false;
    const int result = sqlite3_step(mStatement);
    if (result == SQLITE_ROW)
        return true;
    // False means either the end or an error, and mFailed tells the two apart. A row leaves
    // mFailed as it was.
    mFailed = result != SQLITE_DONE;
#endif
    return false;
}

bool SqliteStatement::exec()
{
    // Starts from a clean state, so an error of an earlier run does not count against this one;
    // without a statement the run fails at once. Rows that come up are stepped over and dropped.
    mFailed = !mStatement;
    while (step()) {
    }
    const bool ok = !mFailed;
    reset();
    return ok;
}

void SqliteStatement::reset()
{
#ifdef OZL_SQLITE_DIRECT
    // The bindings survive this, which is what lets the bind calls skip values already held. It
    // also ends the read of a statement stopped in the middle of its rows.
    if (mStatement)
        sqlite3_reset(mStatement);
#endif
}

QString SqliteStatement::errorString() const
{
#ifdef OZL_SQLITE_DIRECT
    // The message belongs to the connection's latest call, not to this statement, so it should be
    // read before anything else runs there.
    if (mHandle)
        return QString::fromUtf8(sqlite3_errmsg(mHandle));
#endif
    return QStringLiteral("no direct SQLite connection");
}

qint64 SqliteStatement::lastInsertRowId() const
{
#ifdef OZL_SQLITE_DIRECT
    // Also kept per connection: an insert made by another statement on it changes the answer.
    return mHandle ? qint64(sqlite3_last_insert_rowid(mHandle)) : -1;
#else
    return -1;
#endif
}

int SqliteStatement::changes() const
{
#ifdef OZL_SQLITE_DIRECT
    // Counts the rows of the connection's last finished INSERT, UPDATE or DELETE; a SELECT leaves
    // the number standing.
    return mHandle ? sqlite3_changes(mHandle) : 0;
#else
    return 0;
#endif
}

int SqliteStatement::columnCount() const
{
#ifdef OZL_SQLITE_DIRECT
    return mStatement ? sqlite3_column_count(mStatement) : 0;
#else
    return 0;
#endif
}

QString SqliteStatement::columnName(int column) const
{
#ifdef OZL_SQLITE_DIRECT
    if (mStatement)
        return QString::fromUtf8(sqlite3_column_name(mStatement, column));
#else
    Q_UNUSED(column)
#endif
    return QString();
}

SqliteStatement::Type SqliteStatement::columnType(int column) const
{
#ifdef OZL_SQLITE_DIRECT
    // The cast relies on Type having the values of SQLite's own type codes. Ask before reading the
    // value in another type, since a conversion may change the answer.
    return Type(sqlite3_column_type(mStatement, column));
#else
    Q_UNUSED(column)
    return Null;
#endif
}

qint64 SqliteStatement::columnInt(int column) const
{
#ifdef OZL_SQLITE_DIRECT
    return sqlite3_column_int64(mStatement, column);
#else
    Q_UNUSED(column)
    return 0;
#endif
}

double SqliteStatement::columnDouble(int column) const
{
#ifdef OZL_SQLITE_DIRECT
    return sqlite3_column_double(mStatement, column);
#else
    Q_UNUSED(column)
    return 0;
#endif
}

QByteArrayView SqliteStatement::columnText(int column) const
{
#ifdef OZL_SQLITE_DIRECT
    // The text is fetched before its size, because fetching may convert the value to UTF-8 and so
    // change the byte count. The view points into SQLite's memory and ends with the next step() or
    // reset().
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
    return QByteArrayView(text, sqlite3_column_bytes(mStatement, column));
#else
    Q_UNUSED(column)
    return {};
#endif
}

QByteArrayView SqliteStatement::columnBlob(int column) const
{
#ifdef OZL_SQLITE_DIRECT
    const auto* data = static_cast<const char*>(sqlite3_column_blob(mStatement, column));
    return QByteArrayView(data, sqlite3_column_bytes(mStatement, column));
#else
    Q_UNUSED(column)
    return {};
#endif
}

SqliteStatement::Cell SqliteStatement::cell(int column) const
{
    Cell cell;
#ifdef OZL_SQLITE_DIRECT
    // Looks the column up once and reads type and content from the same value. Numbers are copied,
    // but text and blob bytes are views that last only while the statement stays on this row.
    sqlite3_value* value = sqlite3_column_value(mStatement, column);
    cell.type = Type(sqlite3_value_type(value));
    switch (cell.type) {
    case Integer:
        cell.integer = sqlite3_value_int64(value);
        break;
    case Float:
        cell.real = sqlite3_value_double(value);
        break;
    case Text:
        cell.bytes = QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        break;
    case Blob:
        cell.bytes = QByteArrayView(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        break;
    case Null:
        break;
    }
#else
    Q_UNUSED(column)
#endif
    return cell;
}

QVariant SqliteStatement::value(int column) const
{
    switch (columnType(column)) {
    case Integer:
        return QVariant(columnInt(column));
    case Float:
        return QVariant(columnDouble(column));
    case Blob:
        // Copied, so the variant outlives the row.
        return QVariant(columnBlob(column).toByteArray());
    case Null:
        // A typed null: valid as a variant yet null, so bind() writes it back as NULL.
        return QVariant(QMetaType::fromType<QString>());
    case Text:
        break;
    }
    return QVariant(QString::fromUtf8(columnText(column)));
}

void SqliteStatement::leaveMemoryUncounted()
{
    // Switches off SQLite's memory statistics for the whole process, sparing the bookkeeping at
    // each allocation. SQLite accepts this only before it is initialized, so it has to come before
    // the first connection is opened; later the call changes nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
