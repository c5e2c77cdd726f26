#include <QSignalSpy>
#include <QTest>

#include <tipoftheday.h>
#include <testpaths.h>

#include <QCheckBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTextBrowser>

namespace {

QString tipFile(const char* name)
{
    return TestPaths::fixturesDir() + QStringLiteral("/tips/") + QLatin1String(name);
}

struct Shown
{
    explicit Shown(TipOfTheDay& dialog)
        : text(dialog.findChild<QTextBrowser*>(QStringLiteral("textBrowser"))->toPlainText())
        , html(dialog.findChild<QTextBrowser*>(QStringLiteral("textBrowser"))->toHtml())
    {
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("imgLabel"));
        picture = !label->isHidden();
        animated = label->movie() != nullptr && picture;
        pixmap = label->pixmap();
    }
    QString text;
    QString html;
    bool picture;
    bool animated;
    QPixmap pixmap;
};

void click(TipOfTheDay& dialog, const char* button)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

} // namespace

class TestTipOfTheDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tips_data();
    void tips();
    void startsAfterTheLastTip_data();
    void startsAfterTheLastTip();
    void navigationWraps();
    void closeHandsBackTheValues_data();
    void closeHandsBackTheValues();
    void unreadableFile();
    void fileWithoutTips();
};

void TestTipOfTheDay::tips_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture"); // "", "still", "animated"
    QTest::addColumn<int>("pictureHeight");

    QTest::newRow("text and picture") << 0 << "Use the search box" << "still" << 16;
    QTest::newRow("middle parts ignored, name simplified") << 1 << "a" << "" << 0; // "two words" is no resource
    QTest::newRow("HTML, empty picture name") << 2 << "Bold tips are rich text" << "" << 0;
    QTest::newRow("animation") << 3 << "Animated" << "animated" << 0;
    QTest::newRow("upper-case GIF is a still picture") << 4 << "Still" << "still" << 1;
    QTest::newRow("tall picture scaled") << 5 << "Tall" << "still" << 440;
    QTest::newRow("no semicolon") << 6 << "A tip without a picture" << "" << 0;
}

void TestTipOfTheDay::tips()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    QFETCH(int, pictureHeight);

    // The dialog shows the tip after the last one shown.
    TipOfTheDay dialog(tipFile("tips.txt"), true, static_cast<quint8>(index == 0 ? 255 : index - 1));
    QCOMPARE(dialog.tipCount(), 7);
    QCOMPARE(int(dialog.currentTip()), index);
    const Shown shown(dialog);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.picture, !picture.isEmpty());
    QCOMPARE(shown.animated, picture == QLatin1String("animated"));
    if (picture == QLatin1String("still"))
        QCOMPARE(shown.pixmap.height(), pictureHeight);
    if (index == 2)
        QVERIFY(shown.html.contains(QLatin1String("font-weight:700")));
}

void TestTipOfTheDay::startsAfterTheLastTip_data()
{
    QTest::addColumn<int>("lastTip");
    QTest::addColumn<int>("shown");

    QTest::newRow("first") << 0 << 1;
    QTest::newRow("last tip: back to the first") << 6 << 0;
    QTest::newRow("beyond the tips") << 200 << 0;
}

void TestTipOfTheDay::startsAfterTheLastTip()
{
    QFETCH(int, lastTip);
    QFETCH(int, shown);
    TipOfTheDay dialog(tipFile("tips.txt"), false, static_cast<quint8>(lastTip));
    QCOMPARE(int(dialog.currentTip()), shown);
}

void TestTipOfTheDay::navigationWraps()
{
    TipOfTheDay dialog(tipFile("tips.txt"), false, 5);
    QCOMPARE(int(dialog.currentTip()), 6);
    click(dialog, "btnNext");
    QCOMPARE(int(dialog.currentTip()), 0);
    QCOMPARE(Shown(dialog).text, QStringLiteral("Use the search box"));
    click(dialog, "btnPrev");
    QCOMPARE(int(dialog.currentTip()), 6);
    click(dialog, "btnPrev");
    QCOMPARE(int(dialog.currentTip()), 5);
}

void TestTipOfTheDay::closeHandsBackTheValues_data()
{
    QTest::addColumn<bool>("showOnStartup");
    QTest::newRow("keep showing") << true;
    QTest::newRow("no more tips") << false;
}

void TestTipOfTheDay::closeHandsBackTheValues()
{
    QFETCH(bool, showOnStartup);
    TipOfTheDay dialog(tipFile("tips.txt"), !showOnStartup, 1);
    QSignalSpy values(&dialog, &TipOfTheDay::newTipValues);
    dialog.show();
    dialog.findChild<QCheckBox*>(QStringLiteral("checkBox"))->setChecked(showOnStartup);
    click(dialog, "btnNext");
    click(dialog, "btnClose");
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().at(0).value<quint8>(), quint8(3));
    QCOMPARE(values.first().at(1).toBool(), showOnStartup);
    QVERIFY(!dialog.isVisible());
}

void TestTipOfTheDay::unreadableFile()
{
    TipOfTheDay dialog(tipFile("missing.txt"), true, 0);
    QCOMPARE(dialog.tipCount(), 0);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("imgLabel"))->text(), QStringLiteral("placeholdertext"));
    dialog.show();
    click(dialog, "btnNext");
    QVERIFY(!dialog.isVisible());
    dialog.show();
    click(dialog, "btnPrev");
    QVERIFY(!dialog.isVisible());
}

void TestTipOfTheDay::fileWithoutTips()
{
    TipOfTheDay dialog(tipFile("empty.txt"), true, 0);
    QCOMPARE(dialog.tipCount(), 0);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("imgLabel"))->text(), QStringLiteral("placeholdertext"));
}

QTEST_MAIN(TestTipOfTheDay)
#include "tst_tipoftheday.moc"
