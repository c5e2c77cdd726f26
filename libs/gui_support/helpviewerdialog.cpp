/*
 * Shows a local help page in a text browser and hands PDF manuals to the desktop. Call setFile
 * before setTopic, because the anchor is looked up in the page currently loaded. showManual opens
 * the path that setManualFile stored last, independently of that page.
 */
#include "helpviewerdialog.h"
#include "ui_helpviewerdialog.h"

#include "urllauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

HelpViewerDialog::HelpViewerDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HelpViewerDialog>())
{
    ui->setupUi(this);
}

HelpViewerDialog::~HelpViewerDialog() = default;

QTextBrowser* HelpViewerDialog::textBrowser() const
{
    return ui->textBrowser;
}

bool HelpViewerDialog::setFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    ui->textBrowser->setSource(QUrl::fromLocalFile(path));
    return true;
}

void HelpViewerDialog::setTitle(const QString& title)
{
    setWindowTitle(title);
}

void HelpViewerDialog::setTopic(const QString& topic)
{
    if (topic == QLatin1String("Manual")) {
        UrlLauncher::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                                 + QStringLiteral("/doc/manual_08541_de.pdf")));
        return;
    }
    ui->textBrowser->scrollToAnchor(topic);
    show();
}

void HelpViewerDialog::setManualFile(const QString& path)
{
    mManualFile = path;
}

bool HelpViewerDialog::showManual()
{
    return UrlLauncher::openUrl(QUrl::fromLocalFile(mManualFile));
}

void HelpViewerDialog::on_pushButton_clicked()
{
    // Hiding keeps the dialog object and its loaded page, so a later setTopic can show it again.
    hide();
}
