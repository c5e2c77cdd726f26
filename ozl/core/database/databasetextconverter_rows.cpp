// The rows of the text form's sections as the reader takes them: made from
// the file alone (a large section's on a thread of its own, ahead of its
// import), with the texts of their Strings id columns.

#include "databasetextconverter.h"

#include "objectdatabase.h"
#include "sqlitestatement.h"
#include "textformlayout.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

const QList<DatabaseTextConverter::Row>& DatabaseTextConverter::rowsOf(const IniReader::Section& section,
                                                                      int depth) const
{
    const QString cacheKey = section.name + QLatin1Char('#') + QString::number(depth);
    const auto cached = mRows.constFind(cacheKey);
    if (cached != mRows.constEnd())
        return *cached;
    return *mRows.insert(cacheKey, buildRows(section, depth));
}

QList<DatabaseTextConverter::Row> DatabaseTextConverter::buildRows(const IniReader::Section& section, int depth) const
{
    QList<Row> rows;
    // The path of each row as read ("/" between the levels, UTF-8). While
    // new paths come in ascending order (as the writer writes them), a path
    // is new without looking; the first one out of order makes the index of
    // the rows by path, which is used from then on.
    QList<QByteArray> canonicalPaths;
    QHash<QByteArray, int> index;
    bool indexed = false;
    // Column names repeat in the same order from row to row: each distinct
    // spelling is decoded once and found again from where the last one was.
    QList<QPair<QByteArray, QString>> columnNames;
    qsizetype nextName = 0;
    auto columnName = [&](QByteArrayView name) -> qsizetype {
        for (qsizetype n = 0; n < columnNames.size(); ++n) {
            const qsizetype at = (nextName + n) % columnNames.size();
            if (columnNames.at(at).first == name) {
                nextName = at + 1;
                return at;
            }
        }
        columnNames.append({name.toByteArray(), QString::fromLatin1(name)});
        nextName = columnNames.size();
        return columnNames.size() - 1;
    };
    // Of each row, the plain column names it has among the first 63 by
    // their number above, and in the top bit whether it has a decoded one;
    // other names are compared by text.
    QList<quint64> namesOfRow;
    constexpr quint64 decodedName = quint64(1) << 63;
    QByteArray previous;
    bool previousPlain = false;
    int previousRow = -1;
    for (const IniReader::Entry& entry : section.entries) {
        const QByteArrayView raw = mReader.rawKey(entry);
        // Plain: nothing to decode, "\\" between the levels.
        bool plain = true;
        int levels = 0;
        qsizetype cut = -1;
        for (qsizetype i = 0; i < raw.size() && plain; ++i) {
            const char ch = raw.at(i);
            if (ch == '\\') {
                ++levels;
                cut = i;
            } else if (ch == '%' || ch == '/' || uchar(ch) >= 0x80) {
                plain = false;
            }
        }
        QString column;
        qsizetype name = -1;
        QByteArrayView path;
        QString key;
        QByteArray decodedPath;
        if (plain) {
            if (levels != depth)
                continue;
            path = raw.first(cut);
            name = columnName(raw.sliced(cut + 1));
            column = columnNames.at(name).second;
        } else {
            key = mReader.key(entry);
            const qsizetype keyCut = key.lastIndexOf(QLatin1Char('/'));
            if (keyCut < 0 || key.count(QLatin1Char('/')) != depth)
                continue;
            decodedPath = key.left(keyCut).toUtf8();
            path = decodedPath;
            column = key.mid(keyCut + 1);
        }

        int at = -1;
        if (previousRow >= 0 && plain == previousPlain && path == previous) {
            at = previousRow;
        } else {
            QByteArray canonical = plain ? path.toByteArray().replace('\\', '/') : decodedPath;
            if (!indexed && !canonicalPaths.isEmpty() && !(canonicalPaths.constLast() < canonical)) {
                index.reserve(canonicalPaths.size() * 2);
                for (int r = 0; r < canonicalPaths.size(); ++r)
                    index.insert(canonicalPaths.at(r), r);
                indexed = true;
            }
            const auto found = indexed ? index.constFind(canonical) : index.constEnd();
            if (found != index.constEnd()) {
                at = *found;
            } else {
                Row row;
                row.path = QString::fromUtf8(canonical).split(QLatin1Char('/'));
                row.first = &entry;
                if (!rows.isEmpty())
                    row.columns.reserve(rows.constLast().columns.size());
                rows.append(row);
                namesOfRow.append(0);
                at = int(rows.size() - 1);
                if (indexed)
                    index.insert(canonical, at);
                else
                    canonicalPaths.append(canonical);
            }
            previous = path.toByteArray();
            previousPlain = plain;
            previousRow = at;
        }
        Row& row = rows[at];
        quint64& names = namesOfRow[at];
        // A key given twice: the later value counts, as in QSettings.
        if (name >= 0 && name < 63 && !(names & (decodedName | (quint64(1) << name)))) {
            names |= quint64(1) << name;
            row.columns.append({column, &entry});
            continue;
        }
        if (name < 0)
            names |= decodedName;
        auto same = std::find_if(row.columns.begin(), row.columns.end(),
                                 [&column](const auto& c) { return c.first == column; });
        if (same != row.columns.end())
            same->second = &entry;
        else
            row.columns.append({column, &entry});
    }
    return rows;
}

bool DatabaseTextConverter::buildPlainRows(const IniReader::Section& section, int depth, PlainRows& out) const
{
    out = PlainRows();
    out.rows.reserve(std::size_t(section.entries.size() / 8 + 1));
    out.cells.reserve(std::size_t(section.entries.size()));
    // As in buildRows: each distinct spelling of a column once (as its
    // first bytes in the text), found again from where the last one was;
    // the names of a row among the first 64 by a bit, the others by a
    // search of the row.
    std::vector<QByteArrayView> names;
    std::size_t nextName = 0;
    quint64 namesOfRow = 0;
    // The number of a name seen before (names.size() for a new one).
    const auto knownName = [&names, &nextName](const char* name, qsizetype size) {
        for (std::size_t n = 0; n < names.size(); ++n) {
            const std::size_t at = (nextName + n) % names.size();
            if (names[at].size() == size && std::memcmp(names[at].data(), name, std::size_t(size)) == 0)
                return at;
        }
        return names.size();
    };
    // Counts the levels of a key part; false for one with something to decode.
    const auto plainLevels = [](const char* raw, qsizetype size, int* levels, qsizetype* cut) {
        for (qsizetype i = 0; i < size; ++i) {
            const char ch = raw[i];
            if (ch == '\\') {
                ++*levels;
                *cut = i;
            } else if (ch == '%' || ch == '/' || uchar(ch) >= 0x80) {
                return false;
            }
        }
        return true;
    };
    const char* data = mReader.data().data();
    for (qsizetype e = 0; e < section.entries.size(); ++e) {
        const IniReader::Entry& entry = section.entries.at(e);
        const char* raw = data + entry.keyStart;
        const qsizetype size = entry.keyLength;
        // Mostly the row before goes on: its path, then a known name.
        const QByteArrayView last = out.rows.empty() ? QByteArrayView() : out.rows.back().path;
        const bool sameRow = !out.rows.empty() && size > last.size() && raw[last.size()] == '\\'
            && std::memcmp(raw, last.data(), std::size_t(last.size())) == 0;
        const char* name = sameRow ? raw + last.size() + 1 : nullptr;
        qsizetype nameSize = sameRow ? size - last.size() - 1 : 0;
        std::size_t id = sameRow ? knownName(name, nameSize) : names.size();
        if (id == names.size()) {
            int levels = 0;
            qsizetype cut = -1;
            if (!plainLevels(raw, size, &levels, &cut))
                return false;
            if (levels != depth)
                continue;
            const QByteArrayView path(raw, cut);
            name = raw + cut + 1;
            nameSize = size - cut - 1;
            if (!sameRow) {
                // Each new path after the one before, '\\' taken as '/'.
                if (!out.rows.empty()) {
                    const qsizetype common = std::min(last.size(), path.size());
                    qsizetype i = 0;
                    while (i < common && last.at(i) == path.at(i))
                        ++i;
                    const auto canonical = [](char ch) { return uchar(ch == '\\' ? '/' : ch); };
                    if (i < common ? canonical(last.at(i)) > canonical(path.at(i)) : last.size() >= path.size())
                        return false;
                }
                PlainRows::Row row;
                row.path = path;
                row.first = int(e);
                row.begin = row.end = int(out.cells.size());
                out.rows.push_back(row);
                namesOfRow = 0;
            }
            id = knownName(name, nameSize);
            if (id == names.size())
                names.push_back(QByteArrayView(name, nameSize));
        }
        nextName = id + 1;
        PlainRows::Row& row = out.rows.back();
        // A key given twice: the later value counts, in the place of the first.
        bool again = false;
        if (id < 64) {
            again = namesOfRow & (quint64(1) << id);
            namesOfRow |= quint64(1) << id;
        } else {
            again = std::any_of(out.cells.cbegin() + row.begin, out.cells.cend(),
                                [id](const PlainRows::Cell& cell) { return cell.name == int(id); });
        }
        if (again) {
            for (auto cell = out.cells.begin() + row.begin; cell != out.cells.end(); ++cell) {
                if (cell->name == int(id))
                    cell->entry = int(e);
            }
            continue;
        }
        out.cells.push_back({int(id), int(e)});
        row.end = int(out.cells.size());
    }
    out.names.reserve(qsizetype(names.size()));
    for (const QByteArrayView name : names)
        out.names.append(name.toByteArray());
    return true;
}

bool DatabaseTextConverter::takesPlainRows(const QString& section)
{
    QString base;
    uint line = 0;
    if (!TextFormLayout::splitLineTable(section, &base, &line))
        return false;
    return base == QLatin1String("Objects") || base == QLatin1String("SubObjects")
        || !TextFormLayout::numberedKeyColumns(base).isEmpty();
}

const DatabaseTextConverter::PlainRows* DatabaseTextConverter::plainRowsOf(const IniReader::Section& section) const
{
    const auto found = mPlainRows.constFind(section.name);
    return found == mPlainRows.constEnd() ? nullptr : found->get();
}

DatabaseTextConverter::RowTexts DatabaseTextConverter::plainRowTexts(const IniReader::Section& section,
                                                                     const PlainRows& rows) const
{
    RowTexts texts;
    std::vector<char> isString(std::size_t(rows.names.size()));
    bool any = false;
    for (qsizetype n = 0; n < rows.names.size(); ++n) {
        isString[std::size_t(n)] = TextFormLayout::isStringIdColumn(section.name, QString::fromLatin1(rows.names.at(n)));
        any = any || isString[std::size_t(n)];
    }
    if (!any)
        return texts;
    // As stringTexts(): a text equal to one before (an empty and a null one
    // too) is left out.
    std::unordered_map<std::string_view, bool> seen;
    QSet<QString> seenOther;
    for (const PlainRows::Cell& cell : rows.cells) {
        if (!isString[std::size_t(cell.name)])
            continue;
        const IniReader::Entry& entry = section.entries.at(cell.entry);
        QByteArrayView ascii;
        if (mReader.asciiText(entry, &ascii)) {
            if (!seen.emplace(std::string_view(ascii.data(), size_t(ascii.size())), true).second)
                continue;
            QString text = QString::fromLatin1(ascii);
            if (seenOther.contains(text))
                continue;
            texts.ascii.push_back({ascii, texts.texts.size()});
            texts.texts.append(std::move(text));
            continue;
        }
        QString text = mReader.valueText(entry);
        if (seenOther.contains(text))
            continue;
        bool known = false;
        if (!text.isNull() && std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x80; })) {
            const QByteArray bytes = text.toLatin1();
            known = seen.count(std::string_view(bytes.constData(), size_t(bytes.size()))) > 0;
        } else if (text.isEmpty()) {
            known = seen.count(std::string_view()) > 0;
        }
        if (known)
            continue;
        texts.hasNull = texts.hasNull || text.isNull();
        seenOther.insert(text);
        texts.texts.append(std::move(text));
    }
    return texts;
}

int DatabaseTextConverter::textId(QByteArrayView ascii) const
{
    const auto found = mTextIds.find(std::string_view(ascii.data(), size_t(ascii.size())));
    if (found != mTextIds.end())
        return found->second;
    return mDatabase->getStringId(QString::fromLatin1(ascii));
}

int DatabaseTextConverter::rowDepth(const QString& section)
{
    QString base;
    uint line = 0;
    if (!TextFormLayout::splitLineTable(section, &base, &line))
        return 1;
    return base == QLatin1String("SubObjects") || base == QLatin1String("SPNs") || base == QLatin1String("DataElements")
            || base == QLatin1String("UDSSettings")
        ? 2
        : 1;
}

QStringList DatabaseTextConverter::stringTexts(const QString& table, const QList<Row>& rows) const
{
    // The columns come in the same order from row to row, their names
    // mostly as one shared text: the search starts after the last found.
    QList<QPair<QString, bool>> stringColumns;
    qsizetype nextColumn = 0;
    const auto isString = [&](const QString& name) {
        for (qsizetype n = 0; n < stringColumns.size(); ++n) {
            const qsizetype at = (nextColumn + n) % stringColumns.size();
            const QPair<QString, bool>& known = stringColumns.at(at);
            if (known.first.isSharedWith(name) || known.first == name) {
                nextColumn = at + 1;
                return known.second;
            }
        }
        stringColumns.append({name, TextFormLayout::isStringIdColumn(table, name)});
        nextColumn = stringColumns.size();
        return stringColumns.constLast().second;
    };
    QStringList texts;
    QSet<QString> seen;
    for (const Row& row : rows) {
        for (const auto& column : row.columns) {
            if (!isString(column.first))
                continue;
            QString text = mReader.valueText(*column.second);
            if (!seen.contains(text)) {
                seen.insert(text);
                texts.append(std::move(text));
            }
        }
    }
    return texts;
}

void DatabaseTextConverter::makeRows(SectionRows& part) const
{
    const QString& name = part.section->name;
    if (part.plainWanted) {
        auto plain = std::make_shared<PlainRows>();
        if (buildPlainRows(*part.section, rowDepth(name), *plain)) {
            part.plainTexts = plainRowTexts(*part.section, *plain);
            part.plain = std::move(plain);
            return;
        }
    }
    part.rows = buildRows(*part.section, rowDepth(name));
    part.texts = stringTexts(name, part.rows);
}

void DatabaseTextConverter::startRows()
{
    constexpr qsizetype kThreadedEntries = 20000;
    int helpers = std::max(0, QThread::idealThreadCount() - 1);
    // Plain rows are written through direct statements only.
    const bool direct = SqliteStatement::available(mConnection);
    for (const IniReader::Section& section : mReader.sections()) {
        // The tables of the project and of its lines, which the lines
        // create (their rows are taken once the table is there).
        QString base;
        uint line = 0;
        if (section.name == QLatin1String("Nodes")
            || (!mTables.contains(section.name) && !TextFormLayout::splitLineTable(section.name, &base, &line)))
            continue;
        auto part = std::make_unique<SectionRows>();
        part->section = &section;
        part->plainWanted = direct && takesPlainRows(section.name);
        part->cacheKey = section.name + QLatin1Char('#') + QString::number(rowDepth(section.name));
        if (section.entries.size() >= kThreadedEntries && helpers > 0) {
            --helpers;
            SectionRows* ahead = part.get();
            part->ahead = std::async(std::launch::async, [this, ahead]() { makeRows(*ahead); });
        }
        mSectionRowsByName.insert(section.name, part.get());
        mSectionRows.push_back(std::move(part));
    }
}

void DatabaseTextConverter::finishRows()
{
    for (const auto& part : mSectionRows) {
        if (part->ahead.valid())
            part->ahead.wait();
    }
    mSectionRowsByName.clear();
    mSectionRows.clear();
}

void DatabaseTextConverter::takeRows(const IniReader::Section& section)
{
    SectionRows* part = mSectionRowsByName.value(section.name);
    if (!part)
        return;
    mSectionRowsByName.remove(section.name);
    QStringList texts;
    std::vector<std::pair<QByteArrayView, qsizetype>> asciiTexts;
    bool hasNull = false;
    if (part->ahead.valid())
        part->ahead.get();
    else
        makeRows(*part);
    if (part->plain) {
        hasNull = part->plainTexts.hasNull;
        texts = std::move(part->plainTexts.texts);
        asciiTexts = std::move(part->plainTexts.ascii);
        mPlainRows.insert(section.name, std::move(part->plain));
    } else {
        texts = std::move(part->texts);
        mRows.insert(part->cacheKey, std::move(part->rows));
    }
    for (const QString& text : std::as_const(texts))
        hasNull = hasNull || text.isNull();
    internTexts(texts, asciiTexts, hasNull);
}
