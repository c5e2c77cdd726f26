/*
 * Shows the entries of the version information object as table rows, one per sub-index, with each
 * 32-bit value split into six columns. loadData() rebuilds the rows from the database and
 * saveData() joins the columns again and writes each row back to its sub-index. The split, the
 * join and the limiting of typed values all go through the same BitFieldTable, so they share one
 * field list.
 */
#include "masks/versioninformationmaskform.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each entry starts with column, lowest bit and width. The six fields cover all 32 bits without
// overlap: 0x12345678 splits into 0x123, 4, 5, 6, 7 and 8.
const QList<BitFieldTable::Field> kFields = {{0, 20, 12, 0}, {1, 16, 4, 0}, {2, 12, 4, 0},
                                             {3, 8, 4, 0},   {4, 4, 4, 0},   {5, 0, 4, 0}};

}  // namespace

VersionInformationMaskForm::VersionInformationMaskForm(QWidget* parent) : BaseObjectMask(parent), mFields(kFields)
{
    setObjectName(QStringLiteral("VersionInformationMaskForm"));
    QVBoxLayout* vertical = setUpForm(381, 510);
    label = addTitle(vertical, tr("Version Information Configuration"), 10);

    tblVersion = named(new QTableWidget(0, 6, this), "tblVersion");
    tblVersion->setHorizontalHeaderLabels({tr("Doc Number"), tr("Part Number"), tr("Sub-part Number"), tr("Version"),
                                           tr("Sub-version"), tr("Class")});
    tblVersion->setAlternatingRowColors(true);
    tblVersion->setSelectionMode(QAbstractItemView::NoSelection);
    tblVersion->horizontalHeader()->setStretchLastSection(true);
    tblVersion->verticalHeader()->setStretchLastSection(false);
    tblVersion->verticalHeader()->setDefaultSectionSize(25);
    vertical->addWidget(tblVersion, 1);

    plainTextEdit = named(new QPlainTextEdit(this), "plainTextEdit");
    plainTextEdit->setPlainText(tr("Part number:\n"
                                   " 0 - document does not support parts\n"
                                   " 1 - profile based on old template without parts\n"
                                   " 2 - part B\n"
                                   " 3 - part C\n"
                                   " 4 - part F\n"
                                   " 5 - part J\n"
                                   "\n"
                                   " 6 .. F resevered"));
    vertical->addWidget(plainTextEdit);

    // Limiting a cell may change its text, which would emit cellChanged again; the flag stops that
    // recursion.
    connect(tblVersion, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (mUpdating)
            return;
        mUpdating = true;
        mFields.clampCell(tblVersion, row, column);
        mUpdating = false;
    });
}

bool VersionInformationMaskForm::loadData()
{
    if (!mDatabase)
        return false;
    // Filling the table emits cellChanged too, so the limiter is held off until all rows are in.
    mUpdating = true;
    tblVersion->setRowCount(0);
    for (quint8 sub : mDatabase->getSubIndices(mLine, mObjectIndex, 1)) {
        const int row = tblVersion->rowCount();
        tblVersion->insertRow(row);
        auto* header = new QTableWidgetItem(QString::number(sub));
        // The sub-index is kept as data beside the header text, and saveData() relies on it.
        // Sub-indices may have gaps, so the row number could not replace it.
        header->setData(Qt::UserRole, int(sub));
        tblVersion->setVerticalHeaderItem(row, header);
        mFields.show(tblVersion, row, parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, sub)));
    }
    mUpdating = false;
    return true;
}

bool VersionInformationMaskForm::saveData()
{
    if (!mDatabase)
        return false;
    for (int row = 0; row < tblVersion->rowCount(); ++row) {
        const QTableWidgetItem* header = tblVersion->verticalHeaderItem(row);
        if (!header)
            continue;
        const quint8 sub = quint8(header->data(Qt::UserRole).toInt());
        const quint64 value = mFields.value(tblVersion, row);
        writeNumber(sub, value, hexText(value, 8));
    }
    return true;
}
