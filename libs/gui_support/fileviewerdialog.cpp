/*
 * Shows a text file with colouring chosen by its suffix and keeps the view up to date while the
 * file changes on disk. The constructor loads the text, attaches a highlighter, starts watching
 * and sets up the shortcuts. A change signal leads through fileModified and a short delay to
 * timerElapsed, which reads the file again. Searching shares one remembered text between the
 * search line and the next and previous shortcuts.
 */
#include "fileviewerdialog.h"
#include "ui_fileviewerdialog.h"

#include "ansichighlighter.h"
#include "dbchighlighter.h"
#include "edshighlighter.h"
#include "plchighlighter.h"
#include "urllauncher.h"
#include "xmlhighlighter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QShortcut>
#include <QStringDecoder>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

// Resource paths are cut to the bare name: ":/docs/manual.txt" gives "manual". Without a dot,
// indexOf returns -1 and left(-1) keeps the whole name.
QString titleName(const QString& filePath)
{
    if (!filePath.startsWith(QLatin1Char(':')))
        return filePath;
    const QString name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    return name.left(name.indexOf(QLatin1Char('.')));
}

// The document becomes the parent of the highlighter and deletes it, so no pointer is kept.
// Suffixes are compared case-sensitively; an unlisted one leaves the text uncoloured.
void createHighlighter(const QString& suffix, QTextDocument* document)
{
    QSyntaxHighlighter* highlighter = nullptr;
    if (suffix == QLatin1String("c") || suffix == QLatin1String("h"))
        highlighter = new AnsiCHighlighter(document);
    else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
        highlighter = new EdsHighlighter(document);
    else if (suffix == QLatin1String("txt"))
        highlighter = new PlcHighlighter(document);
    else if (suffix == QLatin1String("xml"))
        highlighter = new XMLHighlighter(document);
    else if (suffix == QLatin1String("dbc"))
        highlighter = new DBCHighlighter(document);
    // A new highlighter puts its first pass into the event queue; handling events here runs it
    // while the caller still shows the wait cursor.
    if (highlighter)
        QCoreApplication::processEvents();
}

} // namespace

FileViewerDialog::FileViewerDialog(QString filePath, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FileViewerDialog>())
    , mFilePath(filePath)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("File Viewer - ") + titleName(filePath));

    if (QFileInfo(filePath).isReadable()) {
        QFile file(filePath);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream stream(&file);
            stream.setEncoding(QStringConverter::Utf8);
            ui->txtViewer->setText(stream.readAll());
            file.close();
        }
    } else {
        ui->txtViewer->setText(tr("Error %1 is not readable.").arg(filePath));
    }

    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    createHighlighter(QFileInfo(filePath).completeSuffix(), ui->txtViewer->document());
    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();

    // A child of the dialog, so it is deleted along with it.
    mWatcher = new QFileSystemWatcher(this);
    watchFile();
    connect(mWatcher.data(), &QFileSystemWatcher::fileChanged, this, &FileViewerDialog::fileModified);

    struct Key
    {
        // The key sequences are translatable; the second text tells a translator what the key
        // does.
        const char* key;
        const char* disambiguation;
        void (FileViewerDialog::*slot)();
    };
    static const Key keys[] = {
        {"Ctrl++", "Increase font size",
         &FileViewerDialog::on_actionIncreaseFontSize_triggered},
        {"Ctrl+-", "Decrease font size",
         &FileViewerDialog::on_actionDescreaseFontSize_triggered},
        {"/", "Find dialog",
         &FileViewerDialog::on_actionOpenSearchDialog_triggered},
        {"n", "Find next", &FileViewerDialog::findNext},
        {"b", "Find previous",
         &FileViewerDialog::findBackwards},
    };
    for (const Key& key : keys) {
        // Window context makes the shortcut work when the focus is outside the text view.
        auto* shortcut = new QShortcut(QKeySequence(tr(key.key, key.disambiguation)), ui->txtViewer);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, key.slot);
    }

    // Hidden until the "/" shortcut opens it.
    ui->frSearchAndButton->hide();
}

FileViewerDialog::~FileViewerDialog() = default;

QTextEdit* FileViewerDialog::textView() const
{
    return ui->txtViewer;
}

// setFontPointSize affects only the format at the cursor or selection, so the text is then set
// anew from the file. When the file cannot be opened, the shown text stays.
void FileViewerDialog::setTextSize(double pointSize)
{
    ui->txtViewer->setFontPointSize(pointSize);
    timerElapsed();
}

// A file replaced by a new one (as our generators write their files) is no
// longer watched; it is taken up again so that later changes are seen too.
void FileViewerDialog::watchFile()
{
    // Does nothing when the path is already watched or the file is absent at the moment, so it can
    // be called at any time. Resource paths are left out, as they are compiled in and do not
    // change.
    if (mWatcher && !mWatcher->files().contains(mFilePath) && QFileInfo::exists(mFilePath)
        && !mFilePath.startsWith(QLatin1Char(':')))
        mWatcher->addPath(mFilePath);
}

void FileViewerDialog::fileModified(const QString& filePath)
{
    Q_UNUSED(filePath)
    watchFile();
    // The delay gives the writing program time to finish; reading at once could show a
    // half-written file. Each signal starts its own timer, so a burst of changes causes several
    // reloads.
    QTimer::singleShot(700, this, &FileViewerDialog::timerElapsed);
}

void FileViewerDialog::timerElapsed()
{
    // Tried again because a replaced file may have been missing when the signal arrived.
    watchFile();
    QFile file(mFilePath);
    // If the file is gone or locked, the last text stays visible.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    ui->txtViewer->setText(QString::fromUtf8(file.readAll()));
    file.close();
}

// Changes the widget's font by delta points. At 1.5 points a step of -1 would give 0.5, so the
// size stays at 1.5.
void FileViewerDialog::changeFontSize(double delta)
{
    QFont font = ui->txtViewer->font();
    const double size = font.pointSizeF() + delta;
    // QFont refuses sizes below 1 point.
    if (size >= 1.0)
        font.setPointSizeF(size);
    ui->txtViewer->setFont(font);
}

void FileViewerDialog::on_actionIncreaseFontSize_triggered()
{
    changeFontSize(2);
}

void FileViewerDialog::on_actionDescreaseFontSize_triggered()
{
    changeFontSize(-1);
}

void FileViewerDialog::on_actionOpenSearchDialog_triggered()
{
    ui->frSearchAndButton->show();
    ui->edtSearchLine->setFocus(Qt::OtherFocusReason);
}

void FileViewerDialog::on_edtSearchLine_textChanged(const QString& text)
{
    // Kept apart from the field so that findNext and findBackwards work with the search bar
    // hidden.
    mSearchText = text;
    ui->txtViewer->find(mSearchText);
}

// Only closes the bar; the search has already run while typing.
void FileViewerDialog::on_edtSearchLine_returnPressed()
{
    ui->frSearchAndButton->hide();
}

// Searches from the cursor and does not wrap: after the last match the cursor stays where it is.
void FileViewerDialog::findNext()
{
    ui->txtViewer->find(mSearchText);
}

void FileViewerDialog::findBackwards()
{
    ui->txtViewer->find(mSearchText, QTextDocument::FindBackward);
}

void FileViewerDialog::on_pushButton_clicked()
{
    // Opens the containing folder, not the file: "/tmp/a.eds" opens "/tmp".
    UrlLauncher::openUrl(QUrl::fromLocalFile(QFileInfo(mFilePath).path()));
}
