#pragma once

#include "fennix_global.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QAction;
class QLineEdit;
class QProgressDialog;
class QPushButton;

// Text search for any item view. Rows are found by the text their column-0
// index gives for searchRole (converted to a string), containing the search
// text in any letter case; other columns are never looked at. With "search
// sub elements" on, the direct children of each top-level row are searched
// too (not deeper).
//
// Search next looks at the rows after the selected one, then from the top
// to the row before it, and selects the first match. Search all selects
// every match; its results are kept while the text stays the same, and a
// following search next with that text walks through them (wrapping around
// with a blue flash of the find button). Nothing found: the selection is
// cleared and the find button flashes red (1000 ms).
//
// Typing in the search line only stores the text; searching starts with
// Return or an action. A scan lets the event loop run every 1000 rows and
// shows a small busy window when it takes longer than 200 ms; while a scan
// runs, further searches are ignored. GUI thread only.
class FENNIX_EXPORT GenericViewSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int searchRole = 0x12345;

    enum ActionType { SearchNext = 0, SearchSubElements = 1, SearchAll = 2 };
    enum SearchResult { NothingFound = 0, Found = 1 };

    GenericViewSearch(QAbstractItemView* view, QLineEdit* searchLine = nullptr, QPushButton* findButton = nullptr,
                      QObject* parent = nullptr);

    // A new action owned by this object: "Search next" (find-next key),
    // "Search sub elements" (checkable) or "Search all" (F4); null otherwise.
    QAction* getMenuAction(ActionType type);

    void searchSingleOccurrence(QString text);
    void searchAllOccurrence(QString text);
    void resetSearch();

    QList<QModelIndex> foundIndices() const { return mFoundIndices; }
    bool isSearching() const { return mSearching; }

public slots:
    void setSearchTVChildren(bool enabled);
    void onSearchNext();
    void onSearchTextChanged(QString newText);

signals:
    void stopAutoscroll();

private slots:
    void checkShowProgressBar();
    void handleFoundIndex();
    void resetBtnFindStyleSheet();
    void onSearchAll();

private:
    void searchThroughRows(const QString& text, uchar step, const QModelIndex& start, bool searchAll);
    void handleFoundIndices();
    bool jumpToNextIndex();
    QModelIndex foundIndexAfterRow(int row);
    void searchResult(SearchResult result);
    void flashFindButton(const char* colour);
    void showProgressBar(bool show, bool showProgress, int maximum);
    void updateProgressbar(uchar value);

    QPointer<QLineEdit> mSearchLine;
    QPointer<QPushButton> mFindButton;
    QPointer<QProgressDialog> mProgress;
    QPointer<QAbstractItemView> mView;
    QString mLastSearchAllText;
    QString mSearchText;
    bool mSearching = false;
    QList<QModelIndex> mFoundIndices;
    int mCurrentRow = 0;
    bool mSearchChildren = false;
};
