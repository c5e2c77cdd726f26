/*
 * Converts one number between several text fields. Each slot parses its own field and writes the
 * others with setText, which triggers their slots in turn; these compute the same number, and the
 * chain ends once no text changes any more. The slots are connected by their names in setupUi, so
 * renaming a slot or a field breaks the link.
 */
#include "dizirivevurodialog.h"
#include "ui_dizirivevurodialog.h"

namespace {

// Runs during static initialisation, so the type can be found by name before any dialog exists.
const int registered = qRegisterMetaType<DizirivevuroDialog*>("DizirivevuroDialog*");

} // namespace

DizirivevuroDialog::DizirivevuroDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DizirivevuroDialog>())
{
    Q_UNUSED(registered)
    ui->setupUi(this);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

DizirivevuroDialog::~DizirivevuroDialog() = default;

quint64 DizirivevuroDialog::characterValue(const QString& text)
{
    // Characters outside Latin-1 become '?'.
    const QByteArray codes = text.toLatin1();
    quint64 sum = 0;
    // "AB" gives 0x41 + (0x42 << 8) = 0x4241, or 16961. The cast to uchar keeps codes from 0x80 up
    // from turning negative.
    for (qsizetype i = 0; i < codes.size(); ++i)
        sum += static_cast<quint64>(static_cast<uchar>(codes.at(i))) << ((8 * i) % 64);
    return sum;
}

void DizirivevuroDialog::on_edtbin_textChanged(const QString& text)
{
    bool ok = false;
    // Fails for empty text, foreign digits and values above 64 bits.
    const quint64 value = text.toULongLong(&ok, 2);
    if (!ok)
        return;
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtHex->setText(QString::number(value, 16));
}

void DizirivevuroDialog::on_edtDec_textChanged(const QString& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    if (!ok)
        return;
    ui->edtHex->setText(QString::number(value, 16));
    ui->edtbin->setText(QString::number(value, 2));
}

void DizirivevuroDialog::on_edtHex_textChanged(const QString& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
    if (!ok)
        return;
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtbin->setText(QString::number(value, 2));
}

// Unlike the other slots this one cannot fail; empty text gives 0.
void DizirivevuroDialog::on_edtAscii_textChanged(const QString& text)
{
    const quint64 value = characterValue(text);
    ui->edtHex->setText(QString::number(value, 16));
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtbin->setText(QString::number(value, 2));
}
