/*
 * Shows one tip at a time, with an optional picture or animation, from a text file read once in
 * the constructor. parseTipFile fills mTips, and the constructor and the buttons choose an index
 * for showNewTip, which records it in mCurrentTip. The close button reports that index and the
 * check box, and a later dialog given this index starts with the tip after it.
 */
#include "tipoftheday.h"
#include "ui_tipoftheday.h"

#include <QEvent>
#include <QFile>
#include <QMovie>
#include <QPixmap>
#include <QScrollBar>
#include <QTextStream>

namespace {

const char imageFolder[] = ":/totd/totd/";
constexpr int imageHeight = 440;

} // namespace

TipOfTheDay::TipOfTheDay(QString tipFile, bool showOnStartup, quint8 lastTip, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TipOfTheDay>())
{
    ui->setupUi(this);
    mTipFile = new QFile(tipFile, this);
    ui->checkBox->setChecked(showOnStartup);
    if (parseTipFile()) {
        // Computed as int, so that 255 + 1 gives 256 and wraps to the first tip through the range
        // test. If the file cannot be opened, no tip is shown.
        const int next = lastTip + 1;
        showNewTip(next < mTips.size() ? static_cast<quint8>(next) : 0);
    }
    ui->textBrowser->document()->setDocumentMargin(10);
}

TipOfTheDay::~TipOfTheDay() = default;

bool TipOfTheDay::parseTipFile()
{
    if (!mTipFile || !mTipFile->open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(mTipFile);
    in.setEncoding(QStringConverter::Utf8);
    // Tip numbers are 8-bit: at most 256 tips.
    while (!in.atEnd() && mTips.size() < 256) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        // A line is "text;image": the text ends at the first semicolon and the image name starts
        // after the last, so "Hint;x;pic.png" gives "Hint" and "pic.png". Without a semicolon the
        // whole line serves as both.
        const qsizetype first = line.indexOf(QLatin1Char(';'));
        if (first < 0) {
            mTips.append({line, line.simplified()});
            continue;
        }
        const qsizetype last = line.lastIndexOf(QLatin1Char(';'));
        mTips.append({line.left(first), line.mid(last + 1).simplified()});
    }
    mTipFile->close();
    return true;
}

void TipOfTheDay::showNewTip(quint8 index)
{
    // This is reached with index 0 when the file holds no tips, and the dialog then closes.
    if (index >= mTips.size()) {
        close();
        return;
    }
    mCurrentTip = index;
    const QPair<QString, QString>& tip = mTips.at(index);
    ui->textBrowser->clear();
    ui->imgLabel->clear();
    ui->textBrowser->append(tip.first);
    ui->textBrowser->adjustSize();

    const QString image = QLatin1String(imageFolder) + tip.second;
    // An empty name would leave the path of the folder itself, so it is tested separately.
    if (!tip.second.isEmpty() && QFile::exists(image)) {
        ui->imgLabel->show();
        if (tip.second.endsWith(QLatin1String("gif"))) {
            // The label was cleared above, so it no longer shows the old movie when that is
            // deleted.
            delete mMovie.data();
            mMovie = new QMovie(image, QByteArray(), this);
            ui->imgLabel->setMovie(mMovie);
            // Loads the first frame, so that frameRect has a height before the animation starts.
            mMovie->jumpToFrame(0);
            ui->imgLabel->resize(ui->imgLabel->width(), mMovie->frameRect().height());
            mMovie->start();
        } else {
            ui->imgLabel->resize(ui->imgLabel->width(), imageHeight);
            const QPixmap picture(image);
            // A picture 600 high is scaled down to a label height of 440, while one 300 high keeps
            // its size and the label shrinks to it.
            if (picture.height() > ui->imgLabel->height()) {
                ui->imgLabel->setPixmap(
                    picture.scaledToHeight(ui->imgLabel->height(), Qt::SmoothTransformation));
            } else {
                ui->imgLabel->setPixmap(picture);
                ui->imgLabel->resize(ui->imgLabel->width(), picture.height());
            }
        }
    } else {
        ui->imgLabel->hide();
    }
    // Appending text can scroll the view down, so a long tip is moved back to its beginning.
    ui->textBrowser->verticalScrollBar()->setValue(0);
}

// setupUi connects slots of this name form to the button by object name, so renaming either one
// breaks the link.
void TipOfTheDay::on_btnNext_clicked()
{
    const int next = mCurrentTip + 1;
    showNewTip(next < mTips.size() ? static_cast<quint8>(next) : 0);
}

void TipOfTheDay::on_btnPrev_clicked()
{
    // Steps back from the first tip to the last; qMax keeps the index at 0 for an empty list.
    if (mCurrentTip == 0)
        showNewTip(static_cast<quint8>(qMax(0, mTips.size() - 1)));
    else
        showNewTip(mCurrentTip - 1);
}

void TipOfTheDay::on_btnClose_clicked()
{
    // Emitted before close(), which may delete a dialog that is set to delete itself on closing.
    emit newTipValues(mCurrentTip, ui->checkBox->isChecked());
    close();
}

void TipOfTheDay::changeEvent(QEvent* event)
{
    // Sets the form's texts again in the new language; the tips come from the file and are not
    // reloaded.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
