#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DizirivevuroDialog;
}

// "Value Converter": one unsigned 64-bit number in base 2 ("edtbin"), 10
// ("edtDec") and 16 ("edtHex", lower case, no prefix); editing one field
// updates the other two, a text that does not convert changes nothing. The
// characters field ("edtAscii") shows the number its Latin-1 codes form,
// first character in the lowest byte (the ninth adds into the lowest byte
// again); the other fields never write it.
//
// The class is not exported; it is registered as the meta-type
// "DizirivevuroDialog*" and created through its meta-object:
//   QMetaType::fromName("DizirivevuroDialog*").metaObject()
//       ->newInstance(Q_ARG(QWidget*, parent))
class DizirivevuroDialog : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit DizirivevuroDialog(QWidget* parent = nullptr);
    ~DizirivevuroDialog() override;

    // The value of a text of characters.
    static quint64 characterValue(const QString& text);

private slots:
    void on_edtbin_textChanged(const QString& text);
    void on_edtDec_textChanged(const QString& text);
    void on_edtHex_textChanged(const QString& text);
    void on_edtAscii_textChanged(const QString& text);

private:
    std::unique_ptr<Ui::DizirivevuroDialog> ui;
};

Q_DECLARE_METATYPE(DizirivevuroDialog*)
