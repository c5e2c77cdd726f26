#ifndef J1939XLSXIMPORTER_H
#define J1939XLSXIMPORTER_H

#include "j1939importer.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

namespace QXlsx {
class Document;
}

// Reads the J1939 digital annex as an XLSX workbook: the sheet "SPs & PGs"
// (or "SPNs & PGNs"), its columns found by their titles in the row that
// begins with "Revised". Rows become transmit PGNs and SPNs of one line as
// in the text importer; a gap is filled with several fillers of fitting
// data types. All of it in one transaction: a workbook that cannot be read
// or lacks the sheet or a column leaves the project as it was.
class J1939XLSXImporter : public J1939Importer
{
    Q_OBJECT

public:
    J1939XLSXImporter();

    void createPGN(quint32 pgn, int row);
    void createSPN(quint32 pgn, int row);

public slots:
    void doImport() override;

private:
    enum Column { PGN, PGLabel, Acronym, TransmissionRate, DefaultPriority, PGDescription, SPN, SPLabel, SPLength,
                  SPPosition, ColumnCount };

    QString text(int row, Column column) const;
    quint32 number(int row, Column column, bool* ok = nullptr) const;
    // The row's PGN cell holds a number above 18 bits.
    bool beyondPgnRange(int row) const;
    bool hasCell(int row, Column column) const;
    // The column error text; empty when every required column was found.
    QString missingColumns() const;

    QPointer<QXlsx::Document> mWorkbook;
    int mHeaderRow = 0;
    QMap<QStringList, Column> mColumnTitles;
    int mColumns[ColumnCount] = {};
    // Whether the current group is in the line: a row whose description
    // refers to another document writes no group.
    bool mGroupInLine = false;
};

#endif // J1939XLSXIMPORTER_H
