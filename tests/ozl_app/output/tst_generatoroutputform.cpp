/*
 * Tests the logging page of the generator output: how messages turn into links, which signal a
 * clicked link emits, and how the log is indented, read back, cleared and copied. The link tests
 * and the click tests meet in the target text, a line number, " - " and an object address. The
 * form keeps state between messages, because a "Checking line" heading decides which line later
 * objects belong to. For that reason the tests create their own form and log in a fixed order.
 */
#include "output/generatoroutputform.h"
#include "shell/guioutputhandler.h"
#include "guitestsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

class TestGeneratorOutputForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void links_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("linked");
        QTest::newRow("sub-object on line 2")
            << "Checking line 2" << "Warning: Object 0x1A00-0x01: x"
            << "Warning: Line 2 -  Object <a href=\"2 - 0x1A00-0x01\">0x1A00-0x01</a>: x";
        QTest::newRow("object on line 0")
            << "" << "Object 0x1000 does not exist" << "Object <a href=\"0 - 0x1000\">0x1000</a> does not exist";
        // An address written with a colon gets no link at all, not even one to object 0x1000.
        QTest::newRow("sub-index after a colon")
            << "" << "Object 0x1000:02 bad" << "Object 0x1000:02 bad";
        QTest::newRow("dash later in the text is not the sub-index")
            << "" << "Object 0x2000 maps 0x3000-0x01" << "Object <a href=\"0 - 0x2000\">0x2000</a> maps 0x3000-0x01";
        // The heading has no readable number, so the form cannot tell which line is meant and
        // leaves the object unlinked.
        QTest::newRow("unknown line")
            << "Checking line x" << "Object 0x2000 bad" << "Object 0x2000 bad";
        QTest::newRow("keyword") << "" << "The manufacturer ID is 0"
            << "<a href=\"Manufacturer Code\">The manufacturer ID</a> is 0";
        // The leading strong tag is kept as markup, while angle brackets, ampersands and quotes in
        // the rest are escaped and show up as plain characters.
        QTest::newRow("project text is escaped")
            << "" << "<strong>Error: </strong>Name <b onclick=x> & \"q\""
            << "<strong>Error: </strong>Name &lt;b onclick=x&gt; &amp; &quot;q&quot;";
    }
    void links()
    {
        QFETCH(QString, heading);
        QFETCH(QString, message);
        QFETCH(QString, linked);
        GeneratorOutputForm form;
        // The heading goes through appendLogging because that is where the form picks up the line;
        // linkedText then only converts the message.
        if (!heading.isEmpty())
            form.appendLogging(heading);
        QCOMPARE(form.linkedText(message), linked);
    }

    void clicksNavigate_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("sub-object") << "2 - 0x1A00-0x01" << "sub" << QVariantList{2, 0x1A00, 1};
        QTest::newRow("object") << "0 - 0x1000" << "object" << QVariantList{0, 0x1000};
        // The dash in this keyword has no blanks around it, so the text is a search term and not a
        // line with an object.
        QTest::newRow("keyword") << "Node-Id" << "search" << QVariantList{"Node-Id"};
        QTest::newRow("one part") << "Industry Group" << "search" << QVariantList{"Industry Group"};
        QTest::newRow("bad sub-index") << "3 - 0x2000-0xZZ" << "object" << QVariantList{3, 0x2000};
    }
    void clicksNavigate()
    {
        QFETCH(QString, target);
        QFETCH(QString, signal);
        QFETCH(QVariantList, arguments);
        GeneratorOutputForm form;
        QSignalSpy object(&form, &GeneratorOutputForm::gotoObject);
        QSignalSpy sub(&form, &GeneratorOutputForm::goToSubobj);
        QSignalSpy search(&form, &GeneratorOutputForm::searchRequest);
        form.on_tbLogging_anchorClicked(QUrl(target));
        QSignalSpy* fired = signal == "sub" ? &sub : signal == "object" ? &object : &search;
        // A total of one proves that the other two signals stayed silent; the next check then
        // proves that the right one fired.
        QCOMPARE(object.size() + sub.size() + search.size(), 1);
        QCOMPARE(fired->size(), 1);
        const QList<QVariant> got = fired->first();
        for (int i = 0; i < arguments.size(); ++i) {
            // The table holds plain ints while the signals carry narrower types such as uchar and
            // ushort, so numbers are compared after conversion to unsigned.
            if (arguments.at(i).typeId() == QMetaType::QString)
                QCOMPARE(got.at(i).toString(), arguments.at(i).toString());
            else
                QCOMPARE(got.at(i).toUInt(), arguments.at(i).toUInt());
        }
    }

    void aLoggedLinkClickedGoesToTheSubObject()
    {
        GeneratorOutputForm form;
        form.appendLogging("Check of model consistency started");
        form.appendLogging("Checking line 2");
        form.appendLogging("Warning: Object 0x1A00-0x01: x");
        // Reading the HTML back from the browser shows that the target survives insertion into the
        // document with its blanks intact, and the same text is then used for the click.
        const QString html = form.browser()->toHtml();
        QVERIFY2(html.contains("href=\"2 - 0x1A00-0x01\""), qPrintable(html));
        QSignalSpy sub(&form, &GeneratorOutputForm::goToSubobj);
        form.on_tbLogging_anchorClicked(QUrl("2 - 0x1A00-0x01"));
        QCOMPARE(sub.size(), 1);
        QCOMPARE(sub.first().at(0).value<uchar>(), uchar(2));
        QCOMPARE(sub.first().at(1).value<ushort>(), ushort(0x1A00));
        QCOMPARE(sub.first().at(2).value<uchar>(), uchar(1));
    }

    void checkMessagesAreIndentedUnderTheirLine()
    {
        GeneratorOutputForm form;
        form.appendLogging("Check of model consistency started");
        form.appendLogging("Checking line 1");
        form.appendLogging("Warning: something");
        form.appendLogging("Check of model consistency finished");
        form.appendLogging("after the check");
        QTextDocument* doc = form.browser()->document();
        QList<qreal> indents;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            indents << block.blockFormat().textIndent();
        // Only the last five blocks count, one for each appended message, so blocks already in the
        // document do not matter. The closing "finished" message is still indented by 20; the
        // indent ends with the message after it.
        QCOMPARE(indents.mid(indents.size() - 5), (QList<qreal>{0, 0, 20, 20, 0}));
    }

    void stampedPlainTextAndLeadingLineFeed()
    {
        GeneratorOutputForm form;
        GUIOutputHandler handler;
        handler.setOutputPage(&form);
        handler.appendLogging(QVariant("\nObject 0x1000 does not exist"));
        handler.appendLoggingRaw(QVariant("raw <text>"));
        const QStringList lines = handler.getLogging().split('\n');
        // The leading line feed yields an empty first line, and the time stamp follows it directly
        // before the text. The raw message makes the third line and has no stamp.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).isEmpty());
        QVERIFY2(lines.at(1).endsWith(": Object 0x1000 does not exist"), qPrintable(lines.at(1)));
        QCOMPARE(lines.at(2), QStringLiteral("raw <text>"));
        // The handler has no separate copy to clear: emptying the form empties what getLogging
        // returns.
        form.clearLogging();
        QVERIFY(handler.getLogging().isEmpty());
    }

    void controlKeysCopyOnceTheFilterIsInstalled()
    {
        GeneratorOutputForm form;
        form.clearLogging();
        form.appendLogging("copy me");
        form.browser()->selectAll();
        // The clipboard is emptied first, so the text found later can only come from the key
        // press. Ctrl+A in a plain text browser selects without copying, so this covers the extra
        // key handling of the form.
        QApplication::clipboard()->clear();
        QTest::keyClick(form.browser(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->text().contains("copy me"));
    }
};

QTEST_MAIN(TestGeneratorOutputForm)
#include "tst_generatoroutputform.moc"
