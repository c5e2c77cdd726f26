/*
 * Describes the scanner list to MpdoListMask and adds a name column that follows the index and
 * sub-index cells. The base calls cellEdited after a user edit and for each loaded row.
 */
#include "masks/mpdo_scannermaskform.h"

#include <QTableWidget>

namespace {

constexpr int kIndexColumn = 0;
constexpr int kSubColumn = 1;
constexpr int kNameColumn = 3;

// Entry 0x01600108 shows index 0x6001, sub-index 8 and block size 1; the name is not part of the
// value.
const MpdoListMask::Layout kScannerLayout = {
    "MPDO_ScannerMaskForm",
    QT_TRANSLATE_NOOP("MpdoListMask", "MPDO Object Scanner List"),
    "tblScannerList",
    {QT_TRANSLATE_NOOP("MpdoListMask", "Index"), QT_TRANSLATE_NOOP("MpdoListMask", "Sub-Index"), QT_TRANSLATE_NOOP("MpdoListMask", "Block size"), QT_TRANSLATE_NOOP("MpdoListMask", "Name")},
    {{kIndexColumn, 8, 16, 4}, {kSubColumn, 0, 8, 2}, {2, 24, 8, 0}},
    kNameColumn,
    QT_TRANSLATE_NOOP("MpdoListMask", "Scan %1"),
    7,
    501,
    395,
};

}  // namespace

MPDO_ScannerMaskForm::MPDO_ScannerMaskForm(QWidget* parent) : MpdoListMask(kScannerLayout, parent)
{
    tblScannerList = table;
}

// Runs with the base's mUpdating set, so setText does not start another round. A missing sub-index
// cell counts as 0.
void MPDO_ScannerMaskForm::cellEdited(int row, int column)
{
    if (column != kIndexColumn && column != kSubColumn)
        return;
    const QTableWidgetItem* index = table->item(row, kIndexColumn);
    QTableWidgetItem* name = table->item(row, kNameColumn);
    if (!index || !name || !mDatabase)
        return;
    const QTableWidgetItem* sub = table->item(row, kSubColumn);
    name->setText(mDatabase->getSubIndexName(mLine, quint16(BitFieldTable::parse(index->text())),
                                             quint8(sub ? BitFieldTable::parse(sub->text()) : 0), true));
}
