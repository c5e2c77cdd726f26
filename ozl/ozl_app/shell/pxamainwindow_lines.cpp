// CAN lines, the line selector and the tool-box pages of the main window.
#include "shell/pxamainwindow.h"

#include "dialogrunner.h"
#include "framework/basemainform.h"
#include "framework/linetypeinfo.h"
#include "framework/openeditors.h"
#include "framework/pageroles.h"
#include "guihelper.h"
#include "projectoptions.h"
#include "shell/pxamainwindowform.h"
#include "shell/selectprotocoldialog.h"
#include "shell/toolboxfocus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace {
// Manages the CAN lines and shows the tool-box pages that belong to the current one. Each selector
// entry carries a line number or one of these action codes as its item data, and handleLineChanged
// tells them apart, so no code may equal a listed line number. The page being left is flushed
// first; then mCurrentLine and the pages are updated, and lineChanged is emitted last.
// mPreviousPageIndex links the tab changes to the flush: it names the page whose edits are saved
// next.
constexpr int kAddLine = 255;
constexpr int kDuplicateLine = 253;
constexpr int kDeleteLine = 254;
constexpr int kChangeLineType = 252;
// The rebuild waits so that the selector is not cleared while its own index change is still being
// handled.
constexpr int kSelectorRebuildMs = 200;

// Looks up texts that are known only at run time, such as registered page titles, in the
// translation context of the window.
QString translated(const char* text)
{
    return QCoreApplication::translate("PxaMainWindow", text);
}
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

    // Starting entries only: updateLinesComboBox replaces them with the lines of the database.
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
    // A widget in a tool bar is shown and hidden through its action, which is why the action is
    // kept.
    mSelectLineAction = bar->addWidget(holder);
    // Connected after the entries are added: the first item moves the index from -1 to 0, which
    // would otherwise run handleLineChanged during setup.
    connect(mpSelectLine, SIGNAL(currentIndexChanged(int)), this, SLOT(handleLineChanged(int)));
}

// Creates the edition's pages once, hidden, and puts only the fixed ones into the tool box. The
// line pages wait in mPages until updateToolBoxPages places them.
void PxaMainWindow::setupToolBoxPages()
{
    const Edition edition = mEdition->edition;
    const QList<PageRegistration> registrations = PageRegistry::pagesOf(edition);
    for (const PageRegistration& registration : registrations) {
        QWidget* widget = registration.create ? registration.create(this) : nullptr;
        if (!widget)
            continue;
        // The untranslated title serves as the key of the page: toolBoxShowsPagesOf finds the
        // registration again by this name.
        widget->setObjectName(QLatin1String(registration.title));
        widget->hide();
        mPages << widget;
        connectPage(widget, registration);
    }

    const Protocols viewers = EditionInfo::of(edition).fileViewers;
    if (!viewers.contains(Protocol::CANopen)) {
        for (QAction* action : {ui->actionCo_objects_c, ui->actionGen_indication_h, ui->action_CSV_File,
                                ui->action_EDS_File})
            action->setVisible(false);
    }
    if (!viewers.contains(Protocol::J1939)) {
        ui->actionGen_pgn_c->setVisible(false);
        ui->actionGen_extern_decl_h->setVisible(false);
    }

    // The fixed pages stay for the life of the window; the first is current.
    const QList<PageRegistry::Shown> fixed = PageRegistry::fixedPages(edition);
    for (const PageRegistry::Shown& shown : fixed) {
        QWidget* widget = page(shown.title);
        if (!widget)
            continue;
        ui->tbMain->addItem(widget, translated(qPrintable(shown.title)));
        widget->show();
        if (shown.placement.placed)
            shown.placement.placed(widget);
    }
    if (!fixed.isEmpty())
        ui->tbMain->setCurrentWidget(page(fixed.first().title));

    // Connected after the fixed pages are in place, so that filling the box flushes nothing. The
    // slots run in this order: the old page is flushed before the edit actions are updated.
    connect(ui->tbMain, &QToolBox::currentChanged, this, &PxaMainWindow::newCurrentTabActivated);
    connect(ui->tbMain, &QToolBox::currentChanged, this, &PxaMainWindow::updateEditActions);
}

void PxaMainWindow::connectPage(QWidget* widget, const PageRegistration& registration)
{
    // The string form resolves lineHandle at run time, as the widget is known here only as a
    // QWidget.
    if (registration.followsLine)
        connect(this, SIGNAL(lineChanged(quint8)), widget, SLOT(lineHandle(quint8)));
    auto* form = qobject_cast<BaseMainForm*>(widget);
    if (form && registration.followsExpertMode)
        connect(this, &PxaMainWindow::expertModeChanged, form, &BaseMainForm::handleExpertMode);
    if (form && PageRegistry::worksOnSeveralLines(registration, mEdition->edition))
        form->mMultiLine = true;

    // Navigation requests of a page (the generator output's links).
    const QMetaObject* meta = widget->metaObject();
    // indexOfSignal gives -1 for a page without the signal, so pages need no common base class to
    // offer navigation. The signature must match exactly, without spaces.
    if (meta->indexOfSignal("gotoObject(uchar,ushort)") >= 0)
        connect(widget, SIGNAL(gotoObject(uchar,ushort)), this, SLOT(handleGotoIndex(uchar,ushort)));
    if (meta->indexOfSignal("goToSubobj(uchar,ushort,uchar)") >= 0)
        connect(widget, SIGNAL(goToSubobj(uchar,ushort,uchar)), this, SLOT(handleGoToSubindex(uchar,ushort,uchar)));
    if (meta->indexOfSignal("searchRequest(QString)") >= 0)
        connect(widget, SIGNAL(searchRequest(QString)), this, SLOT(searchRequestSlot(QString)));
}

// Swaps the line pages for those of the given line and leaves the fixed pages alone. For an
// unknown line type the box keeps its pages.
void PxaMainWindow::updateToolBoxPages(quint8 line, bool blockToolBoxSignals)
{
    QToolBox* box = ui->tbMain;
    if (blockToolBoxSignals)
        box->blockSignals(true);
    // Read before any page is removed, because removing pages shifts the current index.
    const int remembered = box->currentIndex();
    const LineType type = LineTypeInfo::lineType(mDatabase, line);
    if (LineTypeInfo::isKnown(type)) {
        const Edition edition = mEdition->edition;
        for (const PageRegistration& registration : PageRegistry::pagesOf(edition)) {
            QWidget* widget = page(QLatin1String(registration.title));
            if (!widget || !PageRegistry::isLinePage(registration))
                continue;
            const int at = box->indexOf(widget);
            // removeItem only takes the page out of the box. The widget survives and can be added
            // again for another line.
            if (at >= 0)
                box->removeItem(at);
            widget->hide();
        }
        const auto shown = PageRegistry::linePages(edition, type, mDatabase, line);
        for (const PageRegistry::Shown& entry : shown) {
            QWidget* widget = page(entry.title);
            if (!widget)
                continue;
            if (entry.placement.placed)
                entry.placement.placed(widget);
            if (box->indexOf(widget) < 0)
                box->addItem(widget, translated(qPrintable(entry.title)));
            widget->show();
            enableToolBoxPage(widget, true);
        }
        mProtocolIndicator->setText(LineTypeInfo::indicatorText(type));
    }
    // Set after the swap, since tab changes during it can overwrite the value through
    // newCurrentTabActivated.
    mPreviousPageIndex = remembered;
    // The position is kept, not the page. With position 5 remembered and only 4 pages now, the box
    // keeps its own choice.
    if (remembered >= 0 && remembered < box->count())
        box->setCurrentIndex(remembered);
    box->blockSignals(false);
    // Called explicitly because a blocked box does not report the change of page.
    updateEditActions();
    if (mToolBoxFocus)
        mToolBoxFocus->orderTabChain(mpSelectLine);
}

// Compares titles including their order: A, B in the box against B, A expected gives false. Fixed
// pages are left out of the comparison.
bool PxaMainWindow::toolBoxShowsPagesOf(quint8 line) const
{
    const LineType type = LineTypeInfo::lineType(mDatabase, line);
    QStringList shown;
    for (int i = 0; i < ui->tbMain->count(); ++i) {
        const QWidget* widget = ui->tbMain->widget(i);
        const auto registration = PageRegistry::page(widget->objectName());
        if (registration && PageRegistry::isLinePage(*registration))
            shown << widget->objectName();
    }
    return shown == PageRegistry::titles(PageRegistry::linePages(mEdition->edition, type, mDatabase, line));
}

void PxaMainWindow::updateLinesComboBox()
{
    // Clearing and refilling change the current index, and each change would otherwise be handled
    // as a choice of the user.
    mpSelectLine->blockSignals(true);
    mpSelectLine->clear();
    const EditionInfo& edition = *mEdition;
    const QList<quint8> lines = mDatabase ? mDatabase->getNodes() : QList<quint8>();
    for (quint8 line : lines) {
        if (line >= LineTypeInfo::kFirstReservedLine)
            continue;
        // A text set by the edition takes precedence over the one derived from the line type.
        const QString protocol = edition.lineSelectorText
            ? QString::fromLatin1(edition.lineSelectorText)
            : LineTypeInfo::selectorText(LineTypeInfo::lineType(mDatabase, line));
        mpSelectLine->addItem(QStringLiteral("Line %1 - %2").arg(line).arg(protocol), line);
    }
    mpSelectLine->addItem(QStringLiteral("Add empty line"), kAddLine);
    mpSelectLine->addItem(QStringLiteral("Duplicate last line"), kDuplicateLine);
    mpSelectLine->addItem(QStringLiteral("Delete last line"), kDeleteLine);
    if (edition.choosesLineType)
        mpSelectLine->addItem(QStringLiteral("Change Line Type"), kChangeLineType);
    mpSelectLine->setCurrentIndex(mCurrentLine);
    mpSelectLine->blockSignals(false);
}

void PxaMainWindow::setLinePageTitles(quint8 line)
{
    for (const PageRegistration& registration : PageRegistry::pagesOf(mEdition->edition)) {
        if (!registration.lineTitle)
            continue;
        // A page not in the box gives -1 and is passed over.
        const int at = ui->tbMain->indexOf(page(QLatin1String(registration.title)));
        if (at >= 0)
            ui->tbMain->setItemText(at, translated(registration.lineTitle).arg(line));
    }
}

// Saves the pending edits of a page in a fixed order: open editors, queued notices, the delayed
// update, then the data. A null widget, as from an index out of range, is ignored.
void PxaMainWindow::flushPage(QWidget* widget)
{
    auto* form = qobject_cast<BaseMainForm*>(widget);
    if (!form)
        return;
    OpenEditors::commit(form);
    // Change notices not yet delivered first: a page never writes back
    // values that a change made before the flush has replaced.
    QCoreApplication::sendPostedEvents(form, QEvent::MetaCall);
    form->updateTimerSlot();
    // Looking at a page writes nothing: a page that tells its edits is
    // saved only when it holds some.
    auto* edits = dynamic_cast<PageEditsRole*>(form);
    // A page without the role cannot tell whether it holds edits, so it is always saved.
    if (!edits || edits->holdsEdits())
        form->saveData();
}

// The index argument is unused because the item data decides. The old page is flushed before
// anything else, while mCurrentLine still names the line it was edited for.
void PxaMainWindow::handleLineChanged(int)
{
    flushPage(ui->tbMain->widget(mPreviousPageIndex));
    if (!mDatabase)
        return;
    int lastLine = 0;
    for (quint8 line : mDatabase->getNodes()) {
        if (line < LineTypeInfo::kFirstReservedLine && line > lastLine)
            lastLine = line;
    }
    const int choice = mpSelectLine->currentData().toInt();
    switch (choice) {
    case kAddLine:
        addNewLine(lastLine);
        return;
    case kDuplicateLine:
        duplicateLastLine(lastLine);
        return;
    case kChangeLineType:
        changeCurrentLineType();
        return;
    case kDeleteLine:
        deleteLastLine(lastLine);
        return;
    default:
        break;
    }
    const quint8 line = quint8(choice);
    setLinePageTitles(line);
    // Set before lineChanged is emitted, so that receivers find the new line and its pages already
    // in place.
    mCurrentLine = line;
    updateToolBoxPages(line, false);
    emit lineChanged(line);
}

// Moves the selection without running handleLineChanged again, for example back to the current
// line after a declined action.
void PxaMainWindow::showSelectorEntry(int index)
{
    mpSelectLine->blockSignals(true);
    mpSelectLine->setCurrentIndex(index);
    mpSelectLine->blockSignals(false);
}

void PxaMainWindow::addNewLine(int lastLine)
{
    if (lastLine >= LineTypeInfo::kMaxLines - 1) {
        warn(tr("The maximum number of %1 lines has been reached.").arg(LineTypeInfo::kMaxLines));
        showSelectorEntry(mCurrentLine);
        return;
    }
    if (!ask(tr("Do you want to add a new line?"))) {
        showSelectorEntry(mCurrentLine);
        return;
    }
    const quint8 newLine = quint8(lastLine + 1);
    LineType type = mEdition->lineType;
    if (mEdition->choosesLineType) {
        SelectProtocolDialog dialog;
        dialog.setTitle(tr("Select CAN protocol for line %1:").arg(newLine));
        DialogRunner::exec(&dialog);
        type = dialog.getProtocol();
        // None means that no protocol was chosen. Nothing has been written yet, so resetting the
        // selector is enough.
        if (type == LineType::None) {
            showSelectorEntry(mCurrentLine);
            return;
        }
    }
    LineTypeInfo::setLineType(mDatabase, newLine, type);
    // A node that already exists keeps its data; only a new one gets the default record and, for
    // CANopen, its basic objects.
    if (!mDatabase->existsNode(newLine)) {
        mDatabase->addNode(newLine, defaultNodeRecord());
        if (isCANopen(type))
            addCanopenLineObjects(newLine);
    }
    setLinePageTitles(newLine);
    mCurrentLine = newLine;
    updateToolBoxPages(newLine, false);
    emit lineChanged(newLine);
    QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
}

void PxaMainWindow::addCanopenLineObjects(quint8 newLine)
{
    const bool fromLine0 = mDatabase->existsIndex(0, 0x1001);
    for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200}) {
        if (fromLine0)
            mDatabase->copyIndex(0, index, newLine, index);
        else if (mReferenceDatabase)
            mDatabase->copyIndexFrom(mReferenceDatabase, 255, index, newLine, index, true);
    }
    for (quint16 index : mDatabase->getIndices(0, 0x2000, 0xFFFF)) {
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        // The flag in subindex 0 speaks for the whole object. An object without a subindex 0 is
        // not copied.
        if (mDatabase->getSubIndexData(0, index, 0, sub0) && sub0.sharedlines)
            mDatabase->copyIndex(0, index, newLine, index);
    }
}

void PxaMainWindow::duplicateLastLine(int lastLine)
{
    if (lastLine >= LineTypeInfo::kMaxLines - 1) {
        warn(tr("The maximum number of %1 lines has been reached.").arg(LineTypeInfo::kMaxLines));
        showSelectorEntry(mCurrentLine);
        return;
    }
    if (!ask(tr("Do you want to duplicate the last line?"))) {
        showSelectorEntry(mCurrentLine);
        return;
    }
    const quint8 newLine = quint8(lastLine + 1);
    LineTypeInfo::setLineType(mDatabase, newLine, LineTypeInfo::lineType(mDatabase, lastLine));
    // An existing node is never copied over; the selector just returns to the current line.
    if (mDatabase->existsNode(newLine)) {
        showSelectorEntry(mCurrentLine);
        return;
    }
    mDatabase->addNode(newLine, defaultNodeRecord());
    // Copies everything from 0x1000 to 0xFFFF within the same database, into the node added just
    // before.
    mDatabase->copyLine(mDatabase, quint8(lastLine), newLine, 0x1000, 0xFFFF);
    mCurrentLine = newLine;
    updateToolBoxPages(newLine, false);
    emit lineChanged(newLine);
    QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
}

void PxaMainWindow::changeCurrentLineType()
{
    if (!ask(tr("Do you want to add change the type of line %1?").arg(mCurrentLine))) {
        showSelectorEntry(mCurrentLine);
        return;
    }
    SelectProtocolDialog dialog;
    dialog.setTitle(tr("Select CAN protocol for line %1:").arg(mCurrentLine));
    DialogRunner::exec(&dialog);
    const LineType type = dialog.getProtocol();
    if (type == LineType::None) {
        showSelectorEntry(mCurrentLine);
        return;
    }
    // Only the type is changed here; the objects of the line are not touched. The pages are then
    // chosen anew for that type.
    LineTypeInfo::setLineType(mDatabase, mCurrentLine, type);
    updateToolBoxPages(mCurrentLine, false);
    emit lineChanged(mCurrentLine);
    QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
}

void PxaMainWindow::deleteLastLine(int lastLine)
{
    if (lastLine == 0) {
        showSelectorEntry(0);
        return;
    }
    if (!ask(tr("Do you want to delete line %1?").arg(lastLine))) {
        showSelectorEntry(mCurrentLine);
        return;
    }
    mDatabase->deleteNode(quint8(lastLine));
    const quint8 newCurrent = quint8(lastLine - 1);
    setLinePageTitles(newCurrent);
    mCurrentLine = newCurrent;
    updateToolBoxPages(newCurrent, false);
    emit lineChanged(newCurrent);
    QTimer::singleShot(kSelectorRebuildMs, this, &PxaMainWindow::updateLinesComboBox);
}

void PxaMainWindow::newCurrentTabActivated(int index)
{
    // Takes the focus away from an editor in the page, so that its input ends before the flush.
    setFocus(Qt::OtherFocusReason);
    flushPage(ui->tbMain->widget(mPreviousPageIndex));
    for (BaseMainForm* form : findChildren<BaseMainForm*>())
        form->updateTimerSlot();
    // Updated last: until here the field must name the page being left, or the flush would save
    // the wrong one.
    mPreviousPageIndex = index;
}
