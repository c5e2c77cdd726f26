/*
 * Opens an XLSX package through QuaZip and turns its XML parts into sheet names, shared strings
 * and a table of cells. The constructor runs open(), which follows the package relationships to
 * the workbook and its shared strings; a worksheet is parsed only when selectSheet() asks for it.
 * Each part goes through readPart(), which wraps the zip stream in a LimitedDevice, runs the given
 * parser and turns a failure into one message. The byte and cell counters run on for the life of
 * the document, while the cell table and dimension belong to the current sheet.
 */
#include "xlsxdocument.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>

namespace QXlsx {

namespace {

constexpr int kMaxSheets = 4096;

// Reads at most `limit` bytes from another device; reading beyond marks the
// device as exceeded and ends the data, so that a part that expands without
// bound cannot keep the reader busy.
class LimitedDevice : public QIODevice
{
public:
    LimitedDevice(QIODevice* inner, qint64 limit)
        : mInner(inner)
        , mLimit(limit)
    {
        // QXmlStreamReader can only pull from an open device, so the wrapper opens itself; the
        // inner device has to be open already and stays owned by the caller.
        QIODevice::open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool exceeded() const { return mExceeded; }
    // Counts the bytes fetched from the inner device, without the probe byte; readPart() charges
    // them to the workbook's total.
    qint64 bytesRead() const { return mRead; }
    bool failed() const { return mFailed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (mExceeded || mFailed)
            return -1;
        const qint64 allowed = mLimit - mRead;
        if (allowed <= 0) {
            // A part of exactly `limit` bytes is still accepted, so one more byte is tried before
            // calling it too long: with a limit of 10, a 10-byte part simply ends here, while an
            // 11-byte part sets mExceeded.
            char probe = 0;
            if (mInner->read(&probe, 1) > 0) {
                mExceeded = true;
                return -1;
            }
            return -1;
        }
        const qint64 n = mInner->read(data, qMin(maxSize, allowed));
        if (n < 0) {
            mFailed = true;
            return -1;
        }
        mRead += n;
        // For a sequential device 0 would mean "nothing at the moment"; -1 tells the XML reader
        // that the data has ended.
        return n == 0 ? -1 : n;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* mInner;
    qint64 mLimit;
    qint64 mRead = 0;
    bool mExceeded = false;
    bool mFailed = false;
};

bool isStart(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.isStartElement() && xml.name() == name;
}

bool isEnd(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.isEndElement() && xml.name() == name;
}

// The text of a string item (<si> or <is>): its <t> elements, without the
// phonetic runs. The reader stands on the item's start element.
QString readStringItem(QXmlStreamReader& xml)
{
    // The name is kept because the same loop serves <si> and <is> and has to stop at the matching
    // end tag. The texts of rich text runs are joined, so runs "Ab" and "cd" give "Abcd".
    const QString item = xml.name().toString();
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (isStart(xml, QLatin1String("t")))
            text += xml.readElementText();
        else if (isStart(xml, QLatin1String("rPh")))
            xml.skipCurrentElement();
        else if (xml.isEndElement() && xml.name() == item)
            break;
    }
    return text;
}

// "AB12" into row 12 and column 28; false for anything else or a cell
// outside the sheet limits.
bool parseReference(QStringView ref, int& row, int& column)
{
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        // Letters are digits of a base 26 number without a zero: "AB" gives 1, then 1 * 26 + 2 =
        // 28. The check inside the loop stops a long run of letters before the value can overflow.
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (c > Document::MaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok, 10);
    // The digit check turns away a sign, which toLongLong() would accept, as in "A+5". The outputs
    // are written only after all checks, so a rejected reference leaves row and column as they
    // were.
    if (!ok || r < 1 || r > Document::MaxRows || !ref.at(i).isDigit())
        return false;
    row = int(r);
    column = int(c);
    return true;
}

// The folder of a part ("xl" for "xl/workbook.xml").
QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target made a part name of the package.
QString resolveTarget(const QString& folder, const QString& target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                       : (folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
    // With the folder "xl", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
    // "/xl/styles.xml" loses only its slash. Steps that climb above the package root are dropped,
    // so "../../a.xml" becomes "a.xml".
    path = QDir::cleanPath(path);
    while (path.startsWith(QLatin1String("../")))
        path = path.mid(3);
    return path;
}

// The relationship part that belongs to a part ("xl/_rels/workbook.xml.rels").
QString relationshipsOf(const QString& part)
{
    const QString folder = folderOf(part);
    // The extra 1 skips the slash after the folder; a part at the root has none, so "workbook.xml"
    // gives "_rels/workbook.xml.rels".
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name
        + QStringLiteral(".rels");
}

} // namespace

Document::Document(const QString& xlsxName, QObject* parent)
    : Document(xlsxName, Limits(), parent)
{
}

Document::Document(const QString& xlsxName, const Limits& limits, QObject* parent)
    : QObject(parent)
    , mPath(xlsxName)
    , mLimits(limits)
{
    open(xlsxName);
}

// Defined here rather than in the header, because the unique_ptr can only destroy a QuaZip where
// its full type is known.
Document::~Document()
{
    if (mZip && mZip->isOpen())
        mZip->close();
}

bool Document::load() const
{
    return mLoaded;
}

QStringList Document::sheetNames() const
{
    QStringList names;
    for (const Sheet& sheet : mSheets)
        names << sheet.name;
    return names;
}

// Returns false so that a caller can record the message and leave in one statement.
bool Document::fail(const QString& message)
{
    mError = message;
    return false;
}

// The order matters: the relationships give the workbook's name, the workbook's own relationships
// must be known before its sheet ids can be resolved, and the shared strings must be in place
// before a worksheet refers to them by index. A failure at any step leaves mLoaded false and the
// reason in mError.
void Document::open(const QString& xlsxName)
{
    if (!QFileInfo(xlsxName).isFile()) {
        fail(tr("Cannot open %1.").arg(xlsxName));
        return;
    }
    mZip = std::make_unique<QuaZip>(xlsxName);
    if (!mZip->open(QuaZip::mdUnzip)) {
        fail(tr("%1 is not an XLSX workbook (it is no zip archive).").arg(xlsxName));
        return;
    }

    QHash<QString, QString> targets;
    QHash<QString, QString> typed;
    if (!readRelationships(QStringLiteral("_rels/.rels"), targets, &typed, true))
        return;
    // The package relationships are optional; without them, or without an entry of this type, the
    // customary workbook name is used.
    const QString workbook = typed.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));

    QHash<QString, QString> workbookTargets;
    QHash<QString, QString> workbookTyped;
    if (!readRelationships(relationshipsOf(workbook), workbookTargets, &workbookTyped, false)
        || !readWorkbook(workbook, workbookTargets))
        return;
    const QString strings = workbookTyped.value(QStringLiteral("sharedStrings"));
    if (!strings.isEmpty()
        && !readPart(strings, [this](QXmlStreamReader& xml) { return readSharedStrings(xml); }))
        return;
    // Set last, so selectSheet() refuses to work on a workbook that was read only in part, even if
    // its sheet names are already listed.
    mLoaded = true;
}

// Finds a part, streams it through `parse` and reports the first cause that applies. It moves the
// archive's current file, so parts are read one after another and a parser must not call it again.
// A missing part counts as success if it is optional, and `parse` is then not run.
bool Document::readPart(const QString& part, const std::function<bool(QXmlStreamReader&)>& parse, bool optional)
{
    if (!mZip->setCurrentFile(part, QuaZip::csInsensitive)) {
        if (optional)
            return true;
        return fail(tr("The workbook has no part %1.").arg(part));
    }
    // What is left of the workbook's bytes may be less than a part may take.
    const qint64 workbookLeft = qMax<qint64>(0, mLimits.workbookBytes - mBytesRead);
    // Decides which limit the message names. With both limits at 128 MiB and 100 MiB already read,
    // 28 MiB are left, so the workbook limit binds; in a fresh document the two are equal and the
    // part limit is named.
    const bool workbookBinds = workbookLeft < mLimits.partBytes;
    const qint64 limit = workbookBinds ? workbookLeft : mLimits.partBytes;
    const QString workbookTooLarge =
        tr("The workbook expands to more than the %1 bytes this reader accepts (reading its part %2).")
            .arg(mLimits.workbookBytes)
            .arg(part);
    QuaZipFileInfo64 info;
    // The size stated in the archive allows an early refusal without unpacking anything. It is
    // only a statement, so the LimitedDevice below still counts the real bytes.
    if (mZip->getCurrentFileInfo(&info) && info.uncompressedSize > quint64(limit)) {
        if (workbookBinds)
            return fail(workbookTooLarge);
        return fail(tr("The part %1 of the workbook expands to %2 bytes, more than the %3 bytes this reader accepts.")
                        .arg(part)
                        .arg(info.uncompressedSize)
                        .arg(mLimits.partBytes));
    }
    QuaZipFile file(mZip.get());
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("The part %1 of the workbook cannot be read.").arg(part));

    LimitedDevice device(&file, limit);
    QXmlStreamReader xml(&device);
    // A message left from an earlier part would otherwise make this one fail.
    mLimitError.clear();
    // The parsers loop until atEnd(), which is also true after an XML error, so their return value
    // alone does not show that the part was well formed.
    const bool parsed = parse(xml) && !xml.hasError();
    // Closing comes before the getZipError() check below, since the checksum of a fully unpacked
    // entry is compared at that point.
    file.close();
    // Charged whether or not parsing succeeded, so repeated attempts at a failing sheet use up the
    // workbook's allowance too.
    mBytesRead += device.bytesRead();
    // The limits are tested before the XML result: data cut off at a limit also looks like a
    // truncated document, and that message would hide the real cause.
    if (device.exceeded() && workbookBinds)
        return fail(workbookTooLarge);
    if (device.exceeded())
        return fail(tr("The part %1 of the workbook expands to more than the %2 bytes this reader accepts.")
                        .arg(part)
                        .arg(mLimits.partBytes));
    if (!mLimitError.isEmpty())
        return fail(mLimitError);
    if (device.failed() || file.getZipError() != UNZ_OK)
        return fail(tr("The part %1 of the workbook is damaged.").arg(part));
    if (!parsed)
        return fail(tr("The part %1 of the workbook is not valid: %2 (line %3).")
                        .arg(part, xml.errorString().isEmpty() ? tr("unexpected content") : xml.errorString())
                        .arg(xml.lineNumber()));
    return true;
}

bool Document::readRelationships(const QString& part, QHash<QString, QString>& targets,
                                 QHash<QString, QString>* typedTargets, bool optional)
{
    // The source of "xl/_rels/workbook.xml.rels" is "xl/workbook.xml": its
    // targets are relative to "xl".
    QString folder = folderOf(part);
    // The package's own "_rels/.rels" goes from "_rels" to an empty folder, so its targets count
    // from the package root.
    if (folder.endsWith(QLatin1String("_rels")))
        folder = folderOf(folder);
    return readPart(
        part,
        [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!isStart(xml, QLatin1String("Relationship")))
                    continue;
                const QXmlStreamAttributes attributes = xml.attributes();
                // An external target is an address outside the package and has no part to read.
                if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                const QString target = resolveTarget(folder, attributes.value(QLatin1String("Target")).toString());
                targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
                const QString type = attributes.value(QLatin1String("Type")).toString();
                // Only the last segment of the type URI is the key, such as "sharedStrings", so
                // the differing prefixes of the transitional and strict formats both match. If a
                // type occurs twice, the later target wins.
                if (typedTargets)
                    typedTargets->insert(type.section(QLatin1Char('/'), -1), target);
            }
            return true;
        },
        optional);
}

bool Document::readWorkbook(const QString& part, const QHash<QString, QString>& relationships)
{
    return readPart(part, [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            xml.readNext();
            if (!isStart(xml, QLatin1String("sheet")))
                continue;
            Sheet sheet;
            QString id;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // The relationship id carries a namespace prefix that may vary, so it is matched
                // by its local name; "sheetId" is a different name and is passed over.
                if (attribute.name() == QLatin1String("name") && attribute.namespaceUri().isEmpty())
                    sheet.name = attribute.value().toString();
                else if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            }
            // An unknown id gives an empty part. The sheet is still listed, and selectSheet()
            // reports the problem when it is chosen.
            sheet.part = relationships.value(id);
            mSheets.append(sheet);
            if (mSheets.size() > kMaxSheets) {
                xml.raiseError(tr("too many sheets"));
                return false;
            }
        }
        return true;
    });
}

bool Document::countCell(QXmlStreamReader& xml)
{
    if (mCellsRead >= mLimits.workbookCells) {
        // Kept apart from the XML error so that readPart() shows this text as it stands instead of
        // calling the part invalid.
        mLimitError = tr("The workbook holds more than %1 cells and shared strings, more than this reader accepts.")
                          .arg(mLimits.workbookCells);
        xml.raiseError(mLimitError);
        return false;
    }
    ++mCellsRead;
    return true;
}

bool Document::readSharedStrings(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (!isStart(xml, QLatin1String("si")))
            continue;
        // Two limits apply: this one bounds the table of strings, while countCell() counts each
        // string towards the total shared with the cells of the sheets.
        if (mSharedStrings.size() >= mLimits.cells) {
            xml.raiseError(tr("more than %1 shared strings").arg(mLimits.cells));
            return false;
        }
        if (!countCell(xml))
            return false;
        mSharedStrings.append(readStringItem(xml));
    }
    return true;
}

bool Document::selectSheet(const QString& name)
{
    auto sheet = std::find_if(mSheets.cbegin(), mSheets.cend(), [&](const Sheet& s) { return s.name == name; });
    if (!mLoaded || sheet == mSheets.cend())
        return false;
    // Selecting the current sheet again does not parse it again; it repeats the earlier outcome.
    // Going to another sheet and back does read it again, and its bytes and cells count a second
    // time.
    if (mCurrentSheet == name)
        return mError.isEmpty();
    mError.clear();
    mCells.clear();
    mDimension = CellRange();
    mCurrentSheet = name;
    if (sheet->part.isEmpty())
        return fail(tr("The sheet %1 has no worksheet part.").arg(name));
    if (!readPart(sheet->part, [this](QXmlStreamReader& xml) { return readSheet(xml); })) {
        // A parser that stops midway leaves the cells read so far in the table; they are removed
        // so that a failed sheet is empty rather than partial.
        mCells.clear();
        mDimension = CellRange();
        return false;
    }
    return true;
}

// Fills mCells from the <row> and <c> elements and derives mDimension from the cells stored, not
// from the range the sheet declares. Positions may be left out in the XML, so row and column carry
// over from one element to the next.
bool Document::readSheet(QXmlStreamReader& xml)
{
    int row = 0;
    int column = 0;
    // The bounds start beyond the opposite ends, so the first stored cell sets all four; lastRow
    // still being 0 at the end means that no cell was stored.
    int firstRow = MaxRows + 1;
    int firstColumn = MaxColumns + 1;
    int lastRow = 0;
    int lastColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            // A row without a number follows the one before it: after row 5 comes 6.
            row = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || row < 1 || row > MaxRows) {
                xml.raiseError(tr("row %1 outside the sheet").arg(r.isEmpty() ? QString::number(row) : r.toString()));
                return false;
            }
            column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;

        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView ref = attributes.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            // A cell without a reference stands right of the previous one: after "C5" it is column
            // 4 of row 5. This also holds after cells that end up not being stored.
            ++column;
            if (row < 1 || column > MaxColumns) {
                xml.raiseError(tr("cell outside the sheet"));
                return false;
            }
        } else if (!parseReference(ref, row, column)) {
            xml.raiseError(tr("cell reference %1 outside the sheet").arg(ref.toString()));
            return false;
        }
        const QString type = attributes.value(QLatin1String("t")).toString();

        QString value;
        bool hasValue = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (isEnd(xml, QLatin1String("c")))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                value = readStringItem(xml);
                hasValue = true;
            } else {
                // Other children, such as the formula <f>, are skipped whole, so only the stored
                // result counts.
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError())
            return false;
        // A cell that carries only a style has no value; it is not stored and does not widen the
        // dimension.
        if (!hasValue)
            continue;

        Cell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= mSharedStrings.size()) {
                xml.raiseError(tr("shared string %1 of cell %2 does not exist")
                                   .arg(value, CellRange::columnName(column) + QString::number(row)));
                return false;
            }
            cell = Cell(mSharedStrings.at(index), Cell::SharedStringType);
        } else if (type == QLatin1String("inlineStr")) {
            cell = Cell(value, Cell::InlineStringType);
        } else if (type == QLatin1String("str")) {
            cell = Cell(value, Cell::StringType);
        } else if (type == QLatin1String("b")) {
            cell = Cell(value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true"),
                        Cell::BooleanType);
        } else if (type == QLatin1String("e")) {
            cell = Cell(value, Cell::ErrorType);
        } else if (type == QLatin1String("d")) {
            cell = Cell(value, Cell::DateType);
        } else {
            // An empty number is treated like a missing value, whereas an empty text of type "str"
            // is stored as a cell.
            if (value.trimmed().isEmpty())
                continue;
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            if (!ok) {
                xml.raiseError(tr("cell %1 holds no number")
                                   .arg(CellRange::columnName(column) + QString::number(row)));
                return false;
            }
            cell = Cell(number, Cell::NumberType);
        }
        // Only a new position counts against the limits. A repeated reference replaces the earlier
        // cell and takes no further room.
        if (!mCells.contains(key(row, column))) {
            if (mCells.size() >= mLimits.cells) {
                xml.raiseError(tr("more than %1 cells").arg(mLimits.cells));
                return false;
            }
            if (!countCell(xml))
                return false;
        }
        mCells.insert(key(row, column), cell);
        firstRow = qMin(firstRow, row);
        lastRow = qMax(lastRow, row);
        firstColumn = qMin(firstColumn, column);
        lastColumn = qMax(lastColumn, column);
    }
    if (lastRow > 0)
        mDimension = CellRange(firstRow, firstColumn, lastRow, lastColumn);
    return true;
}

CellRange Document::dimension() const
{
    return mDimension;
}

// The pointer leads into mCells, so it holds only until selectSheet() moves to another sheet. The
// key puts the row above the low 16 bits: row 3, column 2 is 3 * 65536 + 2 = 196610. It is unique
// for columns within MaxColumns.
const Cell* Document::cellAt(int row, int column) const
{
    const auto found = mCells.constFind(key(row, column));
    return found == mCells.constEnd() ? nullptr : &found.value();
}

} // namespace QXlsx
