#include "genericviewsearch.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int progressDelay = 200;
constexpr int flashTime = 1000;
constexpr int rowsBetweenEvents = 1000;

bool matches(const QModelIndex& index, const QString& text)
{
    return index.data(GenericViewSearch::searchRole).toString().contains(text, Qt::CaseInsensitive);
}

} // namespace

GenericViewSearch::GenericViewSearch(QAbstractItemView* view, QLineEdit* searchLine, QPushButton* findButton,
                                     QObject* parent)
    : QObject(parent)
    , mSearchLine(searchLine)
    , mFindButton(findButton)
    , mView(view)
{
    mProgress = new QProgressDialog(view);
    auto* bar = new QProgressBar(mProgress);
    bar->setFormat(tr("Searching data...  %p%"));
    bar->setAlignment(Qt::AlignCenter);
    mProgress->setBar(bar);
    mProgress->setCancelButton(nullptr);
    mProgress->setWindowFlags(mProgress->windowFlags() | Qt::FramelessWindowHint);
    mProgress->setWindowModality(Qt::WindowModal);
    mProgress->setAttribute(Qt::WA_NoSystemBackground);
    mProgress->setAttribute(Qt::WA_TranslucentBackground);
    mProgress->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A progress dialog shows itself after its minimum duration; this one is
    // shown only by checkShowProgressBar.
    mProgress->setAutoReset(false);
    mProgress->setAutoClose(false);
    mProgress->adjustSize();
    QFont font = mProgress->font();
    font.setWeight(QFont::Bold);
    mProgress->setFont(font);
    mProgress->cancel();
    mProgress->close();

    if (mSearchLine) {
        connect(mSearchLine.data(), &QLineEdit::textChanged, this, &GenericViewSearch::onSearchTextChanged);
        connect(mSearchLine.data(), &QLineEdit::returnPressed, this, &GenericViewSearch::onSearchNext);
    }
}

QAction* GenericViewSearch::getMenuAction(ActionType type)
{
    QAction* action = nullptr;
    switch (type) {
    case SearchNext:
        action = new QAction(tr("Search next"), this);
        action->setShortcut(QKeySequence::FindNext);
        connect(action, &QAction::triggered, this, &GenericViewSearch::onSearchNext);
        break;
    case SearchSubElements:
        action = new QAction(tr("Search sub elements"), this);
        action->setCheckable(true);
        action->setChecked(false);
        connect(action, &QAction::triggered, this, &GenericViewSearch::setSearchTVChildren);
        break;
    case SearchAll:
        action = new QAction(tr("Search all"), this);
        action->setShortcut(QKeySequence(Qt::Key_F4));
        connect(action, &QAction::triggered, this, &GenericViewSearch::onSearchAll);
        break;
    }
    return action;
}

void GenericViewSearch::setSearchTVChildren(bool enabled)
{
    mSearchChildren = enabled;
}

void GenericViewSearch::onSearchNext()
{
    searchSingleOccurrence(mSearchText);
}

void GenericViewSearch::onSearchAll()
{
    searchAllOccurrence(mSearchText);
}

void GenericViewSearch::onSearchTextChanged(QString newText)
{
    mSearchText = newText;
}

void GenericViewSearch::resetSearch()
{
    mLastSearchAllText.clear();
    mFoundIndices.clear();
    mCurrentRow = 0;
    mSearching = false;
}

void GenericViewSearch::searchSingleOccurrence(QString text)
{
    if (mSearching)
        return;
    if (text.isEmpty() && mLastSearchAllText.isEmpty()) {
        searchResult(NothingFound);
        return;
    }
    QModelIndex start;
    if (mView && mView->selectionModel()) {
        const QModelIndexList selected = mView->selectionModel()->selectedIndexes();
        if (!selected.isEmpty())
            start = selected.first();
    }
    // Results of a search all with this text: walk on from the last jump.
    if (text == mLastSearchAllText && !mFoundIndices.isEmpty() && jumpToNextIndex())
        return;

    mCurrentRow = 0;
    mFoundIndices.clear();
    mLastSearchAllText.clear();
    QTimer::singleShot(progressDelay, this, &GenericViewSearch::checkShowProgressBar);
    searchThroughRows(text, 1, start, false);
    handleFoundIndex();
}

void GenericViewSearch::searchAllOccurrence(QString text)
{
    if (mSearching)
        return;
    if (text.isEmpty()) {
        searchResult(NothingFound);
        return;
    }
    if (text != mLastSearchAllText) {
        mCurrentRow = 0;
        mLastSearchAllText = text;
        mFoundIndices.clear();
        QTimer::singleShot(progressDelay, this, &GenericViewSearch::checkShowProgressBar);
        const QAbstractItemModel* model = mView ? mView->model() : nullptr;
        searchThroughRows(text, 1, model ? model->index(0, 0) : QModelIndex(), true);
    }
    handleFoundIndices();
}

void GenericViewSearch::searchThroughRows(const QString& text, uchar step, const QModelIndex& start, bool searchAll)
{
    const QAbstractItemModel* model = mView ? mView->model() : nullptr;
    if (!model)
        return;
    mSearching = true;
    const int rowCount = model->rowCount();

    int childStart = 0;
    int topRow = start.row();
    if (start.parent().isValid()) {
        topRow = start.parent().row();
        childStart = start.row() + 1;
    }
    const int firstRow = topRow <= rowCount ? topRow : 0;
    int row = firstRow;
    bool wrapped = false;
    bool done = false;
    for (;;) {
        if (row % rowsBetweenEvents == 0)
            QCoreApplication::processEvents();
        // The view or its model may have gone while events ran.
        if (!mView || mView->model() != model)
            break;
        if (wrapped && row >= firstRow)
            break;
        const QModelIndex index = model->index(row, 0);
        if (index.isValid()) {
            if ((row != firstRow || searchAll) && matches(index, text)) {
                mFoundIndices.append(index);
                if (!searchAll)
                    break;
            }
            if (mSearchChildren) {
                const int children = model->rowCount(index);
                for (int c = childStart; c < children; ++c) {
                    const QModelIndex child = model->index(c, 0, index);
                    if (matches(child, text)) {
                        mFoundIndices.append(child);
                        if (!searchAll) {
                            done = true;
                            break;
                        }
                    }
                }
            }
        }
        childStart = 0;
        const int next = row + step;
        if (next > rowCount) {
            wrapped = true;
            row = 0;
        } else {
            row = next;
        }
        if (done)
            break;
    }
    mSearching = false;
}

void GenericViewSearch::handleFoundIndex()
{
    if (mSearching)
        return;
    if (mProgress) {
        mProgress->setMaximum(0);
        mProgress->hide();
    }
    emit stopAutoscroll();
    if (mFoundIndices.isEmpty()) {
        searchResult(NothingFound);
        return;
    }
    std::sort(mFoundIndices.begin(), mFoundIndices.end());
    QModelIndex target = mFoundIndices.first();
    for (const QModelIndex& index : qAsConst(mFoundIndices)) {
        if (index.row() >= mCurrentRow) {
            target = index;
            break;
        }
    }
    if (!mView || !mView->selectionModel())
        return;
    mView->scrollTo(target, QAbstractItemView::PositionAtBottom);
    mView->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GenericViewSearch::handleFoundIndices()
{
    emit stopAutoscroll();
    if (mProgress) {
        mProgress->setMaximum(0);
        mProgress->hide();
    }
    if (!mView || !mView->selectionModel())
        return;
    QItemSelectionModel* selection = mView->selectionModel();
    selection->select(QModelIndex(), QItemSelectionModel::Clear);

    // The selection is collected first and applied once, so the view is
    // not updated row by row; it is not scrolled.
    QItemSelection collected;
    for (const QModelIndex& index : qAsConst(mFoundIndices)) {
        const int lastColumn = qMax(0, index.model()->columnCount(index.parent()) - 1);
        collected.select(index.siblingAtColumn(0), index.siblingAtColumn(lastColumn));
    }
    mView->setUpdatesEnabled(false);
    selection->select(collected, QItemSelectionModel::Select | QItemSelectionModel::Current);
    mView->setUpdatesEnabled(true);
    mView->setFocus();
}

bool GenericViewSearch::jumpToNextIndex()
{
    const QModelIndex index = foundIndexAfterRow(mCurrentRow);
    if (index.row() < 0 || index.column() < 0 || !index.model() || !mView || !mView->selectionModel())
        return false;
    mView->scrollTo(index, QAbstractItemView::PositionAtBottom);
    // The index becomes the current one too, so that the next jump goes on from it.
    mView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current
                                                        | QItemSelectionModel::Rows);
    mCurrentRow = index.row();
    return true;
}

QModelIndex GenericViewSearch::foundIndexAfterRow(int row)
{
    if (mFoundIndices.isEmpty())
        return QModelIndex();
    for (const QModelIndex& index : qAsConst(mFoundIndices)) {
        if (index.row() > row)
            return index;
    }
    flashFindButton("QPushButton {background-color: blue}");
    return mFoundIndices.first();
}

void GenericViewSearch::searchResult(SearchResult result)
{
    if (result != NothingFound)
        return;
    if (mView && mView->selectionModel())
        mView->selectionModel()->select(QModelIndex(), QItemSelectionModel::Clear);
    flashFindButton("QPushButton {background-color: red}");
}

void GenericViewSearch::flashFindButton(const char* colour)
{
    if (!mFindButton)
        return;
    mFindButton->setStyleSheet(QLatin1String(colour));
    QTimer::singleShot(flashTime, this, &GenericViewSearch::resetBtnFindStyleSheet);
}

void GenericViewSearch::resetBtnFindStyleSheet()
{
    if (mFindButton)
        mFindButton->setStyleSheet(QString());
}

void GenericViewSearch::checkShowProgressBar()
{
    if (!mSearching)
        return;
    showProgressBar(true, false, -1);
    updateProgressbar(0);
}

void GenericViewSearch::showProgressBar(bool show, bool showProgress, int maximum)
{
    if (!mProgress)
        return;
    if (maximum >= 0)
        mProgress->setMaximum(maximum);
    if (!show) {
        mProgress->hide();
        return;
    }
    const QString text = showProgress ? tr("Searching data... %p%") : tr("Searching...");
    if (auto* bar = mProgress->findChild<QProgressBar*>())
        bar->setFormat(text);
    mProgress->setLabelText(text);
    if (mView) {
        const QPoint centre = mView->mapToGlobal(mView->rect().center());
        mProgress->show();
        mProgress->move(centre.x() - mProgress->width() / 2, centre.y() - mProgress->height() / 2);
        mProgress->raise();
    }
}

void GenericViewSearch::updateProgressbar(uchar value)
{
    if (mProgress && mProgress->isVisible())
        mProgress->setValue(value);
}
