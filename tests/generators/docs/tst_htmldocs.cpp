/*
 * Generates HTML pages from the CANopen and J1939 fixtures and checks their text. Most tests go
 * through page(), which sets the implementation option, fills a new database, runs the matching
 * generator and returns the written page. The tests then search that text for exact fragments, so
 * a change of indentation or line feeds in the generators shows up here as well. Escaping, file
 * names and the failure on a blocked file are tested without page().
 */
#include "docs/htmlgenerator.h"
#include "docs/j1939htmlgenerator.h"
#include "docsfixture.h"
#include "objectdatabase.h"
#include "toolsettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The HTML pages of CANopen and J1939 lines: well-formed for an HTML parser,
// every table-of-contents link with its target, project text escaped.
class TestHtmlDocs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void escaping_data();
    void escaping();
    void canopenPage();
    void j1939Page();
    void implementationInfo();
    void fileName_data();
    void fileName();
    void unopenableFile();

private:
    QString page(bool j1939, bool implInfo = false);
    QTemporaryDir mDir;
    int mRuns = 0;
};

namespace {

// Returns the first capture group of each match, so the pattern needs one pair of parentheses.
// Duplicates are kept, which the check for repeated anchors in pages() relies on.
QStringList matches(const QString& text, const QString& pattern)
{
    QStringList result;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        result << it.next().captured(1);
    return result;
}

} // namespace

void TestHtmlDocs::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A failure here makes Qt Test skip all test functions, so page() can count on the directory.
    QVERIFY(mDir.isValid());
}

// Returns an empty string when the database, the fixture or the generator fails.
QString TestHtmlDocs::page(bool j1939, bool implInfo)
{
    {
        // The inner block destroys the QSettings object, which writes the value out before the
        // generator runs. Setting it on each call keeps the choice of an earlier page from leaking
        // into this one.
        QSettings settings = ToolSettings::settings();
        settings.setValue(QStringLiteral("General/implinfo"), implInfo ? 1 : 0);
    }
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return QString();
    bool filled = false;
    std::unique_ptr<HtmlGeneratorBase> generator;
    if (j1939) {
        filled = docsfixture::fillJ1939(db, 0);
        generator = std::make_unique<J1939HTMLGenerator>();
    } else {
        filled = docsfixture::fillCanopen(db, 0, true)
              && db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Smith & Sons <GmbH>"))
              && db.setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("first line\n\nthird <line>"));
        generator = std::make_unique<HTMLGenerator>();
    }
    // Numbers the project name (p1, p2 and so on), so each page gets its own file in the shared
    // directory.
    const QString base = QStringLiteral("p%1").arg(++mRuns);
    if (!filled || !docsfixture::run(*generator, db, mDir.path(), 0, false, base))
        return QString();
    return docsfixture::readText(generator->outputFilePath());
}

void TestHtmlDocs::pages_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::newRow("object dictionary") << false;
    QTest::newRow("PGN") << true;
}

void TestHtmlDocs::pages()
{
    QFETCH(bool, j1939);
    const QString text = page(j1939, true);
    QVERIFY(!text.isEmpty());

    // Every link of the table of contents has its target, and no target
    // is there twice.
    const QStringList links = matches(text, QStringLiteral("<a href=\"#([^\"]*)\">"));
    const QStringList ids = matches(text, QStringLiteral(" id=\"([^\"]*)\""));
    // Without a minimum, a page with no links at all would pass the loop below.
    QVERIFY(links.size() >= 4);
    for (const QString& link : links)
        QVERIFY2(ids.contains(link), qPrintable(link));
    // A set drops duplicates: the anchors 1, 1, 2 would give a size of 2 against 3.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());

    QProcess lint;
    // The lone dash makes xmllint read the page from standard input. A system without the tool
    // skips only this last part, as the anchors are checked by then.
    lint.start(QStringLiteral("xmllint"), { QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("-") });
    if (!lint.waitForStarted())
        QSKIP("xmllint is missing");
    lint.write(text.toUtf8());
    // Signals the end of input; xmllint would otherwise wait for more until the timeout of 30
    // seconds.
    lint.closeWriteChannel();
    QVERIFY(lint.waitForFinished(30000));
    const QString messages = QString::fromUtf8(lint.readAllStandardError());
    // Any text on standard error fails the page, even with exit code 0.
    QVERIFY2(lint.exitCode() == 0 && messages.isEmpty(), qPrintable(messages));
}

void TestHtmlDocs::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("markup") << "a & b < c > d \"e\"" << "a &amp; b &lt; c &gt; d &quot;e&quot;";
    // A carriage return followed by a line feed counts as one break, not two.
    QTest::newRow("line feed") << "one\ntwo\r\nthree" << "one<br>two<br>three";
    QTest::newRow("umlauts") << QString::fromUtf8("äÄöÖüÜß") << "&auml;&Auml;&ouml;&Ouml;&uuml;&Uuml;&szlig;";
    // The emoji takes two UTF-16 units, D83D and DE00, which must be joined into the one code
    // point 128512 instead of being written as two entities.
    QTest::newRow("other non-ASCII") << QString::fromUtf8("°€😀") << "&#176;&#8364;&#128512;";
    // The hex escape ends at the z; a following letter from a to f would be read as part of the
    // number.
    QTest::newRow("control") << QString::fromLatin1("a\x01z") << "a z";
}

void TestHtmlDocs::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(HtmlGeneratorBase::escapeHtml(text), html);
}

void TestHtmlDocs::canopenPage()
{
    const QString text = page(false);
    QVERIFY(text.contains(QLatin1String("   <td>Vendor name:Smith &amp; Sons &lt;GmbH&gt;</td>\n")));
    // The project comment is split at its line feeds, so its third line gets a cell of its own.
    QVERIFY(text.contains(QLatin1String("   <td>third &lt;line&gt;</td>\n")));
    // Anchors are the object index in decimal: 0x2002 is 8194.
    QVERIFY(text.contains(QLatin1String("<a href=\"#8194\">0x2002 Say &quot;hi&quot;, world</a><br>\n")));
    QVERIFY(text.contains(QLatin1String("    <td>a, b &amp; &lt;c&gt;<br>d</td>\n")));
    // Segment separators in the table of contents: before 0x2000 and 0x6000.
    QVERIFY(text.contains(QLatin1String("0x1018 Identity Object</a><br>\n<br>\n<a href=\"#8192\">")));
    QVERIFY(text.contains(QLatin1String("0x2002 Say &quot;hi&quot;, world</a><br>\n<br>\n<a href=\"#24576\">")));
    // Row colours alternate through the sub-object tables of an object.
    QVERIFY(text.contains(QLatin1String("id=\"4120\"> Object: 0x1018 Identity Object</th>\n   </tr>\n   <tr>\n"
                                        "    <td>Object Code</td>\n    <td>RECORD</td>\n   </tr>\n  </table>\n <br/>\n"
                                        "  <table border=\"1\" width=\"70%\">\n   <tr class=\"alt\">\n"
                                        "    <td style=\"font-weight:bold\">Sub </td>\n    <td style=\"font-weight:bold\">0x00</td>\n"
                                        "   </tr>\n   <tr>\n    <td>Name </td>\n")));
}

void TestHtmlDocs::j1939Page()
{
    const QString text = page(true);
    QVERIFY(text.contains(QLatin1String("<a href=\"#65296\">0xff10/65296 Engine speed (rpm)</a><br>\n")));
    // A group sent and received: two sections, two anchors.
    QVERIFY(text.contains(QLatin1String("<a href=\"#65265\">0xfef1/65265 Cruise</a><br>\n")));
    // Both directions share PGN 65265, so the received one takes the suffix _rx to keep the
    // anchors unique.
    QVERIFY(text.contains(QLatin1String("<a href=\"#65265_rx\">0xfef1/65265 Cruise echo</a><br>\n")));
    QVERIFY(text.contains(QLatin1String("    <td>Speed &amp; &lt;load&gt;</td>\n")));
    // The sections are not sorted by rising number: 65296 comes before 61184.
    QVERIFY(text.indexOf(QLatin1String("id=\"65296\"")) < text.indexOf(QLatin1String("id=\"61184\"")));
}

void TestHtmlDocs::implementationInfo()
{
    QVERIFY(!page(false).contains(QLatin1String("Implementation Type")));
    QVERIFY(!page(true).contains(QLatin1String("Variable Name")));
    const QString canopen = page(false, true);
    QVERIFY(canopen.contains(QLatin1String("    <td>Variable Name</td>\n    <td>g_value1</td>\n")));
    QVERIFY(page(true, true).contains(QLatin1String("    <td>Variable Name</td>\n    <td>v_5296</td>\n")));
}

void TestHtmlDocs::fileName_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << false << "" << "proj.html";
    QTest::newRow("suffix") << false << "_co" << "proj_co.html";
    // The line number goes between project name and suffix, and only in a multi-line project.
    QTest::newRow("multi-line with suffix") << true << "_co" << "proj_2_co.html";
}

void TestHtmlDocs::fileName()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    QTemporaryDir dir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T()));
    HTMLGenerator generator;
    generator.setFileNameSuffix(suffix);
    QVERIFY(docsfixture::run(generator, db, dir.path(), 2, multiLine));
    QVERIFY(QFileInfo::exists(dir.filePath(name)));
}

void TestHtmlDocs::unopenableFile()
{
    QTemporaryDir dir;
    J1939HTMLGenerator generator;
    QString error;
    QVERIFY2(docsfixture::failsOnBlockedFile(generator, dir.path(), QStringLiteral("proj.html"), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestHtmlDocs)
#include "tst_htmldocs.moc"
