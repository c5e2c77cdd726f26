// CAN lines, the line selector and the tool-box pages of the main window.
#include "shell/pxamainwindow.h"

#include "framework/basemainform.h"
#include "dialogrunner.h"
#include "output/generatoroutputform.h"
#include "guihelper.h"
#include "framework/linetypeinfo.h"
#include "objectdictionary/objectdictionaryform.h"
#include "framework/placeholderpage.h"
#include "shell/pxamainwindowform.h"
#include "shell/selectprotocoldialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace {
constexpr int kAddLine = 255;
constexpr int kDuplicateLine = 253;
constexpr int kDeleteLine = 254;
constexpr int kChangeLineType = 252;
constexpr int kSelectorRebuildMs = 200;

// The pages in the order the window creates them; the first is always in
// the tool box, the others come and go with the line type.
const char* const kPageTitles[] = {
    "Common Settings",      "CANopen Stack Settings",    "J1939 Configuration",
    "J1939 Signal Definition", "J1939 PGN Overview",     "CANopen Object Dictionary",
    "CANopen Device Description", "CAN ID Database",     "Generator Output",
};
// Pages that follow the window's expert mode.
const char* const kExpertPages[] = {"CANopen Device Description", "CANopen Object Dictionary", "Common Settings",
                                    "CANopen Stack Settings"};
}  // namespace

void PxaMainWindow::setupMainToolBar()
{
    QToolBar* bar = ui->mainToolBar;
    bar->addAction(ui->actionNew_Project);
    bar->addAction(ui->actionOpen_Project);
    bar->addAction(ui->actionSave_Project);
    bar->addSeparator();
    bar->addAction(ui->actionGenerate_Output);
    bar->addSeparator();
    bar->addAction(ui->actionCopy);
    bar->addAction(ui->actionCut);
    bar->addAction(ui->actionPaste);
    bar->addSeparator();
    bar->addAction(ui->action_About);
    bar->addAction(ui->actionQuit);
    bar->addAction(ui->actionSearch_setting);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addSeparator();

    mpSelectLine = new QComboBox;
    mpSelectLine->setObjectName(QStringLiteral("mpSelectLine"));
    mpSelectLine->addItem(QStringLiteral("Line 0"), 0);
    mpSelectLine->addItem(QStringLiteral("Add new line"), kAddLine);
    mpSelectLine->addItem(QStringLiteral("Delete last line"), kDeleteLine);
    mpSelectLine->setMinimumWidth(mpSelectLine->fontMetrics().horizontalAdvance(QStringLiteral("Line 1 - CANopen")) + 50);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->addWidget(mpSelectLine);
    mSelectLineAction = bar->addWidget(holder);
    connect(mpSelectLine, SIGNAL(currentIndexChanged(int)), this, SLOT(handleLineChanged(int)));
}

void PxaMainWindow::setupToolBoxPages()
{
    for (const char* title : kPageTitles) {
        const QString name = QLatin1String(title);
        QWidget* widget = nullptr;
        if (name == QLatin1String("Generator Output")) {
            mGeneratorOutputForm = new GeneratorOutputForm(this);
            widget = mGeneratorOutputForm;
        } else if (name == QLatin1String("CANopen Object Dictionary")) {
            mObjectDictionaryForm = new ObjectDictionaryForm(this);
            widget = mObjectDictionaryForm;
        } else {
            widget = new PlaceholderPage(name, this);
        }
        widget->setObjectName(name);
        widget->hide();
        mPages << widget;
    }

    connect(mGeneratorOutputForm, &GeneratorOutputForm::gotoObject, this,
            [this](uchar line, ushort index) { handleGotoIndex(line, index); });
    connect(mGeneratorOutputForm, &GeneratorOutputForm::goToSubobj, this,
            [this](uchar line, ushort index, uchar sub) { handleGoToSubindex(line, index, sub); });
    connect(mGeneratorOutputForm, &GeneratorOutputForm::searchRequest, this,
            [this](const QString& text) { searchRequestSlot(text); });

    for (const QPointer<QWidget>& widget : mPages) {
        if (widget && widget->objectName() != QLatin1String("Generator Output"))
            connect(this, SIGNAL(lineChanged(quint8)), widget, SLOT(lineHandle(quint8)));
    }

    if (mJ1939Edition) {
        for (QAction* action : {ui->actionCo_objects_c, ui->actionGen_indication_h, ui->action_CSV_File,
                                ui->action_EDS_File})
            action->setVisible(false);
    } else if (!mCANEdition) {
        ui->actionGen_pgn_c->setVisible(false);
        ui->actionGen_extern_decl_h->setVisible(false);
    }

    ui->tbMain->removeItem(0);
    delete ui->page_5;
    ui->page_5 = nullptr;

    if (QCoreApplication::applicationName() == QLatin1String("EnergyBus Quorrel")) {
        auto* energyBus = new PlaceholderPage(QStringLiteral("EnergyBus Device Settings"), this);
        mPages << energyBus;
        ui->tbMain->addItem(energyBus, tr("EnergyBus Device Settings"));
        ui->tbMain->setCurrentWidget(energyBus);
    }
    QWidget* common = page(QStringLiteral("Common Settings"));
    ui->tbMain->addItem(common, tr("Common Settings"));
    common->show();

    connect(ui->tbMain, &QToolBox::currentChanged, this, &PxaMainWindow::newCurrentTabActivated);
    for (const char* title : kExpertPages) {
        if (auto* form = qobject_cast<BaseMainForm*>(page(QLatin1String(title))))
            connect(this, &PxaMainWindow::expertModeChanged, form, &BaseMainForm::handleExpertMode);
    }

    if (auto* form = qobject_cast<BaseMainForm*>(common))
        form->mMultiLine = true;
    if (!mJ1939Edition && mObjectDictionaryForm)
        mObjectDictionaryForm->mMultiLine = true;
}

void PxaMainWindow::updateToolBoxPages(quint8 line, bool blockToolBoxSignals)
{
    QToolBox* box = ui->tbMain;
    if (blockToolBoxSignals)
        box->blockSignals(true);
    const int remembered = box->currentIndex();
    const int code = LineTypeInfo::lineType(mDatabase, line);
    if (LineTypeInfo::isKnown(code)) {
        for (const char* title : kPageTitles) {
            QWidget* widget = page(QLatin1String(title));
            if (!widget || widget->objectName() == QLatin1String("Common Settings"))
                continue;
            const int at = box->indexOf(widget);
            if (at >= 0)
                box->removeItem(at);
            widget->hide();
        }
        const bool cia510 = LineTypeInfo::isJ1939Only(code) && LineTypeInfo::cia510ServerSupport(mDatabase);
        if (cia510 && mObjectDictionaryForm)
            mObjectDictionaryForm->setCiA510Mode(true);
        for (const QString& title : LineTypeInfo::pageTitles(code, cia510)) {
            QWidget* widget = page(title);
            if (!widget)
                continue;
            if (box->indexOf(widget) < 0)
                box->addItem(widget, widget->objectName());
            widget->show();
            enableToolBoxPage(widget, true);
        }
        mProtocolIndicator->setText(LineTypeInfo::indicatorText(code));
    }
    mPreviousPageIndex = remembered;
    if (remembered >= 0 && remembered < box->count())
        box->setCurrentIndex(remembered);
    box->blockSignals(false);
}

void PxaMainWindow::updateLinesComboBox()
{
    mpSelectLine->blockSignals(true);
    mpSelectLine->clear();
    const QString appName = QCoreApplication::applicationName();
    const QList<quint8> lines = mDatabase ? mDatabase->getNodes() : QList<quint8>();
    for (quint8 line : lines) {
        if (line >= LineTypeInfo::kFirstReservedLine)
            continue;
        QString protocol;
        if (mJ1939Edition)
            protocol = QStringLiteral("J1939");
        else if (appName == QLatin1String("CANopen Varnafold"))
            protocol = QStringLiteral("CANopen");
        else if (appName == QLatin1String("EnergyBus Quorrel"))
            protocol = QStringLiteral("EnergyBus");
        else if (mCANEdition)
            protocol = LineTypeInfo::selectorText(LineTypeInfo::lineType(mDatabase, line));
        mpSelectLine->addItem(QStringLiteral("Line %1 - %2").arg(line).arg(protocol), line);
    }
    mpSelectLine->addItem(QStringLiteral("Add empty line"), kAddLine);
    mpSelectLine->addItem(QStringLiteral("Duplicate last line"), kDuplicateLine);
    mpSelectLine->addItem(QStringLiteral("Delete last line"), kDeleteLine);
    if (mCANEdition)
        mpSelectLine->addItem(QStringLiteral("Change Line Type"), kChangeLineType);
    mpSelectLine->setCurrentIndex(mCurrentLine);
    mpSelectLine->blockSignals(false);
}

void PxaMainWindow::setLinePageTitles(quint8 line)
{
    const struct
    {
        const char* title;
        const char* text;
    } titles[] = {
        {"CANopen Object Dictionary", QT_TR_NOOP("CANopen Object Dictionary - line %1")},
        {"CANopen Device Description", QT_TR_NOOP("CANopen Device Description - line %1")},
        {"J1939 Signal Definition", QT_TR_NOOP("J1939 Signal Definition - line %1")},
    };
    for (const auto& entry : titles) {
        const int at = ui->tbMain->indexOf(page(QLatin1String(entry.title)));
        if (at >= 0)
            ui->tbMain->setItemText(at, tr(entry.text).arg(line));
    }
}

void PxaMainWindow::handleLineChanged(int)
{
    if (auto* previous = qobject_cast<BaseMainForm*>(ui->tbMain->widget(mPreviousPageIndex))) {
        previous->updateTimerSlot();
        previous->saveData();
    }
    if (!mDatabase)
        return;
    int lastLine = 0;
    for (quint8 line : mDatabase->getNodes()) {
        if (line < LineTypeInfo::kFirstReservedLine && line > lastLine)
            lastLine = line;
    }
    const auto backToCurrent = [this] {
        mpSelectLine->blockSignals(true);
        mpSelectLine->setCurrentIndex(mCurrentLine);
        mpSelectLine->blockSignals(false);
    };
    const QString appName = QCoreApplication::applicationName();
    const int choice = mpSelectLine->currentData().toInt();

    switch (choice) {
    case kAddLine: {
        if (lastLine >= LineTypeInfo::kMaxLines - 1) {
            warn(tr("The maximum number of %1 lines has been reached.").arg(LineTypeInfo::kMaxLines));
            backToCurrent();
            return;
        }
        if (!ask(tr("Do you want to add a new line?"))) {
            backToCurrent();
            return;
        }
        const quint8 newLine = quint8(lastLine + 1);
        int code = 0;
        if (mCANEdition) {
            SelectProtocolDialog dialog;
            dialog.setTitle(tr("Select CAN protocol for line %1:").arg(newLine));
            DialogRunner::exec(&dialog);
            code = dialog.getProtocol();
            if (code == 0) {
                backToCurrent();
                return;
            }
        } else if (appName == QLatin1String("CANopen Varnafold")) {
            code = 1;
        } else if (mJ1939Edition) {
            code = 2;
        }
        LineTypeInfo::setLineType(mDatabase, newLine, code);
        if (!mDatabase->existsNode(newLine)) {
            mDatabase->addNode(newLine, defaultNodeRecord());
            if (LineTypeInfo::includesCANopen(code)) {
                const bool fromLine0 = mDatabase->existsIndex(0, 0x1001);
                for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200}) {
                    if (fromLine0)
                        mDatabase->copyIndex(0, index, newLine, index);
                    else if (mReferenceDatabase)
                        mDatabase->copyIndexFrom(mReferenceDatabase, 255, index, newLine, index, true);
                }
                for (quint16 index : mDatabase->getIndices(0, 0x2000, 0xFFFF)) {
                    ObjectDataBase::SUBINDEX_DATA_T sub0;
                    if (mDatabase->getSubIndexData(0, index, 0, sub0) && sub0.sharedlines)
                        mDatabase->copyIndex(0, index, newLine, index);
                }
            }
        }
        setLinePageTitles(newLine);
        mCurrentLine = newLine;
        updateToolBoxPages(newLine, false);
        emit lineChanged(newLine);
        QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
        return;
    }
    case kDuplicateLine: {
        if (lastLine >= LineTypeInfo::kMaxLines - 1) {
            warn(tr("The maximum number of %1 lines has been reached.").arg(LineTypeInfo::kMaxLines));
            backToCurrent();
            return;
        }
        if (!ask(tr("Do you want to duplicate the last line?"))) {
            backToCurrent();
            return;
        }
        const quint8 newLine = quint8(lastLine + 1);
        LineTypeInfo::setLineType(mDatabase, newLine, LineTypeInfo::lineType(mDatabase, lastLine));
        if (!mDatabase->existsNode(newLine)) {
            mDatabase->addNode(newLine, defaultNodeRecord());
            mDatabase->copyLine(mDatabase, quint8(lastLine), newLine, 0x1000, 0xFFFF);
            mCurrentLine = newLine;
            updateToolBoxPages(newLine, false);
            emit lineChanged(newLine);
            QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
        } else {
            backToCurrent();
        }
        return;
    }
    case kChangeLineType: {
        if (!ask(tr("Do you want to add change the type of line %1?").arg(mCurrentLine))) {
            backToCurrent();
            return;
        }
        SelectProtocolDialog dialog;
        dialog.setTitle(tr("Select CAN protocol for line %1:").arg(mCurrentLine));
        DialogRunner::exec(&dialog);
        const int code = dialog.getProtocol();
        if (code == 0) {
            backToCurrent();
            return;
        }
        LineTypeInfo::setLineType(mDatabase, mCurrentLine, code);
        updateToolBoxPages(mCurrentLine, false);
        emit lineChanged(mCurrentLine);
        QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
        return;
    }
    case kDeleteLine: {
        if (lastLine == 0) {
            mpSelectLine->blockSignals(true);
            mpSelectLine->setCurrentIndex(0);
            mpSelectLine->blockSignals(false);
            return;
        }
        if (!ask(tr("Do you want to delete line %1?").arg(lastLine))) {
            backToCurrent();
            return;
        }
        mDatabase->deleteNode(quint8(lastLine));
        const quint8 newCurrent = quint8(lastLine - 1);
        setLinePageTitles(newCurrent);
        mCurrentLine = newCurrent;
        updateToolBoxPages(newCurrent, false);
        emit lineChanged(newCurrent);
        QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
        return;
    }
    default:
        break;
    }
    const quint8 line = quint8(choice);
    setLinePageTitles(line);
    mCurrentLine = line;
    updateToolBoxPages(line, false);
    emit lineChanged(line);
}

void PxaMainWindow::newCurrentTabActivated(int index)
{
    setFocus(Qt::OtherFocusReason);
    if (auto* previous = qobject_cast<BaseMainForm*>(ui->tbMain->widget(mPreviousPageIndex))) {
        previous->updateTimerSlot();
        previous->saveData();
    }
    for (BaseMainForm* form : findChildren<BaseMainForm*>())
        form->updateTimerSlot();
    mPreviousPageIndex = index;
}
