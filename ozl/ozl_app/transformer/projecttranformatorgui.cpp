#include "transformer/projecttranformatorgui.h"

#include "framework/filedialogs.h"
#include "projecttransformer.h"
#include "transformer/projecttranformatorguiform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTextBrowser>

namespace {

const QString kConfigKey = QStringLiteral("ConfigFilePath");
const QString kMasterKey = QStringLiteral("MasterFilePath");
const QString kOutputKey = QStringLiteral("OutputFilePath");

}  // namespace

ProjectTranformatorGui::ProjectTranformatorGui(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<ProjectTranformatorGuiForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ProjectTransformator"));
    loadSettings();
}

ProjectTranformatorGui::~ProjectTranformatorGui()
{
    saveSettings();
}

void ProjectTranformatorGui::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ProjectTranformatorGui::loadSettings()
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(objectName());
    ui->edtConfig->setText(settings.value(kConfigKey).toString());
    ui->edtMasterproject->setText(settings.value(kMasterKey).toString());
    ui->edtOutput->setText(settings.value(kOutputKey).toString());
}

void ProjectTranformatorGui::saveSettings()
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(objectName());
    settings.setValue(kConfigKey, ui->edtConfig->text());
    settings.setValue(kMasterKey, ui->edtMasterproject->text());
    settings.setValue(kOutputKey, ui->edtOutput->text());
}

QString ProjectTranformatorGui::startFolder(const QLineEdit* edit) const
{
    const QString config = ui->edtConfig->text();
    const QString configFolder = config.isEmpty() ? QString() : QFileInfo(config).absolutePath();
    const QString path = edit->text();
    if (edit == ui->edtConfig || path.isEmpty())
        return configFolder;
    // The transformation takes a relative master or output in the configuration folder.
    return QFileInfo(configFolder.isEmpty() ? path : QDir(configFolder).absoluteFilePath(path)).absolutePath();
}

void ProjectTranformatorGui::on_btnConfig_clicked()
{
    const QString path = FileDialogs::getOpenFileName(this, tr("Open Config file"), startFolder(ui->edtConfig),
                                                      tr("INI (*.ini)"));
    if (!path.isEmpty())
        ui->edtConfig->setText(path);
}

void ProjectTranformatorGui::on_btnMaster_clicked()
{
    const QString path = FileDialogs::getOpenFileName(this, tr("Open Master project file"),
                                                      startFolder(ui->edtMasterproject), tr("PXA Project (*.pxap)"));
    if (!path.isEmpty())
        ui->edtMasterproject->setText(path);
}

void ProjectTranformatorGui::on_btnOutput_clicked()
{
    const QString path = FileDialogs::getSaveFileName(this, tr("Save File"), startFolder(ui->edtOutput),
                                                      tr("PXA Project (*.pxap)"));
    if (!path.isEmpty())
        ui->edtOutput->setText(path);
}

void ProjectTranformatorGui::on_btnStart_clicked()
{
    ui->lblInfo->setText(QStringLiteral("Transformation started."));
    ui->textBrowser->clear();
    QCoreApplication::processEvents();
    if (ui->edtConfig->text().isEmpty() || ui->edtOutput->text().isEmpty()) {
        ui->lblInfo->setText(QStringLiteral("Specify config and output file above."));
        return;
    }
    if (!mTransformer) {
        mTransformer = new ProjectTransformer(this);
        connect(mTransformer, &ProjectTransformer::newError, this, &ProjectTranformatorGui::newTransformerError);
    }
    mTransformer->setConfigFile(ui->edtConfig->text());
    mTransformer->setMasterFile(ui->edtMasterproject->text());
    mTransformer->setOutputFile(ui->edtOutput->text());
    if (mTransformer->transform() == ProjectTransformer::NoError)
        ui->lblInfo->setText(tr("Transformation completed."));
    else
        ui->lblInfo->setText(mTransformer->errorString());
}

void ProjectTranformatorGui::newTransformerError(QString errorText)
{
    ui->textBrowser->append(errorText);
}
