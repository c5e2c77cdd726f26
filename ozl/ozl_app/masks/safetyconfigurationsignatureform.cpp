/*
 * Shows one CRC per SRDO in a table that can be filled from two sources: loadData reads the stored
 * entries of 0x13FF, and the recalculation button computes them from the line's SRDO objects.
 * Recalculating changes the table alone. Values reach the database when the user presses the apply
 * button and confirms, since saveData writes nothing. The table is therefore the working state
 * between the two buttons, including edits made in its CRC column.
 */
#include "masks/safetyconfigurationsignatureform.h"

#include "guihelper.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr quint16 kSignatures = 0x13FF;

// Writes the lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void appendLittleEndian(QByteArray& bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

QFrame* horizontalLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

SafetyConfigurationSignatureForm::SafetyConfigurationSignatureForm(QWidget* parent) : BaseObjectMask(parent)
{
    setObjectName(QStringLiteral("SafetyConfigurationSignatureForm"));
    mObjectIndex = kSignatures;
    QVBoxLayout* vertical = setUpForm(427, 533);
    label = named(new QLabel(this), "label");
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<span style=\"font-size:14pt; text-decoration: underline;\">%1</span>")
                       .arg(tr("Safety Configuration Signature").toHtmlEscaped()));
    vertical->addWidget(label);
    vertical->addWidget(horizontalLine(this, "line"));
    tblCrc = named(new QTableWidget(0, 2, this), "tblCrc");
    tblCrc->setHorizontalHeaderLabels({tr("SRDO"), tr("CRC")});
    tblCrc->setAlternatingRowColors(true);
    tblCrc->setSelectionMode(QAbstractItemView::NoSelection);
    tblCrc->horizontalHeader()->setDefaultSectionSize(180);
    tblCrc->horizontalHeader()->setStretchLastSection(true);
    tblCrc->verticalHeader()->setHighlightSections(false);
    vertical->addWidget(tblCrc, 2);
    vertical->addWidget(horizontalLine(this, "line_2"));
    auto* row = named(new QHBoxLayout, "horizontalLayout");
    row->addStretch();
    btnTakeOver = named(new QPushButton(tr("Apply CRC checksums"), this), "btnTakeOver");
    btnRecalc = named(new QPushButton(tr("Recalc CRC checksums"), this), "btnRecalc");
    row->addWidget(btnTakeOver);
    row->addWidget(btnRecalc);
    vertical->addLayout(row);
    vertical->addStretch();
    connect(btnRecalc, &QPushButton::clicked, this, &SafetyConfigurationSignatureForm::on_btnRecalc_clicked);
    connect(btnTakeOver, &QPushButton::clicked, this, &SafetyConfigurationSignatureForm::on_btnTakeOver_clicked);
}

void SafetyConfigurationSignatureForm::addRow(int number, const QString& text, const QString& toolTip)
{
    const int row = tblCrc->rowCount();
    tblCrc->insertRow(row);
    auto* numberItem = new QTableWidgetItem(QString::number(number));
    // The number is locked because on_btnTakeOver_clicked uses it as the sub-index to write. The
    // CRC item keeps its default flags and stays editable.
    numberItem->setFlags(Qt::NoItemFlags);
    tblCrc->setItem(row, 0, numberItem);
    auto* crcItem = new QTableWidgetItem(text);
    crcItem->setToolTip(toolTip);
    tblCrc->setItem(row, 1, crcItem);
}

bool SafetyConfigurationSignatureForm::loadData()
{
    // Rows are appended by addRow, so the old ones must go first or a second load would show them
    // twice.
    tblCrc->setRowCount(0);
    if (!mDatabase)
        return true;
    // Only the low 16 bits are shown, the width of the CRC: a stored 0x11234 appears as 1234 in
    // hex digits.
    for (quint8 sub : mDatabase->getSubIndices(mLine, kSignatures, 1))
        addRow(sub, hexText(parseNumber(mDatabase->getSubIndexValue(mLine, kSignatures, sub)) & 0xFFFF, 4));
    return true;
}

// The order and width of the fields decide the CRC, so neither may change: communication sub-index
// 1 (one byte), 2 (two bytes), 3 (one byte), 5 and 6 (four bytes each), the entry count, then five
// bytes per mapping entry. Two mapping entries give 1 + 2 + 1 + 8 + 1 + 10 = 23 bytes.
QByteArray SafetyConfigurationSignatureForm::signatureBytes(quint8 srdo, bool& calculable)
{
    calculable = true;
    QByteArray bytes;
    if (!mDatabase)
        return bytes;
    // SRDO 1 has its communication object at 0x1301 and its mapping object at 0x1381.
    const quint16 comm = quint16(0x1300 + srdo);
    const quint16 mapping = quint16(0x1380 + srdo);
    const auto value = [this](quint16 index, quint8 sub) { return mDatabase->getSubIndexValue(mLine, index, sub); };
    bytes.append(char(parseNumber(value(comm, 1)) & 0xFF));
    const quint32 refresh = parseNumber(value(comm, 2));
    bytes.append(char(refresh & 0xFF));
    bytes.append(char((refresh >> 8) & 0xFF));
    bytes.append(char(parseNumber(value(comm, 3)) & 0xFF));
    quint32 cobIds[2];
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        // Base 0 accepts decimal and 0x notation. The signed conversion fails above 0x7FFFFFFF,
        // which is why a COB-ID with bit 31 set ends up as 0.
        const qint32 cobId = value(comm, quint8(5 + i)).trimmed().toInt(&ok, 0);
        cobIds[i] = ok ? quint32(cobId) : 0;
        if (cobIds[i] == 0)
            calculable = false;
    }
    appendLittleEndian(bytes, cobIds[0]);
    appendLittleEndian(bytes, cobIds[1]);
    // The entry count is one byte: the loop ends at 255 entries.
    const int entries = int(parseNumber(value(mapping, 0)) & 0xFF);
    bytes.append(char(entries));
    for (int sub = 1; sub <= entries; ++sub) {
        // The sub-index number is part of the covered data, so moving a mapping entry to another
        // position changes the signature.
        bytes.append(char(sub));
        appendLittleEndian(bytes, quint32(parseNumber64(value(mapping, quint8(sub))) & 0xFFFFFFFFu));
    }
    return bytes;
}

// Works bit by bit from the top. For the single byte 0x01 the register starts at 0x0100, reaches
// 0x8000 after seven shifts, and the eighth drops the top bit and leaves 0x1021. Empty input gives
// 0.
quint16 SafetyConfigurationSignatureForm::crc16(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (char byte : bytes) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

quint16 SafetyConfigurationSignatureForm::calculateSignature(quint8 srdo, bool& calculable)
{
    return crc16(signatureBytes(srdo, calculable));
}

void SafetyConfigurationSignatureForm::on_btnRecalc_clicked()
{
    tblCrc->setRowCount(0);
    if (!mDatabase)
        return;
    // The low byte of the index is the SRDO number: 0x1301 is 1 and 0x1340 is 64.
    for (quint16 index : mDatabase->getIndices(mLine, 0x1301, 0x1340)) {
        const quint8 srdo = quint8(index & 0xFF);
        bool calculable = false;
        const quint16 signature = calculateSignature(srdo, calculable);
        if (calculable)
            addRow(srdo, hexText(signature, 4));
        else
            addRow(srdo, tr("Cannot be calculated."),
                   tr("Either a COB-ID is 0 or contains a formular with the node-Id."));
    }
}

void SafetyConfigurationSignatureForm::on_btnTakeOver_clicked()
{
    const int answer = GuiHelper::showMessageBox(
        this, QCoreApplication::applicationName(),
        tr("Do you really want to take over these values into the sub indices?"), QString(),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon);
    if (answer != QMessageBox::Ok || !mDatabase)
        return;
    for (int row = 0; row < tblCrc->rowCount(); ++row) {
        const QTableWidgetItem* numberItem = tblCrc->item(row, 0);
        const QTableWidgetItem* crcItem = tblCrc->item(row, 1);
        if (!numberItem || !crcItem)
            continue;
        const QString text = crcItem->text();
        bool ok = false;
        // The conversion is only a test; the text is stored as it stands in the cell, in the
        // notation the user sees.
        text.trimmed().toUInt(&ok, 0);
        if (!ok)
            continue;
        const quint8 sub = quint8(parseNumber(numberItem->text()) & 0xFF);
        // An existing sub-index gets just a new value. A missing one needs a whole record, with
        // the signature as its default value.
        if (mDatabase->existsSubIndex(mLine, kSignatures, sub)) {
            mDatabase->setSubIndexValue(mLine, kSignatures, sub, text);
            continue;
        }
        ObjectDataBase::SUBINDEX_DATA_T record;
        record.name = tr("SRDO%1 Signature").arg(sub);
        record.datatype = 6;
        record.accesstype = QStringLiteral("rw");
        record.defaultvalue = text;
        mDatabase->addSubIndex(mLine, kSignatures, sub, record);
    }
}
