/*
 * Runs GenericViewSearch on a real tree view, line edit and button, which Fixture sets up together
 * with a small model. A test starts a search by a direct call, a menu action or the Return key,
 * then looks at the selection, the stopAutoscroll signal and the button colour. The model counts
 * reads of the search role, which lets tests tell a new scan from the reuse of stored results.
 * Those stored results last until resetSearch(), so the order of searches within a test matters.
 */
#include <QSignalSpy>
#include <QTest>

#include <genericviewsearch.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Counts how often the search role is read.
class CountingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // Reads of other roles, such as those the view makes for painting, pass through uncounted.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == GenericViewSearch::searchRole)
            ++searchReads;
        return QStandardItemModel::data(index, role);
    }
    // Mutable because data() is const and still has to count.
    mutable int searchReads = 0;
};

// Stores the text for display and again under the search role, the one whose reads are counted.
// The caller must hand the item to a model or parent item, which then owns it.
QStandardItem* item(const QString& searchText)
{
    auto* result = new QStandardItem(searchText);
    result->setData(searchText, GenericViewSearch::searchRole);
    return result;
}

// Top-level rows with the given search texts; column 1 holds "needle" in
// every row, to show that only column 0 counts.
struct Fixture
{
    explicit Fixture(const QStringList& rows)
    {
        for (const QString& text : rows) {
            auto* second = new QStandardItem(QStringLiteral("needle"));
            second->setData(QStringLiteral("needle"), GenericViewSearch::searchRole);
            model.appendRow({item(text), second});
        }
        // The model and selection mode are set before the search object receives the view.
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        search = std::make_unique<GenericViewSearch>(&view, &line, &button);
    }

    // Replaces the old selection and covers both columns, because selectedRows() reports a row
    // only when it is selected across its full width. The current index stays where it was.
    void select(int row)
    {
        view.selectionModel()->select(model.index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Gives plain row numbers, which are clear for top-level rows only; a child in row 0 would
    // look the same as its parent in row 0.
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows << index.row();
        // The selection model promises no order, so the rows are sorted to compare with fixed
        // lists.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    CountingModel model;
    QTreeView view;
    QLineEdit line;
    QPushButton button;
    // Declared last and so destroyed first, while the view, line and button it was given still
    // exist.
    std::unique_ptr<GenericViewSearch> search;
};

} // namespace

class TestGenericViewSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchNext_data();
    void searchNext();
    void nothingFoundFlashesRed();
    void children();
    void searchAllSelectsEveryMatch();
    void searchAllWithTheSameTextDoesNotScanAgain();
    void searchNextWalksThroughSearchAllResults();
    void emptyTexts();
    void typingOnlyStoresTheText();
    void largeModel();
    void menuActions();
};

void TestGenericViewSearch::searchNext_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected"); // -1: nothing selected
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found"); // -1: nothing found

    const QStringList rows{"Alpha", "beta", "Gamma", "delta", "alphabet"};
    QTest::newRow("from the top") << rows << -1 << "alpha" << 0;
    // The search starts behind row 2, so it meets "alphabet" in row 4 before "Alpha" in row 0.
    QTest::newRow("after the selection first") << rows << 2 << "alpha" << 4;
    // Row 4 matches too but is the selected one; the search goes on at the top and finds row 0.
    QTest::newRow("wraps around") << rows << 4 << "alpha" << 0;
    QTest::newRow("case and substring") << rows << -1 << "AMM" << 2;
    // Gamma in row 2 is the one match, and a full round ends before reaching it again.
    QTest::newRow("selected row itself is not looked at") << rows << 2 << "gamma" << -1;
    QTest::newRow("other columns are not looked at") << rows << -1 << "needle" << -1;
}

void TestGenericViewSearch::searchNext()
{
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(int, found);

    Fixture f(rows);
    if (selected >= 0)
        f.select(selected);
    QSignalSpy stop(f.search.get(), &GenericViewSearch::stopAutoscroll);
    f.search->searchSingleOccurrence(text);
    // When nothing is found the selection must be empty, even if a row was selected before.
    QCOMPARE(f.selectedRows(), found < 0 ? QList<int>() : QList<int>{found});
    // The signal comes exactly once per search, found or not.
    QCOMPARE(stop.size(), 1);
}

void TestGenericViewSearch::nothingFoundFlashesRed()
{
    Fixture f({"one", "two"});
    f.select(1);
    f.search->searchSingleOccurrence(QStringLiteral("three"));
    QVERIFY(f.selectedRows().isEmpty());
    QCOMPARE(f.button.styleSheet(), QStringLiteral("QPushButton {background-color: red}"));
    // The red is temporary: the style sheet must be empty again within two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(f.button.styleSheet(), QString(), 2000);
}

void TestGenericViewSearch::children()
{
    Fixture f({"parent one", "parent two"});
    QStandardItem* first = f.model.item(0);
    QStandardItem* child = item(QStringLiteral("child match"));
    first->appendRow(child);
    child->appendRow(item(QStringLiteral("grandchild deep")));

    f.search->searchSingleOccurrence(QStringLiteral("match"));
    // Sub elements are off at first, so a match in a child is not found.
    QVERIFY(f.view.selectionModel()->selectedIndexes().isEmpty());

    // Triggering a checkable action toggles it, which turns the search in sub elements on.
    f.search->getMenuAction(GenericViewSearch::SearchSubElements)->trigger();
    f.search->searchSingleOccurrence(QStringLiteral("match"));
    const QModelIndexList selected = f.view.selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // Compares the index itself, since the child and its parent both have row number 0.
    QCOMPARE(selected.first(), child->index());

    f.search->searchAllOccurrence(QStringLiteral("deep"));
    // The search goes one level down and no further: the grandchild is not found although sub
    // elements are on.
    QVERIFY(f.search->foundIndices().isEmpty());
}

void TestGenericViewSearch::searchAllSelectsEveryMatch()
{
    Fixture f({"x1", "y", "x2", "z", "X3"});
    QSignalSpy stop(f.search.get(), &GenericViewSearch::stopAutoscroll);
    f.search->searchAllOccurrence(QStringLiteral("x"));
    // X3 in row 4 matches the small x, so case is ignored here as well.
    QCOMPARE(f.selectedRows(), (QList<int>{0, 2, 4}));
    QCOMPARE(stop.size(), 1);

    f.search->searchAllOccurrence(QStringLiteral("none"));
    QVERIFY(f.selectedRows().isEmpty());
    QCOMPARE(f.button.styleSheet(), QString()); // no colour signal for search all
}

void TestGenericViewSearch::searchAllWithTheSameTextDoesNotScanAgain()
{
    Fixture f({"x1", "y", "x2"});
    f.search->searchAllOccurrence(QStringLiteral("x"));
    const int reads = f.model.searchReads;
    // At least one read for each of the three rows proves that the first search did scan.
    QVERIFY(reads >= 3);
    // Without clearing, the old selection would satisfy the check below even if the second search
    // did nothing.
    f.view.selectionModel()->clearSelection();
    f.search->searchAllOccurrence(QStringLiteral("x"));
    QCOMPARE(f.model.searchReads, reads);
    QCOMPARE(f.selectedRows(), (QList<int>{0, 2}));

    // Dropping the stored results makes the same text scan the model again.
    f.search->resetSearch();
    f.search->searchAllOccurrence(QStringLiteral("x"));
    QVERIFY(f.model.searchReads > reads);
}

void TestGenericViewSearch::searchNextWalksThroughSearchAllResults()
{
    Fixture f({"x0", "y", "x2", "y", "x4"});
    f.search->searchAllOccurrence(QStringLiteral("x"));
    const int reads = f.model.searchReads;

    QList<int> currents;
    for (int i = 0; i < 3; ++i) {
        f.search->searchSingleOccurrence(QStringLiteral("x"));
        // Records the current index, which moves from result to result.
        currents << f.view.selectionModel()->currentIndex().row();
    }
    QCOMPARE(f.model.searchReads, reads); // the stored results are used
    // The first jump looks after row 0; after the last result it wraps around.
    QCOMPARE(currents, (QList<int>{2, 4, 0}));
    QCOMPARE(f.button.styleSheet(), QStringLiteral("QPushButton {background-color: blue}"));
}

void TestGenericViewSearch::emptyTexts()
{
    Fixture f({"a", "b", "c"});
    f.search->searchAllOccurrence(QString());
    // An empty text gives the red signal, unlike a text that is simply not found by search all.
    QCOMPARE(f.button.styleSheet(), QStringLiteral("QPushButton {background-color: red}"));

    // After a search all, an empty search next matches every row: the row
    // after the selection is taken.
    f.search->searchAllOccurrence(QStringLiteral("b"));
    f.select(0);
    f.search->searchSingleOccurrence(QString());
    QCOMPARE(f.selectedRows(), QList<int>{1});
}

void TestGenericViewSearch::typingOnlyStoresTheText()
{
    Fixture f({"abc", "xyz"});
    QTest::keyClicks(&f.line, QStringLiteral("xy"));
    // Typing alone must not read the model; the search runs on Return.
    QCOMPARE(f.model.searchReads, 0);
    QVERIFY(f.selectedRows().isEmpty());
    QTest::keyClick(&f.line, Qt::Key_Return);
    QCOMPARE(f.selectedRows(), QList<int>{1});
}

void TestGenericViewSearch::largeModel()
{
    QStringList rows;
    // One row in ten gets the extra word, which makes 1000 matches in 10000 rows.
    for (int i = 0; i < 10000; ++i)
        rows << (i % 10 == 7 ? QStringLiteral("signal %1 speed").arg(i) : QStringLiteral("signal %1").arg(i));
    Fixture f(rows);

    QTest::keyClicks(&f.line, QStringLiteral("speed"));
    QCOMPARE(f.model.searchReads, 0);

    f.search->searchAllOccurrence(QStringLiteral("SPEED"));
    QCOMPARE(f.search->foundIndices().size(), 1000);
    QCOMPARE(f.selectedRows().size(), 1000);
    // Allows at most one read of the search role per row.
    QVERIFY(f.model.searchReads <= 10000);

    f.select(9990);
    // Without this the stored results for SPEED would still be there; the next search has to scan
    // from row 9990 on and finds 9997.
    f.search->resetSearch();
    f.search->searchSingleOccurrence(QStringLiteral("9997"));
    QCOMPARE(f.selectedRows(), QList<int>{9997});
}

void TestGenericViewSearch::menuActions()
{
    Fixture f({"a"});
    QAction* next = f.search->getMenuAction(GenericViewSearch::SearchNext);
    QAction* sub = f.search->getMenuAction(GenericViewSearch::SearchSubElements);
    QAction* all = f.search->getMenuAction(GenericViewSearch::SearchAll);
    QCOMPARE(next->text(), QStringLiteral("Search next"));
    QCOMPARE(next->shortcut(), QKeySequence(QKeySequence::FindNext));
    QCOMPARE(sub->text(), QStringLiteral("Search sub elements"));
    QVERIFY(sub->isCheckable());
    QVERIFY(!sub->isChecked());
    QCOMPARE(all->text(), QStringLiteral("Search all"));
    QCOMPARE(all->shortcut(), QKeySequence(Qt::Key_F4));
    // The search object is the parent, so it deletes the action with itself.
    QCOMPARE(next->parent(), f.search.get());
    // A value outside the known action types gives a null pointer, not some other action.
    QVERIFY(!f.search->getMenuAction(static_cast<GenericViewSearch::ActionType>(7)));

    // setText() emits textChanged but not textEdited, so text set by the program has to reach the
    // search too.
    f.line.setText(QStringLiteral("a"));
    all->trigger();
    QCOMPARE(f.selectedRows(), QList<int>{0});
}

QTEST_MAIN(TestGenericViewSearch)
#include "tst_genericviewsearch.moc"
