/*
 * Drives the protocol choice and the CAN identifier entry through their own widgets and checks
 * what they hand back. The tests with a _data function are table driven: Qt Test runs the function
 * of the same name once per row. exec() blocks in its own event loop, so the click or key that
 * ends a dialog is queued with a zero timer before exec() is called. An accepted protocol is also
 * written to a fresh database and read back, which ties the button, the stored code and the
 * selector text together.
 */
#include "rawcan/addcaniddialog.h"
#include "guitestsupport.h"
#include "shell/selectprotocoldialog.h"
#include "framework/linetypeinfo.h"
#include "objectdatabase.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

class TestLineDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void protocolButtons_data()
    {
        QTest::addColumn<LineType>("type");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<int>("stored");
        // The numbers are what a saved project holds for the line, so a change to them changes how
        // existing projects are read.
        QTest::newRow("CANopen") << LineType::CANopen << "CANopen" << 1;
        QTest::newRow("J1939") << LineType::J1939 << "J1939" << 2;
        QTest::newRow("raw CAN") << LineType::RawCan << "raw CAN" << 4;
        QTest::newRow("both") << LineType::CANopenJ1939 << "both" << 5;
        QTest::newRow("CANopen + CAN") << LineType::CANopenRawCan << "CANopen + CAN" << 6;
        QTest::newRow("J1939 + CAN") << LineType::J1939RawCan << "J1939 + CAN" << 7;
    }
    // Each button gives its line type, which the window stores as the
    // line's code and names in the line selector.
    void protocolButtons()
    {
        QFETCH(LineType, type);
        QFETCH(QString, selector);
        QFETCH(int, stored);
        SelectProtocolDialog dialog;
        dialog.setTitle("Select CAN protocol for line 3:");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select CAN protocol for line 3:"));
        QPushButton* button = dialog.button(type);
        QVERIFY(button);
        // Queued before exec() so that it fires once the dialog's loop runs; a direct click here
        // would come before exec() and leave it waiting.
        QTimer::singleShot(0, button, &QPushButton::click);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.getProtocol(), type);
        QCOMPARE(LineTypeInfo::selectorText(type), selector);

        ObjectDataBase database;
        database.createNewDataBase();
        LineTypeInfo::setLineType(&database, 3, dialog.getProtocol());
        QCOMPARE(database.getGeneralSetting("line3type"), QString::number(stored));
        QCOMPARE(LineTypeInfo::lineType(&database, 3), type);
    }

    // Escape ends exec() without a protocol button having been pressed, so the dialog has to
    // report None, for which the selector has no text.
    void escapeGivesNoProtocol()
    {
        SelectProtocolDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        dialog.exec();
        QCOMPARE(dialog.getProtocol(), LineType::None);
        QCOMPARE(dialog.button(LineType::RawCan)->text(), QStringLiteral("CAN only"));
        QVERIFY(LineTypeInfo::selectorText(LineType::None).isEmpty());
    }

    void canIdentifier_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("transmit");
        QTest::addColumn<int>("spinValue");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<int>("direction");
        QTest::newRow("standard tx") << "123" << false << true << 0x123 << "123" << 0x123u << 0x55;
        // The extended box adds bit 29 to the identifier: 0x123 becomes 0x20000123, while the spin
        // box still shows 0x123.
        QTest::newRow("extended") << "123" << true << true << 0x123 << "123" << 0x20000123u << 0x55;
        QTest::newRow("29 bits") << "1FFFFFFF" << false << false << 0x1FFFFFFF << "1fffffff" << 0x1FFFFFFFu << 0x77;
        // 0x3FFFFFFF needs 30 bits; it is cut to the largest 29-bit value, 0x1FFFFFFF, and the
        // text follows.
        QTest::newRow("clamped") << "3FFFFFFF" << false << true << 0x1FFFFFFF << "1fffffff" << 0x1FFFFFFFu << 0x55;
        // The size of the number does not set the extended flag; 0x800 without the box stays
        // 0x800.
        QTest::newRow("above 0x7FF without extended") << "800" << false << true << 0x800 << "800" << 0x800u << 0x55;
        QTest::newRow("canonical form") << "1AB" << false << true << 0x1AB << "1ab" << 0x1ABu << 0x55;
    }
    void canIdentifier()
    {
        QFETCH(QString, hex);
        QFETCH(bool, extended);
        QFETCH(bool, transmit);
        QFETCH(int, spinValue);
        QFETCH(QString, shown);
        QFETCH(quint32, id);
        QFETCH(int, direction);
        AddCANIDDialog dialog;
        dialog.setTransmit(transmit);
        dialog.leSPN->setText(hex);
        // Typing alone must already update the spin box and rewrite the text in lower case, before
        // OK is pressed: "1AB" gives 0x1AB and reads "1ab".
        QCOMPARE(dialog.spCANID->value(), spinValue);
        QCOMPARE(dialog.leSPN->text(), shown);
        dialog.cbExtended->setChecked(extended);
        dialog.edtName->setText("Motor");
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.buttonBox->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        quint8 dir = 0;
        QCOMPARE(dialog.getCanId(dir), id);
        QCOMPARE(int(dir), direction);
        QCOMPARE(dialog.getName(), QStringLiteral("Motor"));
    }
};

QTEST_MAIN(TestLineDialogs)
#include "tst_linedialogs.moc"
