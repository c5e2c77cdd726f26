/*
 * Shows the entries of one object as table rows and writes edited rows back to the database.
 * Loading reads the count in sub-index 0, then fills three number cells from the upper 24 bits of
 * an entry and a combo from its low byte. Saving walks the same count, rebuilds the value of a
 * shown row with rowValue and compares it with the stored number. Both directions rely on row r
 * standing for sub-index r + 1. mUpdating keeps the cell handler quiet while code fills the table.
 */
#include "masks/eb_6000_maskform.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct FunctionCode
{
    int code;
    const char* text;
};

// The texts are only marked here and go through tr() when a combo is filled, so the context must
// stay the class name. Items are told apart by code, which is why several can share the text
// "reserved".
const FunctionCode kFunctions[] = {
    {0, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "reserved")},
    {1, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "reserved")},
    {2, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "GAO")},
    {3, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "reserved")},
    {4, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "EBC")},
    {5, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Voltage Converter")},
    {6, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Battery Pack")},
    {7, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Motor Controller Unit")},
    {8, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Load Monitoring Unit")},
    {9, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "HMI Control Unit")},
    {10, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Security Unit")},
    {11, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Sensor Unit")},
    {12, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Gateway Unit")},
    {13, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Generator Unit")},
    {14, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Load Unit")},
    {128, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Manufacturer Specific (passive)")},
    {129, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Manufacturer Specific (active)")},
};

constexpr int kFunctionColumn = 3;
constexpr int kEbMaxEntries = 127;

// Class, instance offset and instance number: 8-bit fields in decimal.
const QList<BitFieldTable::Field> kEbFields = {{0, 24, 8, 0}, {1, 16, 8, 0}, {2, 8, 8, 0}};

}  // namespace

EB_6000_MaskForm::EB_6000_MaskForm(QWidget* parent) : BaseObjectMask(parent), mFields(kEbFields)
{
    setObjectName(QStringLiteral("EB_6000_MaskForm"));
    QVBoxLayout* vertical = setUpForm(480, 420);
    QFont formFont = font();
    formFont.setPointSize(12);
    formFont.setBold(false);
    formFont.setItalic(false);
    setFont(formFont);
    label = addTitle(vertical, tr("Supported virtual devices (internal)"), 14, true);
    tableWidget = named(new QTableWidget(0, 4, this), "tableWidget");
    tableWidget->setHorizontalHeaderLabels(
        {tr("Device Class"), tr("Instance Offs"), tr("Instance Num"), tr("Virtual device function")});
    tableWidget->setMinimumWidth(260);
    for (int column = 0; column < 4; ++column)
        tableWidget->setColumnWidth(column, 100);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    vertical->addWidget(tableWidget, 1);
    vertical->addStretch();

    // A field holds 8 bits: a larger number in a cell becomes 255.
    connect(tableWidget, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Clamping can rewrite the cell, which raises cellChanged again; the flag ends that nested
        // call here.
        if (mUpdating)
            return;
        mUpdating = true;
        mFields.clampCell(tableWidget, row, column);
        mUpdating = false;
    });
}

// Base 0 accepts decimal and 0x text. Only the low byte counts, and it is capped: "0x1FF" gives
// 255 and then 127. Text that is not a number gives 0 and thus no rows. Callers must have checked
// mDatabase.
int EB_6000_MaskForm::entryCount() const
{
    bool ok = false;
    const qint32 count = mDatabase->getSubIndexValue(mLine, mObjectIndex, 0).trimmed().toInt(&ok, 0);
    return ok ? qMin(int(count & 0xFF), kEbMaxEntries) : 0;
}

QComboBox* EB_6000_MaskForm::functionCombo(int row) const
{
    return qobject_cast<QComboBox*>(tableWidget->cellWidget(row, kFunctionColumn));
}

// Joins cells and combo: class 1, offset 0, number 2 and code 7 give 0x01000207. Without a combo
// in the row the low byte stays 0.
quint32 EB_6000_MaskForm::rowValue(int row) const
{
    quint32 value = quint32(mFields.value(tableWidget, row));
    if (QComboBox* combo = functionCombo(row))
        value |= quint32(combo->currentData().toInt()) & 0xFF;
    return value;
}

bool EB_6000_MaskForm::loadData()
{
    mUpdating = true;
    tableWidget->setRowCount(0);
    mUpdating = false;
    if (!mDatabase)
        return true;
    const int count = entryCount();
    mUpdating = true;
    for (int n = 1; n <= count; ++n) {
        if (!mDatabase->existsSubIndex(mLine, mObjectIndex, quint8(n)))
            continue;
        const quint32 value = parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, quint8(n)));
        // Row r stands for sub-index r + 1: entries after a gap are not shown.
        const int row = tableWidget->rowCount();
        // With sub-indices 1, 2 and 4 present, the table has two rows when n is 4, and 2 != 3
        // skips the entry; a row added there would stand for sub-index 3.
        if (row != n - 1)
            continue;
        tableWidget->insertRow(row);
        mFields.show(tableWidget, row, value);
        auto* combo = new QComboBox;
        for (const FunctionCode& function : kFunctions)
            combo->addItem(tr(function.text), function.code);
        // A code the list lacks stays selectable, so a save keeps it.
        const int code = int(value & 0xFF);
        // A stored low byte of 200, for example, is offered as "0xc8 (unknown)".
        selectOrKeepComboItem(combo, code, tr("0x%1 (unknown)").arg(code, 2, 16, QLatin1Char('0')));
        tableWidget->setCellWidget(row, kFunctionColumn, combo);
    }
    mUpdating = false;
    return true;
}

bool EB_6000_MaskForm::saveData()
{
    if (!mDatabase)
        return true;
    const int count = entryCount();
    for (int n = 1; n <= count; ++n) {
        const int row = n - 1;
        if (!mDatabase->existsSubIndex(mLine, mObjectIndex, quint8(n)) || row >= tableWidget->rowCount()
            || !tableWidget->item(row, 0))
            continue;
        const quint32 value = rowValue(row);
        // Numbers are compared, not texts, so an untouched entry keeps its spelling, such as
        // decimal, instead of turning into hex.
        if (value == parseNumber(mDatabase->getSubIndexValue(mLine, mObjectIndex, quint8(n))))
            continue;
        mDatabase->setSubIndexValue(mLine, mObjectIndex, quint8(n), hexText(value, 8));
    }
    return true;
}
