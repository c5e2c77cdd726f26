/*
 * Drives a value converter dialog from outside and checks that text put into one of its number or
 * character fields shows up converted in the others. The dialog is made from the name of its
 * meta-type and its widgets are found by object name, so these names are part of what is tested.
 * typing_data() supplies the rows, and typing() builds a new dialog for each, so no text is left
 * over from the row before.
 */
#include <QTest>

#include <fennix.h>

#include <QDialog>
#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>

namespace {

// The dialog is created the way the program does: through its meta-type.
QDialog* createConverter()
{
    // The pointer type must be registered under exactly this name, star included, or the callers'
    // QVERIFY fails.
    const QMetaType type = QMetaType::fromName("DizirivevuroDialog*");
    if (!type.isValid() || !type.metaObject())
        return nullptr;
    // newInstance() finds only a constructor marked Q_INVOKABLE. The parent is null, so the caller
    // owns the dialog.
    return qobject_cast<QDialog*>(type.metaObject()->newInstance(Q_ARG(QWidget*, nullptr)));
}

} // namespace

class TestValueConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createdThroughItsMetaType();
    void typing_data();
    void typing();
    void closeButton();
};

void TestValueConverter::createdThroughItsMetaType()
{
    QCOMPARE(Fennix::version, QStringLiteral("0.9"));
    std::unique_ptr<QDialog> dialog(createConverter());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Value Converter"));
    QCOMPARE(dialog->size(), QSize(400, 195));
}

void TestValueConverter::typing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("hex");

    const QString all64 = QStringLiteral("1").repeated(64);
    QTest::newRow("decimal 255") << "edtDec" << "255" << "11111111" << "255" << "ff";
    // The typed field is rewritten too: 010 is read as ten, not as octal eight, and becomes 10.
    QTest::newRow("decimal rewritten through the chain") << "edtDec" << "010" << "1010" << "10" << "a";
    QTest::newRow("hex without prefix") << "edtHex" << "FF" << "11111111" << "255" << "ff";
    QTest::newRow("hex with prefix") << "edtHex" << "0x1f" << "11111" << "31" << "1f";
    QTest::newRow("binary") << "edtbin" << "101" << "101" << "5" << "5";
    QTest::newRow("no binary digit") << "edtbin" << "2" << "2" << "" << "";
    QTest::newRow("largest 64-bit value") << "edtDec" << "18446744073709551615" << all64 << "18446744073709551615"
                                          << "ffffffffffffffff";
    // One more than 64 bits can hold: the typed text stays and the other fields are empty.
    QTest::newRow("above 64 bits") << "edtDec" << "18446744073709551616" << "" << "18446744073709551616" << "";
    QTest::newRow("hex above 64 bits") << "edtHex" << "1ffffffffffffffff" << "" << "" << "1ffffffffffffffff";
    QTest::newRow("wrong hex digit") << "edtHex" << "fg" << "" << "" << "fg";
    // The first character is the lowest byte: 0x42 * 256 + 0x41 = 16961.
    QTest::newRow("characters AB") << "edtAscii" << "AB" << "100001001000001" << "16961" << "4241";
    // The ninth character is added to the byte of the first: 0x41 + 0x42 = 0x83.
    QTest::newRow("nine characters wrap into the lowest byte") << "edtAscii" << "AAAAAAAAB"
                                                               << "100000101000001010000010100000101000001010000010100000110000011"
                                                               << "4702111234474983811" << "4141414141414183";
    QTest::newRow("outside Latin-1 counts as ?") << "edtAscii" << QString(QChar(0x20AC)) << "111111" << "63" << "3f";
}

void TestValueConverter::typing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, bin);
    QFETCH(QString, dec);
    QFETCH(QString, hex);

    std::unique_ptr<QDialog> dialog(createConverter());
    QVERIFY(dialog);
    auto* target = dialog->findChild<QLineEdit*>(field);
    QVERIFY(target);
    // setText() emits textChanged but not textEdited, so the conversion has to react to the
    // former.
    target->setText(typed);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edtbin"))->text(), bin);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edtDec"))->text(), dec);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edtHex"))->text(), hex);
    if (field != QLatin1String("edtAscii"))
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("edtAscii"))->text().isEmpty());
}

void TestValueConverter::closeButton()
{
    std::unique_ptr<QDialog> dialog(createConverter());
    QVERIFY(dialog);
    // Without show() the last check would hold even if the button did nothing.
    dialog->show();
    QLineEdit* ascii = dialog->findChild<QLineEdit*>(QStringLiteral("edtAscii"));
    // Text goes in first because clearing an already empty field emits no textChanged.
    ascii->setText(QStringLiteral("A"));
    ascii->clear(); // an empty characters field gives 0 everywhere
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edtDec"))->text(), QStringLiteral("0"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestValueConverter)
#include "tst_valueconverter.moc"
