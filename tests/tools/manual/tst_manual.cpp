#include "edition.h"
#include "framework/pageregistry.h"
#include "guitestsupport.h"
#include "manualdocument.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

QString manualSource()
{
    return TestPaths::sourceDir() + QStringLiteral("/docs/manual.md");
}

QString docFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/doc");
}

// The tool-box pages without a section of their own (a heading of the
// page's title), and the help topics without their anchor.
QStringList missingSections(const ManualDocument& manual)
{
    QStringList titles;
    QStringList anchors;
    for (const ManualDocument::Section& section : manual.sections()) {
        titles << section.title;
        anchors << section.anchor;
    }
    QStringList missing;
    for (const PageRegistration& page : PageRegistry::pages()) {
        if (!titles.contains(QLatin1String(page.title)))
            missing << QLatin1String(page.title);
        if (page.helpTopic && !anchors.contains(QLatin1String(page.helpTopic)))
            missing << QStringLiteral("{#%1}").arg(QLatin1String(page.helpTopic));
    }
    return missing;
}

// The pages of a PDF: its page objects, which must be as many as the page
// tree counts.
int pdfPages(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"));
    const QString text = QString::fromLatin1(pdf);
    int objects = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++objects;
    const QRegularExpressionMatch counted = count.match(text);
    if (!counted.hasMatch() || counted.captured(1).toInt() != objects)
        return -1;
    return objects;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // Read before rendering: every tool-box page the registry knows has its
    // section, and each help topic its anchor.
    void everyPageHasItsSection()
    {
        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(manualSource(), &error), qPrintable(error));
        QVERIFY(!PageRegistry::pages().isEmpty());
        const QStringList missing = missingSections(manual);
        QVERIFY2(missing.isEmpty(), qPrintable("docs/manual.md has no section for " + missing.join(", ")));
    }

    // A page registered without a section is found missing.
    void aNewPageWithoutSectionIsMissing()
    {
        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(manualSource(), &error), qPrintable(error));
        PageRegistration page = PageRegistration::of("Made-up Page", 99, {PagePlacement::fixedAt(99)},
                                                     [](QWidget*) -> QWidget* { return nullptr; });
        page.helpTopic = "MadeUpTopic";
        PageRegistry::registerPage(page);
        const QStringList missing = missingSections(manual);
        PageRegistry::unregisterPage("Made-up Page");
        QCOMPARE(missing, (QStringList{"Made-up Page", "{#MadeUpTopic}"}));
    }

    // "{#Name}" names a heading's anchor and leaves its title; other
    // headings get one made of their text; pictures are at most a page wide.
    void headingsAnchorsAndPictures()
    {
        QTemporaryDir dir;
        QImage wide(1000, 500, QImage::Format_RGB32);
        wide.fill(Qt::white);
        QVERIFY(QDir(dir.path()).mkdir("images"));
        QVERIFY(wide.save(dir.filePath("images/wide.png")));
        const QString path = writeFile(dir, "m.md",
                                       "# First Chapter\n\nText.\n\n## Common Settings {#GeneralSettings}\n\n"
                                       "![A window](images/wide.png)\n\n```\n## not a heading {#No}\n```\n\n"
                                       "### C++ & Qt: 6.4\n");
        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(path, &error), qPrintable(error));
        QStringList sections;
        for (const ManualDocument::Section& section : manual.sections())
            sections << QStringLiteral("%1 %2 #%3").arg(section.level).arg(section.title, section.anchor);
        QCOMPARE(sections, (QStringList{"1 First Chapter #first-chapter", "2 Common Settings #GeneralSettings",
                                        "3 C++ & Qt: 6.4 #c-qt-6-4"}));
        QCOMPARE(manual.pictures(), QStringList{"images/wide.png"});
        QVERIFY(manual.document()->toPlainText().contains("## not a heading {#No}"));
        bool sized = false;
        for (QTextBlock block = manual.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat()) {
                    QCOMPARE(format.toImageFormat().width(), qreal(ManualDocument::kPictureWidth));
                    QCOMPARE(format.toImageFormat().height(), qreal(ManualDocument::kPictureWidth) / 2);
                    sized = true;
                }
            }
        }
        QVERIFY(sized);

        // The HTML keeps the anchors, links its contents to them and has
        // the pictures beside it.
        QTemporaryDir out;
        QVERIFY2(manual.writeHtml(out.filePath("help.html"), {"Tool", "User Manual", "Version 1"}, &error),
                 qPrintable(error));
        QFile html(out.filePath("help.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray text = html.readAll();
        for (const char* expected : {"<a name=\"GeneralSettings\"></a>", "<a href=\"#GeneralSettings\">",
                                     "<a name=\"_top\"></a>", "src=\"images/wide.png\"", "1.1  Common Settings"})
            QVERIFY2(text.contains(expected), expected);
        QVERIFY(QFileInfo::exists(out.filePath("images/wide.png")));
    }

    void unreadableManuals_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing picture") << QByteArray("# A\n\n![x](images/none.png)\n")
                                         << "the picture images/none.png cannot be read";
        QTest::newRow("anchor twice") << QByteArray("# A {#Same}\n\n## B {#Same}\n")
                                      << "two headings have the anchor \"Same\" (the second is \"B\")";
        QTest::newRow("made anchor twice") << QByteArray("# Files\n\n## Files\n")
                                           << "two headings have the anchor \"files\" (the second is \"Files\")";
    }
    void unreadableManuals()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "m.md", markdown);
        ManualDocument manual;
        QString reason;
        QVERIFY(!manual.load(path, &reason));
        QCOMPARE(reason, path + ": " + error);
        QVERIFY(!manual.load(dir.filePath("absent.md"), &reason));
        QVERIFY2(reason.startsWith(dir.filePath("absent.md") + " cannot be read"), qPrintable(reason));
    }

    // The build rendered the manual under every file name Help > Manual
    // opens in an edition, and the HTML the help viewer reads.
    void theBuildRenderedTheManuals()
    {
        QStringList files;
        for (const Edition edition : EditionInfo::choosable())
            files << EditionInfo::of(edition).manualFiles("en");
        files.removeDuplicates();
        QVERIFY(files.contains("manual_08372_en.pdf"));
        for (const QString& name : files) {
            QFile pdf(docFolder() + '/' + name);
            QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
            const QByteArray content = pdf.readAll();
            QVERIFY(content.startsWith("%PDF-"));
            const int pages = pdfPages(content);
            QVERIFY2(pages > 15, qPrintable(QStringLiteral("%1: %2 pages").arg(name).arg(pages)));
        }

        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(manualSource(), &error), qPrintable(error));
        QFile html(docFolder() + '/' + EditionInfo::helpFile("en"));
        QVERIFY2(html.open(QIODevice::ReadOnly), qPrintable(html.fileName()));
        const QByteArray text = html.readAll();
        for (const ManualDocument::Section& section : manual.sections())
            QVERIFY2(text.contains("<a name=\"" + section.anchor.toUtf8() + "\"></a>"), qPrintable(section.anchor));
        for (const QString& picture : manual.pictures())
            QVERIFY2(QFileInfo::exists(docFolder() + '/' + picture), qPrintable(picture));
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
