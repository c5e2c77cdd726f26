/*
 * Drives a project transformation from three path fields and shows how it went. The button slots
 * fill the fields through choosePath(), and the start slot hands them to a ProjectTransformer that
 * is created on first use and then reused. Errors signalled during the run are appended to the
 * text browser, while the final result goes to the info label. The paths are loaded and saved
 * under the window's object name, so that name has to be set before the settings are touched.
 */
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

const QString kTransformerConfigKey = QStringLiteral("ConfigFilePath");
const QString kTransformerMasterKey = QStringLiteral("MasterFilePath");
const QString kTransformerOutputKey = QStringLiteral("OutputFilePath");

}  // namespace

ProjectTranformatorGui::ProjectTranformatorGui(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<ProjectTranformatorGuiForm>())
{
    ui->setupUi(this);
    // Replaces the name given by setupUi(). It comes before loadSettings() because objectName() is
    // the settings group; changing it would lose sight of the stored paths.
    setObjectName(QStringLiteral("ProjectTransformator"));
    loadSettings();
}

ProjectTranformatorGui::~ProjectTranformatorGui()
{
    // The fields still exist here: child widgets are deleted by the base class destructor, after
    // this body.
    saveSettings();
}

ProjectTransformer* ProjectTranformatorGui::transformer() const
{
    return mTransformer;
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
    ui->edtConfig->setText(settings.value(kTransformerConfigKey).toString());
    ui->edtMasterproject->setText(settings.value(kTransformerMasterKey).toString());
    ui->edtOutput->setText(settings.value(kTransformerOutputKey).toString());
}

void ProjectTranformatorGui::saveSettings()
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(objectName());
    settings.setValue(kTransformerConfigKey, ui->edtConfig->text());
    settings.setValue(kTransformerMasterKey, ui->edtMasterproject->text());
    settings.setValue(kTransformerOutputKey, ui->edtOutput->text());
}

// An absolute path keeps its own folder; a relative one is resolved against the configuration
// folder. With "/p/cfg/a.ini" as configuration, "out/x.pxap" opens "/p/cfg/out". Without a
// configuration, a relative path counts from the working directory.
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

void ProjectTranformatorGui::choosePath(QLineEdit* edit, bool save, const QString& caption, const QString& filter)
{
    const QString folder = startFolder(edit);
    const QString path = save ? FileDialogs::getSaveFileName(this, caption, folder, filter)
                              : FileDialogs::getOpenFileName(this, caption, folder, filter);
    // A cancelled dialog returns an empty path, and the field then keeps its text.
    if (!path.isEmpty())
        edit->setText(path);
}

void ProjectTranformatorGui::on_btnConfig_clicked()
{
    choosePath(ui->edtConfig, false, tr("Open Config file"), tr("INI (*.ini)"));
}

void ProjectTranformatorGui::on_btnMaster_clicked()
{
    choosePath(ui->edtMasterproject, false, tr("Open Master project file"), tr("PXA Project (*.pxap)"));
}

void ProjectTranformatorGui::on_btnOutput_clicked()
{
    choosePath(ui->edtOutput, true, tr("Save File"), tr("PXA Project (*.pxap)"));
}

void ProjectTranformatorGui::on_btnStart_clicked()
{
    ui->lblInfo->setText(QStringLiteral("Transformation started."));
    ui->textBrowser->clear();
    // transform() runs on this thread, so pending events are handled first to let the label and
    // the cleared browser repaint.
    QCoreApplication::processEvents();
    // The master project may stay empty; only the other two paths are required.
    if (ui->edtConfig->text().isEmpty() || ui->edtOutput->text().isEmpty()) {
        ui->lblInfo->setText(QStringLiteral("Specify config and output file above."));
        return;
    }
    // Connected once, at creation, so that repeated starts do not show each error twice. The
    // window is the parent and deletes the object.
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

// Appends, so several errors of one run stay listed until the next start clears them.
void ProjectTranformatorGui::newTransformerError(QString errorText)
{
    ui->textBrowser->append(errorText);
}
