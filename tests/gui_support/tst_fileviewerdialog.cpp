/*
 * Drives the file viewer dialog from outside and checks which syntax highlighter goes with a file
 * name, what text is shown, how changes on disk are followed, and what the font and search keys
 * do. init() runs before each test function and data row and provides a fresh directory. A test
 * that needs a file writes it there first, because the dialog gets its path in the constructor.
 * Results are read back from the text view and from child widgets found by object name. Tests that
 * press shortcuts or check visibility show the dialog and wait until its window is active.
 */
#include <QTest>

#include <ansichighlighter.h>
#include <dbchighlighter.h>
#include <edshighlighter.h>
#include <fennixseams.h>
#include <fileviewerdialog.h>
#include <plchighlighter.h>
#include <xmlhighlighter.h>

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// A highlighter created for a document becomes a child of that document, so searching the children
// finds it. An empty result means there is none, and "several" makes a doubled highlighter fail
// the comparison instead of hiding behind the first one.
QString highlighterOf(const FileViewerDialog& dialog)
{
    const QList<QSyntaxHighlighter*> all = dialog.textView()->document()->findChildren<QSyntaxHighlighter*>();
    if (all.size() != 1)
        return all.isEmpty() ? QString() : QStringLiteral("several");
    return QString::fromLatin1(all.first()->metaObject()->className());
}

// Writes the content in one of two ways that look different to a file watcher. With replace,
// QSaveFile fills a temporary file and commit() renames it over the path, so the path then names a
// new file. Without it, the existing file is truncated and refilled.
bool writeFile(const QString& path, const QByteArray& content, bool replace)
{
    if (replace) {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    }
    QFile file(path);
    // The file is closed and flushed by its destructor on return, so the caller finds the content
    // on disk.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

class TestFileViewerDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void highlighterBySuffix_data();
    void highlighterBySuffix();
    void resourceFile();
    void unreadableFile();
    void reloadsAfterChanges_data();
    void reloadsAfterChanges();
    void fontSizeKeys();
    void textSizeAppliesToWholeText();
    void search();
    void openFolderUsesTheLauncher();

private:
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestFileViewerDialog::init()
{
    // Assigning a new directory destroys the previous one, which deletes its files.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestFileViewerDialog::highlighterBySuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("highlighter");

    QTest::newRow("C source") << "gen_objdict.c" << "AnsiCHighlighter";
    QTest::newRow("C header") << "gen_define.h" << "AnsiCHighlighter";
    QTest::newRow("EDS") << "device.eds" << "EdsHighlighter";
    QTest::newRow("DCF") << "device.dcf" << "EdsHighlighter";
    // The suffix is compared with its case, so EDS does not count as eds and no highlighter is
    // attached.
    QTest::newRow("EDS in capitals") << "DEVICE.EDS" << "";
    // The whole part after the first dot decides: it is "tar.c" here, not "c".
    QTest::newRow("complete suffix") << "x.tar.c" << "";
    QTest::newRow("documentation text") << "project_doc.txt" << "PlcHighlighter";
    QTest::newRow("XML") << "project.xml" << "XMLHighlighter";
    QTest::newRow("DBC") << "j1939.dbc" << "DBCHighlighter";
    QTest::newRow("XDD") << "device.xdd" << "";
    QTest::newRow("CSV") << "objects.csv" << "";
}

void TestFileViewerDialog::highlighterBySuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, highlighter);

    const QString path = mDir->filePath(name);
    // The é takes two bytes in UTF-8, so the text comparison below fails if the bytes are decoded
    // one by one.
    QVERIFY(writeFile(path, "static int x; /* é */\n", false));
    FileViewerDialog dialog(path);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("File Viewer - ") + path);
    QCOMPARE(highlighterOf(dialog), highlighter);
    QCOMPARE(dialog.textView()->toPlainText(), QStringLiteral("static int x; /* é */\n"));
    QVERIFY(dialog.textView()->isReadOnly());
}

void TestFileViewerDialog::resourceFile()
{
    FileViewerDialog dialog(QStringLiteral(":/txt/ChangeLog.txt"));
    // For this resource the title carries the base name, not the full path as for files on disk.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("File Viewer - ChangeLog"));
    QCOMPARE(highlighterOf(dialog), QStringLiteral("PlcHighlighter"));
    QVERIFY(dialog.textView()->toPlainText().startsWith(QLatin1String("Version 4.3.2")));
}

void TestFileViewerDialog::unreadableFile()
{
    // No file is created here. The error text takes the place of the content, while the
    // highlighter still follows from the suffix alone.
    const QString path = mDir->filePath(QStringLiteral("missing.c"));
    FileViewerDialog dialog(path);
    QCOMPARE(dialog.textView()->toPlainText(), QStringLiteral("Error %1 is not readable.").arg(path));
    QCOMPARE(highlighterOf(dialog), QStringLiteral("AnsiCHighlighter"));
}

void TestFileViewerDialog::reloadsAfterChanges_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("written in place") << false;
    // A watch on a file can end when the file is renamed over, so this row needs the new file to
    // be picked up as well.
    QTest::newRow("replaced by a new file") << true;
}

void TestFileViewerDialog::reloadsAfterChanges()
{
    QFETCH(bool, replace);

    const QString path = mDir->filePath(QStringLiteral("gen_pgn.c"));
    QVERIFY(writeFile(path, "first\n", false));
    FileViewerDialog dialog(path);
    QCOMPARE(dialog.textView()->toPlainText(), QStringLiteral("first\n"));

    // Each change is seen, also after the file was replaced once.
    for (const QByteArray& content : {QByteArray("second\n"), QByteArray("third\n")}) {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(writeFile(path, content, replace));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.textView()->toPlainText(), QString::fromLatin1(content), 1000);
        // The timer starts before the write, so the new text has to appear between 600 and 1000 ms
        // after that. A dialog that reloads at once fails here, one that reloads too late fails in
        // the line above.
        QVERIFY(timer.elapsed() >= 600);
    }
}

void TestFileViewerDialog::fontSizeKeys()
{
    const QString path = mDir->filePath(QStringLiteral("a.c"));
    QVERIFY(writeFile(path, "int a;\n", false));
    FileViewerDialog dialog(path);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Shortcuts are delivered to the active window, so the key sequences below would be lost
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTextEdit* view = dialog.textView();
    const double start = view->font().pointSizeF();

    QTest::keySequence(&dialog, QKeySequence(QStringLiteral("Ctrl++")));
    // One step up adds 2 points and one step down takes away 1, so up and then down ends at start
    // + 1.
    QCOMPARE(view->font().pointSizeF(), start + 2);
    QTest::keySequence(&dialog, QKeySequence(QStringLiteral("Ctrl+-")));
    QCOMPARE(view->font().pointSizeF(), start + 1);

    for (int i = 0; i < 30; ++i)
        QTest::keySequence(&dialog, QKeySequence(QStringLiteral("Ctrl+-")));
    // The size stops at 1 point. From a start of 10 it is 11 before the loop, reaches 1 after ten
    // steps, and the other twenty must not change it.
    QCOMPARE(view->font().pointSizeF(), 1.0);
}

void TestFileViewerDialog::textSizeAppliesToWholeText()
{
    const QString path = mDir->filePath(QStringLiteral("ChangeLog.txt"));
    QVERIFY(writeFile(path, "one\ntwo\nthree\n", false));
    FileViewerDialog dialog(path);
    dialog.setTextSize(10.0);
    QTextCursor cursor(dialog.textView()->document());
    // The text ends with a line break, so this position lies in the empty last block, which must
    // have the size too.
    cursor.movePosition(QTextCursor::End);
    QCOMPARE(cursor.charFormat().fontPointSize(), 10.0);
    cursor.movePosition(QTextCursor::Start);
    // charFormat() describes the character before the cursor; one step right makes that the first
    // letter.
    cursor.movePosition(QTextCursor::Right);
    QCOMPARE(cursor.charFormat().fontPointSize(), 10.0);
}

void TestFileViewerDialog::search()
{
    const QString path = mDir->filePath(QStringLiteral("a.c"));
    QVERIFY(writeFile(path, "alpha beta\nBETA gamma\n", false));
    FileViewerDialog dialog(path);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* bar = dialog.findChild<QFrame*>(QStringLiteral("frSearchAndButton"));
    auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("edtSearchLine"));
    QTextEdit* view = dialog.textView();
    // A child of a hidden window is not visible either, so this check means something only because
    // the dialog is already shown.
    QVERIFY(!bar->isVisible());

    QTest::keyClick(view, Qt::Key_Slash);
    QVERIFY(bar->isVisible());
    // Each typed character searches on from the current selection: "b"
    // selects the b of beta, "be" is then found in BETA (case ignored).
    QTest::keyClicks(line, QStringLiteral("beta"));
    // Offsets in the text: beta starts at 6, the line break is at 10 and BETA starts at 11.
    QCOMPARE(view->textCursor().selectionStart(), 11);

    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!bar->isVisible());
    view->setFocus();
    QCOMPARE(view->textCursor().selectionStart(), 11); // no wrap-around
    // B steps back from 11 to the beta at 6, and N goes forward to 11 again.
    QTest::keyClick(view, Qt::Key_B);
    QCOMPARE(view->textCursor().selectionStart(), 6);
    QTest::keyClick(view, Qt::Key_N);
    QCOMPARE(view->textCursor().selectionStart(), 11);
}

void TestFileViewerDialog::openFolderUsesTheLauncher()
{
    const QString path = mDir->filePath(QStringLiteral("a.c"));
    QVERIFY(writeFile(path, "x", false));
    FileViewerDialog dialog(path);
    // The recorder must exist before the click. Its list then holds one URL, the folder of the
    // file and not the file itself.
    UrlRecorder urls;
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(mDir->path())});
}

QTEST_MAIN(TestFileViewerDialog)
#include "tst_fileviewerdialog.moc"
