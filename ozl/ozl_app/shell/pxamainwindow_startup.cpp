// Start-up slots of the main window and its command line.
#include "shell/pxamainwindow.h"

#include "codbimporter.h"
#include "csvimporter.h"
#include "databasemodifier.h"
#include "edsimporter.h"
#include "importhandler.h"
#include "framework/pageroles.h"
#include "shell/pxamainwindowform.h"
#include "postgenprocessor.h"
#include "projectopener.h"
#include "projectoptions.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "toolsettings.h"
#include <memory>

void PxaMainWindow::doThingsAfterStartup()
{
    // Nothing has been edited yet: nothing to ask about.
    QSettings settings = ToolSettings::settings();
    const QString last = settings.value(QStringLiteral("General/lastproject")).toString();
    if (settings.value(QStringLiteral("General/loadlastproject"), 0).toInt() == 1 && !last.isEmpty()
        && QFileInfo::exists(last))
        openProject(last);
    else
        newProject();
    startProfileImport(QLatin1String(mEdition->profileDatabase));
    ui->action_Import_File->setEnabled(isAvailable(ui->action_Import_File));

    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(pos()))
            onScreen = true;
    }
    if (!onScreen)
        move(100, 30);
    mpSelectLine->setCurrentIndex(0);
}

void PxaMainWindow::importProfileDatabase301()
{
    startProfileImport(QStringLiteral(":/codb/v301.codb"));
}

void PxaMainWindow::importProfileDatabase302()
{
    startProfileImport(QStringLiteral(":/codb/v302.codb"));
}

void PxaMainWindow::startProfileImport(const QString& resource)
{
    if (!mReferenceDatabase)
        return;
    if (mProfileImporter) {
        // Only one import writes into line 255 at a time.
        mProfileImporter->wait();
        delete mProfileImporter;
    }
    mProfileImporter = new CODBImporter();
    mReferenceDatabase->deleteNode(255);
    mReferenceDatabase->addNode(255, defaultNodeRecord());
    mProfileImporter->setCurrentLine(255);
    mProfileImporter->setDatabase(mReferenceDatabase);
    mProfileImporter->setIndexRange(0x1000, 0x1FFF);
    mProfileImporter->setFile(resource);
    connect(mProfileImporter, &BaseDataImporter::progress, this, &PxaMainWindow::importPogress);
    mProfileImporter->start();
}

void PxaMainWindow::importPogress(quint8 percent)
{
    qDebug() << Q_FUNC_INFO << "Line:" << __LINE__ << percent;
    if (percent != 100)
        return;
    for (const QPointer<QWidget>& widget : mPages) {
        if (auto* user = dynamic_cast<ReferenceDatabaseRole*>(widget.data()))
            user->referenceObjectsReady();
    }
}

void PxaMainWindow::doThingsAfter1Second()
{
    setCursor(Qt::ArrowCursor);

    const QString importFile = argumentValue(QStringLiteral("-i"));
    if (hasArgument(QStringLiteral("-i")) && !importFile.isEmpty() && QFileInfo::exists(importFile) && mDatabase) {
        qDebug() << "try to import " << importFile;
        const QString suffix = QFileInfo(importFile).suffix().toLower();
        std::unique_ptr<BaseDataImporter> importer;
        if (suffix == QLatin1String("csv") || suffix == QLatin1String("icsv"))
            importer = std::make_unique<CsvImporter>();
        else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
            importer = std::make_unique<EDSImporter>();
        if (importer) {
            importer->setCurrentLine(0);
            importer->setDatabase(mDatabase);
            importer->setIndexRange(0x1000, 0xBFFF);
            importer->setFile(importFile);
            if (importer->start())
                importer->wait();
            waitEvents(500);
        }
    }

    const QString pgnProject = argumentValue(QStringLiteral("-j"));
    if (hasArgument(QStringLiteral("-j")) && !pgnProject.isEmpty() && QFileInfo::exists(pgnProject) && mDatabase) {
        ObjectDataBase other;
        ProjectOpener::Options options;
        options.anyName = true;
        const ProjectOpener::Result opened = ProjectOpener::open(&other, pgnProject, options);
        if (!opened.opened())
            qDebug() << "PGN project" << pgnProject << "not opened:" << opened.reason;
        if (opened.opened()) {
            for (quint8 line : mDatabase->getNodes()) {
                if (line >= 32)
                    continue;
                mDatabase->copyPGNs(&other, line, line, 0, 0x3FFFF, 0x77);
                mDatabase->copyPGNs(&other, line, line, 0, 0x3FFFF, 0x55);
            }
            waitEvents(200);
        }
    }

    if (hasArgument(QStringLiteral("--importfile")) && mDatabase) {
        const QString file = argumentValue(QStringLiteral("--importfile"));
        qDebug() << "Import Handler file: " << file;
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            ImportHandler handler(mDatabase);
            if (!handler.setImportFile(file) || !handler.applyImportFile())
                qDebug() << "Import Handler file error: " << handler.getErrorString();
        } else {
            qDebug() << "Import Handler file: " << file << "does not exist";
        }
    }

    const QString modifierFile = argumentValue(QStringLiteral("-dbmod"));
    if (hasArgument(QStringLiteral("-dbmod")) && !modifierFile.isEmpty() && mDatabase) {
        DatabaseModifier modifier(mDatabase);
        if (!modifier.setFile(modifierFile) || !modifier.applyModifierFile())
            qDebug() << Q_FUNC_INFO << modifier.getErrorString();
    }

    if (hasArgument(QStringLiteral("-tql"))) {
        waitEvents(500);
        mInvokedByNetworkTool = true;
        ui->actionNew_Project->setEnabled(false);
        ui->actionOpen_Project->setEnabled(false);
        ui->actionClose_Project->setEnabled(false);
        ui->actionEum->setEnabled(false);
        ui->actionexm->setEnabled(false);
        if (!hasArgument(QStringLiteral("-g")))
            ui->actionGenerate_Output->setEnabled(false);
        const quint8 node = quint8(ProjectOptions::readNodeId(mDatabase));
        const quint8 network = quint8(ProjectOptions::readNetworkId(mDatabase));
        QString title = QStringLiteral("Brisal Works - %1 ").arg(EditionInfo::of(Edition::CANopen).displayName())
            + QCoreApplication::applicationVersion()
            + QStringLiteral(" invoked by CANopen Halvoren for Node ") + QString::number(node);
        if (network != 0)
            title += tr(" (network %1)").arg(network);
        setWindowTitle(title);
    }

    if (hasArgument(QStringLiteral("-s"))) {
        on_actionSave_Project_triggered();
        waitEvents(300);
    }

    if (hasArgument(QStringLiteral("-g"))) {
        mCommandLineGeneration = true;
        // Without an open project file there is no output folder: 2 no
        // project named, 3 the named one did not open (the console codes).
        if (mProjectFilePath.isEmpty()) {
            const bool named = mArguments.size() >= 2 && !mArguments.at(1).startsWith(QLatin1Char('-'));
            qWarning().noquote() << (named ? tr("Open project failed.") : tr("No project specified."));
            QCoreApplication::exit(named ? 3 : 2);
            return;
        }
        on_actionGenerate_Output_triggered();
        // The run ends after the post-generation work, whatever it takes.
        if (mGeneratorHandler) {
            while (!mGeneratorHandler->postGenProcessor()->isIdle())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        QCoreApplication::exit(commandLineExitCode());
    }

    if (!mEdition->helpAction)
        ui->action_Hel_p->setVisible(false);
}
