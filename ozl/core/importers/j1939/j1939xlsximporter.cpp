/*
 * Walks the rows of the workbook's table and writes them through the layout methods of the base
 * class. doImport first finds the header row and the column of each title, then checks for missing
 * columns, and only then opens the transaction and passes the rows to createSPN, after createPGN
 * when the PGN changes. The cell readers depend on mWorkbook and mColumns, so they are of use only
 * between the header search and the end of the job. createPGN decides in mGroupInLine whether the
 * createSPN calls that follow write anything.
 */
#include "j1939xlsximporter.h"

#include "importnumbers.h"
#include "importtransaction.h"
#include "j1939limits.h"
#include "objectdatabase.h"
#include "xlsxdocument.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace {

constexpr quint8 kXlsxTransmit = ObjectDataBase::DirectionTransmit;

const QString kParseError = QStringLiteral("Error in parsing XLSX file.");

} // namespace

J1939XLSXImporter::J1939XLSXImporter()
{
    // The key lists the titles one column may carry; a header cell has to equal one of them in
    // full.
    mColumnTitles.insert({ QStringLiteral("PGN") }, PGN);
    mColumnTitles.insert({ QStringLiteral("PG Label"), QStringLiteral("Parameter Group Label") }, PGLabel);
    mColumnTitles.insert({ QStringLiteral("PG Acronym"), QStringLiteral("Acronym") }, Acronym);
    mColumnTitles.insert({ QStringLiteral("Transmission Rate") }, TransmissionRate);
    mColumnTitles.insert({ QStringLiteral("Default Priority") }, DefaultPriority);
    mColumnTitles.insert({ QStringLiteral("SP Position in PG"), QStringLiteral("SPN Position in PGN") }, SPPosition);
    mColumnTitles.insert({ QStringLiteral("PG Description"), QStringLiteral("PGN Description") }, PGDescription);
    mColumnTitles.insert({ QStringLiteral("SPN") }, SPN);
    mColumnTitles.insert({ QStringLiteral("SP Label"), QStringLiteral("SPN Name") }, SPLabel);
    mColumnTitles.insert({ QStringLiteral("SP Length"), QStringLiteral("SPN Length") }, SPLength);
}

bool J1939XLSXImporter::hasCell(int row, Column column) const
{
    // Sheet columns count from 1, so 0 stands for a title that was not found and no cell is asked
    // for.
    return mColumns[column] != 0 && mWorkbook->cellAt(row, mColumns[column]);
}

QString J1939XLSXImporter::text(int row, Column column) const
{
    const QXlsx::Cell* cell = mColumns[column] != 0 ? mWorkbook->cellAt(row, mColumns[column]) : nullptr;
    return cell ? cell->value().toString() : QString();
}

quint32 J1939XLSXImporter::number(int row, Column column, bool* ok) const
{
    if (ok)
        *ok = false;
    const QXlsx::Cell* cell = mColumns[column] != 0 ? mWorkbook->cellAt(row, mColumns[column]) : nullptr;
    if (!cell)
        return 0;
    const QVariant value = cell->value();
    bool converted = false;
    quint32 result = 0;
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // The range is checked before the conversion, because llround gives no defined result for
        // NaN or for numbers beyond its own range. Fractions are rounded: 3.6 gives 4.
        converted = std::isfinite(d) && d >= 0 && d <= 4294967295.0;
        result = converted ? quint32(std::llround(d)) : 0;
    } else if (value.typeId() == QMetaType::Bool) {
        converted = true;
        result = value.toBool() ? 1 : 0;
    } else {
        result = value.toString().trimmed().toUInt(&converted, 10);
    }
    if (ok)
        *ok = converted;
    return converted ? result : 0;
}

bool J1939XLSXImporter::beyondPgnRange(int row) const
{
    const QXlsx::Cell* cell = mColumns[PGN] != 0 ? mWorkbook->cellAt(row, mColumns[PGN]) : nullptr;
    if (!cell)
        return false;
    const QVariant value = cell->value();
    // Judged apart from number(), which accepts whole values of up to 32 bits: 262144 converts
    // there, yet needs 19 bits and is too large for a PGN.
    if (value.typeId() == QMetaType::Double)
        return value.toDouble() > J1939Limits::PgnMax;
    if (value.typeId() == QMetaType::Bool)
        return false;
    return !ImportNumbers::within(value.toString().trimmed(), J1939Limits::PgnMax, ImportNumbers::Form::Decimal);
}

QString J1939XLSXImporter::missingColumns() const
{
    bool required = false;
    QStringList titles;
    for (auto it = mColumnTitles.cbegin(); it != mColumnTitles.cend(); ++it) {
        if (mColumns[it.value()] != 0)
            continue;
        titles << it.key();
        // The description alone may be missing; text() then gives an empty string and createPGN
        // writes the group. If another column is missing too, the description is listed with it.
        if (it.value() != PGDescription)
            required = true;
    }
    if (!required)
        return QString();
    return kParseError + QStringLiteral(" The following columns could not be found: \n") + titles.join(QStringLiteral(", "));
}

void J1939XLSXImporter::doImport()
{
    beginJob();
    qDebug() << "Importing " << mFile;
    mWriteFailed = false;
    if (!mDatabase) {
        failJob(tr("No project database to import into."));
        endJob();
        return;
    }

    auto workbook = std::make_unique<QXlsx::Document>(mFile);
    // The local pointer owns the workbook; mWorkbook only lends it to the cell readers and is
    // cleared again at the end.
    mWorkbook = workbook.get();
    const QStringList sheets = workbook->sheetNames();
    const QString sheet = sheets.contains(QStringLiteral("SPs & PGs"))     ? QStringLiteral("SPs & PGs")
        : sheets.contains(QStringLiteral("SPNs & PGNs"))                   ? QStringLiteral("SPNs & PGNs")
                                                                           : QString();
    if (!workbook->load()) {
        failJob(kParseError + QLatin1Char('\n') + workbook->errorString());
    } else if (sheet.isEmpty()) {
        failJob(kParseError + QStringLiteral("\nSPs & PGs table does not exist in file"));
    } else if (!workbook->selectSheet(sheet)) {
        failJob(kParseError + QLatin1Char('\n') + workbook->errorString());
    } else {
        const QXlsx::CellRange used = workbook->dimension();
        const int lastRow = used.isValid() ? used.lastRow() : 0;
        const int lastColumn = used.isValid() ? used.lastColumn() : 0;
        for (int r = 1; r <= lastRow && mHeaderRow == 0; ++r) {
            const QXlsx::Cell* cell = workbook->cellAt(r, 1);
            if (cell && cell->readValue().toString() == QLatin1String("Revised"))
                mHeaderRow = r;
        }
        // Without a header row no title is looked up, and the column check below fails the job.
        for (int c = 1; mHeaderRow != 0 && c <= lastColumn; ++c) {
            const QXlsx::Cell* cell = workbook->cellAt(mHeaderRow, c);
            if (!cell)
                continue;
            const QString title = cell->readValue().toString();
            for (auto it = mColumnTitles.cbegin(); it != mColumnTitles.cend(); ++it) {
                // A title that occurs twice keeps the column further right.
                if (it.key().contains(title))
                    mColumns[it.value()] = c;
            }
        }

        if (const QString missing = missingColumns(); !missing.isEmpty()) {
            failJob(missing);
        } else {
            ImportTransaction transaction(mDatabase);
            QStringList tooLarge;
            for (int r = mHeaderRow + 1; r <= lastRow && !mWriteFailed; ++r) {
                // Has to come before number(), which would take such a PGN as valid and open a
                // group for it. The loop goes on to collect the other rows for the message.
                if (beyondPgnRange(r)) {
                    tooLarge << tr("row %1 (PGN %2)").arg(r).arg(text(r, PGN).trimmed());
                    continue;
                }
                bool ok = false;
                const quint32 pgn = number(r, PGN, &ok);
                if (!ok)
                    continue;
                if (pgn != mCurrentGroup) {
                    // Removal works on the old mCurrentGroup, so it has to run before the new PGN
                    // is stored.
                    removeEmptyGroup(mCurrentGroup, false);
                    mFillerNumber = 10000;
                    mCurrentGroup = pgn;
                    createPGN(pgn, r);
                }
                createSPN(pgn, r);
            }
            // No change of PGN follows the last group, so it is checked here.
            removeEmptyGroup(mCurrentGroup, false);
            // Each group counts the SPN rows it has now.
            if (tooLarge.isEmpty() && !mWriteFailed)
                mDatabase->updatePGNMappingCounts();
            finishTransaction(transaction, tooLarge.isEmpty() ? QStringList() : QStringList{pgnsTooLargeText(mFile, tooLarge)},
                              mWriteFailed, writeError());
        }
    }

    mWorkbook = nullptr;
    workbook.reset();
    qDebug() << "Import completeted";
    endJob();
}

void J1939XLSXImporter::createPGN(quint32 pgn, int row)
{
    const QString description = text(row, PGDescription);
    // Such a row only refers to a group described elsewhere. The group is not added, but a
    // transmit group already in the line still receives the SPNs.
    if (description.contains(QLatin1String("See document"), Qt::CaseInsensitive)) {
        mGroupInLine = mDatabase->existsPGN(mLine, pgn, kXlsxTransmit);
    } else {
        ObjectDataBase::PGN group;
        group.name = text(row, Acronym) + QLatin1Char(' ') + text(row, PGLabel);
        group.priority = quint8(number(row, DefaultPriority));
        getCycleTimeAndInhibitTime(group.cycletime_ms, group.inhibittime_ms, text(row, TransmissionRate));
        group.direction = kXlsxTransmit;
        mGroupInLine = mDatabase->addPGN(mLine, pgn, group);
        write(mGroupInLine);
    }
    beginGroup(pgn);
}

void J1939XLSXImporter::createSPN(quint32 pgn, int row)
{
    const quint32 spnNumber = number(row, SPN);
    const QString name = text(row, SPLabel);
    // Parameters of a group that is not in the line would stand alone.
    if (name.isEmpty() || !mGroupInLine)
        return;
    bool variable = false;
    // A row without a length cell is placed with 0 bits.
    const qint64 length = hasCell(row, SPLength) ? lengthInBits(text(row, SPLength), variable) : 0;
    const qint64 start = startBit(text(row, SPPosition));
    mRecord = tr("row %1").arg(row);
    // Other than in importSPN, variable is passed on, so a length of "up to 1785 bytes" becomes a
    // string type with 14280 as its bit size.
    if (fitsMessage(pgn, spnNumber, name, start, length, variable))
        placeParameter(pgn, spnNumber, name, quint16(start), quint16(length), variable, FillerNames::Remainder);
}
