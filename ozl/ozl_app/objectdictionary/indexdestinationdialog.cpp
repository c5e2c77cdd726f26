/*
 * Asks for the name and the destination index of an object to paste. OK turns the text into an
 * index or a refusal, while Cancel clears both. Either way the dialog only hides, so the caller
 * reads the results from the object afterwards.
 */
#include "objectdictionary/indexdestinationdialog.h"

#include "framework/destinationform.h"

#include <QDialogButtonBox>
#include <QLineEdit>

IndexDestinationDialog::IndexDestinationDialog(QString name, quint16 index, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IndexDestinationDialog"));
    DestinationForm::build(this, tr("Object to paste:"), tr(" Destination Index:"), edtName, edtObject, buttonBox);
    resize(300, 100);
    edtName->setText(name);
    edtObject->setText(tr("0x%1").arg(index, 4, 16, QLatin1Char('0')));
    // The destination is what the user most often changes.
    edtObject->setFocus(Qt::OtherFocusReason);
    edtObject->selectAll();
    QMetaObject::connectSlotsByName(this);
}

void IndexDestinationDialog::on_buttonBox_accepted()
{
    mName = edtName->text();
    bool ok = false;
    const QString typed = edtObject->text().trimmed();
    // Base 0 goes by the prefix: "0x2000" reads as 8192, "2000" as decimal 2000 and "010" as octal
    // 8.
    const quint64 value = typed.toULongLong(&ok, 0);
    mIndex = ok && value <= 0xFFFF ? quint16(value) : 0;
    mRefusal.clear();
    if (!ok)
        mRefusal = tr("The destination \"%1\" is no index.").arg(typed);
    else if (value > 0xFFFF)
        mRefusal = tr("The index %1 lies outside the object dictionary.").arg(typed);
    hide();
}

void IndexDestinationDialog::on_buttonBox_rejected()
{
    mIndex = 0;
    mRefusal.clear();
    hide();
}
