/*
 * Finds widgets by caption or tool tip and leads the user from one hit to the next. A click on the
 * search button first removes the previous highlight; a changed text then refills mResults through
 * searchWidgets and cleanupResults, while the same text keeps the list. displayNextResult takes
 * the entry at mIndex, and makeWidgetVisible opens the pages above it and marks it. Plain widgets
 * are marked by a style sheet, with their own one kept in a dynamic property; tables are marked
 * item by item through mMarkedItems.
 */
#include "tools/searchsettingdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// The style sheet a highlighted widget had before.
constexpr char kSearchSettingOwnStyle[] = "ozlSearchOwnStyleSheet";

// An empty text counts as contained in everything; on_btnSearchNext_clicked turns blank input away
// before it gets here.
bool searchSettingContains(const QString& caption, const QString& text)
{
    return caption.indexOf(text, 0, Qt::CaseInsensitive) >= 0;
}

// The caption comes through a callable because a group box has title() where the other types have
// text(). A widget whose caption and tool tip both match is added once.
template <typename Widget, typename Caption>
void searchSettingCollect(QWidget* root, const QString& text, Caption caption, QList<QPointer<QWidget>>& results)
{
    for (Widget* widget : root->findChildren<Widget*>()) {
        // isHidden tells whether the widget itself was hidden, not whether it shows on screen.
        // Widgets inside a page that is not current therefore still pass.
        if (widget->isHidden())
            continue;
        if (searchSettingContains(caption(widget), text) || searchSettingContains(widget->toolTip(), text))
            results << widget;
    }
}

// One hit is enough: a table is a single result, however many items match. Cells without an item
// are null and skipped.
bool searchSettingTableMatches(QTableWidget* table, const QString& text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            if (item && (searchSettingContains(item->text(), text) || searchSettingContains(item->toolTip(), text)))
                return true;
        }
    }
    // Headers the user cannot see must not produce a result.
    if (table->verticalHeader()->isHidden())
        return false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* header = table->verticalHeaderItem(row);
        if (header && (searchSettingContains(header->text(), text) || searchSettingContains(header->toolTip(), text)))
            return true;
    }
    return false;
}

// The first page of a tab widget or tool box that holds the widget; -1 for none.
int searchSettingPageOf(QWidget* container, QWidget* widget)
{
    // Generic so that it serves both classes, which share count() and widget() but no common
    // interface for them. isAncestorOf excludes the widget itself, hence the separate comparison
    // for a page that is the widget.
    const auto pageOf = [widget](auto* pages) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i) == widget || pages->widget(i)->isAncestorOf(widget))
                return i;
        }
        return -1;
    };
    if (auto* tabs = qobject_cast<QTabWidget*>(container))
        return pageOf(tabs);
    if (auto* box = qobject_cast<QToolBox*>(container))
        return pageOf(box);
    // Kept apart from -1, which callers take as a failure: an ordinary container has no page to
    // open and is no obstacle.
    return -2;  // neither
}

}  // namespace

SearchSettingDialog::SearchSettingDialog(QWidget* searchRoot, QWidget* parent)
    : QDialog(parent), mSearchRoot(searchRoot)
{
    setObjectName(QStringLiteral("SearchSettingDialog"));
    setWindowTitle(tr("Search configuration"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/icon/search_icon.png")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(410, 102);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto* caption = new QLabel(tr("Search:"), this);
    caption->setObjectName(QStringLiteral("lblSearchString"));
    edtSearchText = new QLineEdit(this);
    edtSearchText->setObjectName(QStringLiteral("edtSearchText"));
    caption->setBuddy(edtSearchText);
    row->addWidget(caption);
    row->addWidget(edtSearchText);
    layout->addLayout(row);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(lblInfo);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnSearchNext = new QPushButton(tr("Search next"), this);
    btnSearchNext->setObjectName(QStringLiteral("btnSearchNext"));
    btnSearchNext->setDefault(true);
    buttons->addWidget(btnSearchNext);
    layout->addLayout(buttons);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(btnSearchNext, &QPushButton::clicked, this, &SearchSettingDialog::on_btnSearchNext_clicked);
}

// Forgetting the last text makes the click handler search again even if the text is unchanged.
// mIndex is left alone.
void SearchSettingDialog::setSearchText(QString text)
{
    mLastSearch.clear();
    edtSearchText->setText(text);
    on_btnSearchNext_clicked();
}

// Entries whose widget has been destroyed are dropped first, since the loop dereferences the rest.
// A valid property marks a highlighted widget, even if the saved style sheet is empty; setting an
// invalid QVariant removes the property again.
void SearchSettingDialog::clearHighlights()
{
    mResults.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget>& widget : qAsConst(mResults)) {
        const QVariant own = widget->property(kSearchSettingOwnStyle);
        if (own.isValid()) {
            widget->setStyleSheet(own.toString());
            widget->setProperty(kSearchSettingOwnStyle, QVariant());
        }
    }
}

// The highlights must go before a new search, because searchWidgets empties mResults, the list
// clearHighlights needs to find them.
void SearchSettingDialog::on_btnSearchNext_clicked()
{
    clearHighlights();
    resetTableHighlight();
    const QString text = edtSearchText->text();
    if (text.trimmed().isEmpty()) {
        lblInfo->setText(tr("Nothing to search for"));
        return;
    }
    if (text != mLastSearch) {
        mLastSearch = text;
        searchWidgets(mSearchRoot, text);
        cleanupResults();
    }
    displayNextResult();
}

// Results are ordered by type, not by place on screen: labels, check boxes, push buttons, group
// boxes, then tables. A root that no longer exists gives an empty list, reported as "Nothing
// found".
void SearchSettingDialog::searchWidgets(QWidget* root, const QString& text)
{
    mResults.clear();
    if (!root)
        return;
    searchSettingCollect<QLabel>(root, text, [](QLabel* label) { return label->text(); }, mResults);
    searchSettingCollect<QCheckBox>(root, text, [](QCheckBox* box) { return box->text(); }, mResults);
    searchSettingCollect<QPushButton>(root, text, [](QPushButton* button) { return button->text(); }, mResults);
    searchSettingCollect<QGroupBox>(root, text, [](QGroupBox* group) { return group->title(); }, mResults);
    for (QTableWidget* table : root->findChildren<QTableWidget*>()) {
        if (searchSettingTableMatches(table, text))
            mResults << table;
    }
}

// Asks the ancestors, because a widget on a closed page is not visible itself. With page 1 of a
// visible tab widget open, a check box on page 2 has an invisible page but a visible tab widget
// above it, and so counts as reachable. A tab widget or tool box that holds the widget on none of
// its pages rules it out.
bool SearchSettingDialog::checkWidgetReachable(QWidget* widget)
{
    bool visible = false;
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->isWindow())
            continue;
        visible = visible || ancestor->isVisible();
        if (searchSettingPageOf(ancestor, widget) == -1)
            return false;
    }
    return visible;
}

// Runs once per search, not per step, so reachability is judged as the window stood when the text
// was searched.
void SearchSettingDialog::cleanupResults()
{
    QList<QPointer<QWidget>> reachable;
    for (const QPointer<QWidget>& widget : qAsConst(mResults)) {
        if (widget && checkWidgetReachable(widget))
            reachable << widget;
    }
    mResults = reachable;
}

void SearchSettingDialog::displayNextResult()
{
    if (mResults.isEmpty()) {
        lblInfo->setText(tr("Nothing found"));
        return;
    }
    // With 3 results and mIndex 2 the click shows "3 of 3" and leaves 3, so the next one wraps to
    // 0. A shorter list from a new search or from destroyed widgets is caught the same way.
    if (mIndex >= mResults.size())
        mIndex = 0;
    const QString position = tr("Showing widget %1 of %2").arg(mIndex + 1).arg(mResults.size());
    lblInfo->setText(position);
    QWidget* widget = mResults.at(mIndex);
    ++mIndex;
    // mIndex has already moved on, so here it is the 1-based position without adding 1.
    if (!makeWidgetVisible(widget))
        lblInfo->setText(tr("Showing widget %1 of %2 failed.").arg(mIndex).arg(mResults.size()));
}

// Returns false if a tab widget or tool box above has no page with the widget; focus and highlight
// are set all the same.
bool SearchSettingDialog::makeWidgetVisible(QWidget* widget)
{
    // Pages first, so that the focus reaches a widget that can take it.
    bool reached = true;
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const int page = searchSettingPageOf(ancestor, widget);
        if (page == -1)
            reached = false;
        else if (auto* tabs = qobject_cast<QTabWidget*>(ancestor))
            tabs->setCurrentIndex(page);
        else if (auto* box = qobject_cast<QToolBox*>(ancestor))
            box->setCurrentIndex(page);
    }
    widget->raise();
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        highlightTableItems(table);
    } else {
        // Saves the own style sheet only if none is saved yet; otherwise the highlight could be
        // stored as the widget's own style and stay for good.
        if (!widget->property(kSearchSettingOwnStyle).isValid())
            widget->setProperty(kSearchSettingOwnStyle, widget->styleSheet());
        widget->setStyleSheet(QLatin1String(kHighlight));
    }
    return reached;
}

// Gathers matches by cell text, row header text and cell tool tip. An item may be listed twice,
// which does no harm as it gets the same colour again.
void SearchSettingDialog::highlightTableItems(QTableWidget* table)
{
    mMarkedTable = table;
    mMarkedItems = table->findItems(mLastSearch, Qt::MatchContains);
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* header = table->verticalHeaderItem(row);
        if (header && searchSettingContains(header->text(), mLastSearch))
            mMarkedItems << header;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (item && searchSettingContains(item->toolTip(), mLastSearch))
                mMarkedItems << item;
        }
    }
    // An item without text matched by its tool tip; a foreground colour would not show, so its
    // background is tinted instead.
    for (QTableWidgetItem* item : qAsConst(mMarkedItems)) {
        if (item->text().isEmpty())
            item->setBackground(QColor(255, 140, 50, 50));
        else
            item->setForeground(QColor(255, 140, 50));
    }
}

void SearchSettingDialog::resetTableHighlight()
{
    if (!mMarkedTable || mMarkedItems.isEmpty())
        return;
    // Only items the table still holds: rows removed since took theirs along.
    for (int row = 0; row < mMarkedTable->rowCount(); ++row) {
        // The stored pointers may outlive their items, so they are only compared with the items
        // the table has now, never dereferenced.
        const auto reset = [this](QTableWidgetItem* item) {
            if (!item || !mMarkedItems.contains(item))
                return;
            if (item->text().isEmpty())
                item->setBackground(QColor(0, 0, 0, 0));
            else
                item->setForeground(QColor(0, 0, 0));
        };
        reset(mMarkedTable->verticalHeaderItem(row));
        for (int column = 0; column < mMarkedTable->columnCount(); ++column)
            reset(mMarkedTable->item(row, column));
    }
}

// Clears the marks and the form, but mLastSearch, mResults and mIndex stay: the same text typed
// after reopening goes on with the next result.
void SearchSettingDialog::closeEvent(QCloseEvent* event)
{
    clearHighlights();
    resetTableHighlight();
    edtSearchText->clear();
    edtSearchText->setFocus();
    lblInfo->clear();
    event->accept();
}
