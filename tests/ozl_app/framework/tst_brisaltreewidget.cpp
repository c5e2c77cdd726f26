/*
 * Checks the filter, the keyboard navigation and the header menu of BrisalTreeWidget on a small
 * tree. Each test builds its own SampleTree, changes it through the widget's methods or menu
 * actions, and reads back the hidden and expanded state of the items, the itemActivated signals or
 * the stored settings. The keyboard setting is saved under the tree's object name, so trees with
 * the same name share it.
 */
#include "framework/brisaltreewidget.h"
#include "guitestsupport.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Device Type, Vendor ID and Identity (with Vendor ID and Product Code).
struct SampleTree
{
    BrisalTreeWidget tree;
    QTreeWidgetItem* deviceType = new QTreeWidgetItem(QStringList{"Device Type"});
    QTreeWidgetItem* vendorId = new QTreeWidgetItem(QStringList{"Vendor ID"});
    QTreeWidgetItem* identity = new QTreeWidgetItem(QStringList{"Identity"});
    QTreeWidgetItem* identityVendor = new QTreeWidgetItem(QStringList{"Vendor ID"});
    QTreeWidgetItem* productCode = new QTreeWidgetItem(QStringList{"Product Code"});

    SampleTree()
    {
        // The object name becomes part of the settings key, here Env/treeWidget_KeyboardNav.
        tree.setObjectName("treeWidget");
        identity->addChildren({identityVendor, productCode});
        // The tree takes ownership of the items and deletes them with itself.
        tree.addTopLevelItems({deviceType, vendorId, identity});
    }
};

}  // namespace

class TestBrisalTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void filterShowsMatchesWithTheirParents()
    {
        SampleTree t;
        // Matches both "Vendor ID" items despite the capital V. Identity does not match but stays
        // visible and is expanded to show its child.
        t.tree.setFilter("vendor");
        QVERIFY(t.deviceType->isHidden());
        QVERIFY(!t.vendorId->isHidden());
        QVERIFY(!t.identity->isHidden());
        QVERIFY(t.identity->isExpanded());
        QVERIFY(!t.identityVendor->isHidden());
        QVERIFY(t.productCode->isHidden());

        // Here the parent matches, so its children stay visible although their own texts do not.
        t.tree.setFilter("identity");
        QVERIFY(!t.identity->isHidden());
        QVERIFY(t.identity->isExpanded());
        QVERIFY(!t.identityVendor->isHidden());
        QVERIFY(!t.productCode->isHidden());
        QVERIFY(t.vendorId->isHidden());
    }

    void typedFilterGivesTheExpansionBack()
    {
        SampleTree t;
        t.identity->setExpanded(true);
        // Typing starts with a single character, and that is when the expansion is remembered. The
        // later steps must not overwrite it.
        t.tree.setFilter("v");
        t.tree.setFilter("ve");
        t.tree.setFilter("v");
        t.tree.setFilter(QString());
        QVERIFY(t.identity->isExpanded());
        QVERIFY(!t.deviceType->isHidden());
        QVERIFY(!t.productCode->isHidden());

        // Pasted at once: nothing is remembered, everything ends collapsed.
        t.tree.setFilter("ve");
        t.tree.setFilter(QString());
        QVERIFY(!t.identity->isExpanded());
    }

    void keyboardNavigationReportsSelectionChanges()
    {
        SampleTree t;
        t.tree.addHeaderControls();
        QSignalSpy activated(&t.tree, &QTreeWidget::itemActivated);
        t.tree.setCurrentItem(t.vendorId);
        // Until keyboard navigation is enabled, changing the current item emits nothing.
        QCOMPARE(activated.size(), 0);

        t.tree.enableKeyboardNav(true);
        t.tree.setCurrentItem(t.identity);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.last().at(0).value<QTreeWidgetItem*>(), t.identity);
        // Losing the current item must not be reported, so the count stays at 1.
        t.tree.setCurrentItem(nullptr);
        t.tree.clearSelection();
        QCOMPARE(activated.size(), 1);

        // The setting is per object name, shared by both pages' trees.
        SampleTree other;
        // Adding the header controls is what reads the stored setting into the second tree.
        other.tree.addHeaderControls();
        QVERIFY(other.tree.keyboardNavigation());
        other.tree.enableKeyboardNav(false);
        QSettings settings(QCoreApplication::organizationName(),
                           QCoreApplication::instance()->property("AppNameWithVersion").toString());
        QCOMPARE(settings.value("Env/treeWidget_KeyboardNav").toBool(), false);
    }

    void headerMenuCollapsesAndExpands()
    {
        SampleTree t;
        t.tree.addHeaderControls();
        auto* button = t.tree.header()->findChild<QPushButton*>();
        QVERIFY(button);
        QVERIFY(button->menu());
        const QList<QAction*> actions = button->menu()->actions();
        QCOMPARE(actions.size(), 3);
        // Action 0 collapses, action 1 expands, and action 2 can be checked.
        actions.at(1)->trigger();
        QVERIFY(t.identity->isExpanded());
        actions.at(0)->trigger();
        QVERIFY(!t.identity->isExpanded());
        QVERIFY(actions.at(2)->isCheckable());
    }
};

QTEST_MAIN(TestBrisalTreeWidget)
#include "tst_brisaltreewidget.moc"
