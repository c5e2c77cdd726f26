#include "guitestsupport.h"
#include "tools/searchsettingdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// A window like the settings pages: a tool box whose second page holds a
// tab widget; "Node-ID" sits on its second tab.
struct SettingsTree
{
    QWidget root;
    QToolBox* box = nullptr;
    QTabWidget* tabs = nullptr;
    QLabel* nodeId = nullptr;
    QLabel* hiddenLabel = nullptr;
    QCheckBox* baud = nullptr;
    QPushButton* apply = nullptr;
    QGroupBox* group = nullptr;
    QTableWidget* items = nullptr;
    QTableWidget* headers = nullptr;
    QDialog* hiddenDialog = nullptr;

    template <typename T>
    T* add(QWidget* parent, T* widget, const char* name)
    {
        widget->setObjectName(QLatin1String(name));
        parent->layout()->addWidget(widget);
        return widget;
    }

    SettingsTree()
    {
        new QVBoxLayout(&root);
        box = add(&root, new QToolBox, "box");
        auto* common = new QWidget;
        new QVBoxLayout(common);
        hiddenLabel = add(common, new QLabel(QStringLiteral("Hidden node")), "hiddenLabel");
        baud = add(common, new QCheckBox(QStringLiteral("Rate")), "baud");
        baud->setToolTip(QStringLiteral("Baud rate of the line"));
        add(common, new QLineEdit(QStringLiteral("node")), "edit");
        box->addItem(common, QStringLiteral("Common"));

        auto* canopen = new QWidget;
        new QVBoxLayout(canopen);
        tabs = add(canopen, new QTabWidget, "tabs");
        auto* first = new QWidget;
        new QVBoxLayout(first);
        apply = add(first, new QPushButton(QStringLiteral("Apply node")), "apply");
        tabs->addTab(first, QStringLiteral("First"));
        auto* second = new QWidget;
        new QVBoxLayout(second);
        nodeId = add(second, new QLabel(QStringLiteral("Node-ID")), "nodeId");
        nodeId->setStyleSheet(QStringLiteral("color: blue;"));
        group = add(second, new QGroupBox(QStringLiteral("Node settings")), "group");
        items = add(second, new QTableWidget(2, 2), "items");
        items->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Node guarding")));
        auto* empty = new QTableWidgetItem;
        empty->setToolTip(QStringLiteral("node of the line"));
        items->setItem(1, 0, empty);
        headers = add(second, new QTableWidget(1, 1), "headers");
        auto* header = new QTableWidgetItem(QStringLiteral("Time"));
        header->setToolTip(QStringLiteral("Heartbeat producer"));
        headers->setVerticalHeaderItem(0, header);
        headers->setItem(0, 0, new QTableWidgetItem(QStringLiteral("100")));
        tabs->addTab(second, QStringLiteral("Second"));
        box->addItem(canopen, QStringLiteral("CANopen"));

        hiddenDialog = new QDialog(&root);
        new QVBoxLayout(hiddenDialog);
        add(hiddenDialog, new QLabel(QStringLiteral("Node in a dialog")), "dialogLabel");

        root.resize(500, 600);
        root.show();
        hiddenLabel->hide();
        box->setCurrentIndex(0);
    }
};

QString search(SearchSettingDialog& dialog, const QString& text)
{
    dialog.searchField()->setText(text);
    dialog.searchButton()->click();
    return dialog.infoLabel()->text();
}

}  // namespace

class TestSearchSettingDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // Searching NODE brings Node-ID into view: the tool box and the tab
    // widget switch to its page and it gets the highlight.
    void showsAWidgetOnAnotherPage()
    {
        SettingsTree tree;
        SearchSettingDialog dialog(&tree.root);
        QCOMPARE(search(dialog, "NODE"), QStringLiteral("Showing widget 1 of 4"));
        QCOMPARE(tree.box->currentIndex(), 1);
        QCOMPARE(tree.tabs->currentIndex(), 1);
        QCOMPARE(tree.nodeId->styleSheet(), QStringLiteral("background-color: rgb(255, 222, 166);"));
        // The next press moves on and gives the label its own style back.
        QCOMPARE(search(dialog, "NODE"), QStringLiteral("Showing widget 2 of 4"));
        QCOMPARE(tree.nodeId->styleSheet(), QStringLiteral("color: blue;"));
        QCOMPARE(tree.tabs->currentIndex(), 0);
        QCOMPARE(tree.apply->styleSheet(), QStringLiteral("background-color: rgb(255, 222, 166);"));
    }

    // What is found and in which order: labels, check boxes, push buttons,
    // group boxes, tables; captions or tool tips, any case; hidden widgets,
    // hidden windows and other widget kinds are left out.
    void results_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");  // object names, one per press
        QTest::addColumn<QString>("info");
        QTest::newRow("captions") << "node" << QStringList{"nodeId", "apply", "group", "items"}
                                  << "Showing widget 4 of 4";
        QTest::newRow("wraps around") << "node" << QStringList{"nodeId", "apply", "group", "items", "nodeId"}
                                      << "Showing widget 1 of 4";
        QTest::newRow("tool tip only") << "BAUD" << QStringList{"baud"} << "Showing widget 1 of 1";
        QTest::newRow("header tool tip") << "heartbeat" << QStringList{"headers"} << "Showing widget 1 of 1";
        QTest::newRow("hidden label") << "Hidden" << QStringList{QString()} << "Nothing found";
        QTest::newRow("nothing") << "zzz" << QStringList{QString()} << "Nothing found";
        QTest::newRow("blank") << "  " << QStringList{QString()} << "Nothing to search for";
    }
    void results()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(QString, info);
        SettingsTree tree;
        SearchSettingDialog dialog(&tree.root);
        QString last;
        for (const QString& name : shown) {
            last = search(dialog, text);
            if (name.isEmpty())
                continue;
            QWidget* widget = tree.root.findChild<QWidget*>(name);
            const bool table = qobject_cast<QTableWidget*>(widget);
            QVERIFY2(table || widget->styleSheet().contains("255, 222, 166"), qPrintable(name + ": " + last));
        }
        QCOMPARE(last, info);
    }

    // A table's matching items take the highlight colours and lose them at
    // the next press; a match in a header tool tip colours no item.
    void tableHighlight()
    {
        SettingsTree tree;
        SearchSettingDialog dialog(&tree.root);
        for (int i = 0; i < 4; ++i)
            search(dialog, "node");
        QCOMPARE(tree.items->item(0, 1)->foreground().color(), QColor(255, 140, 50));
        QCOMPARE(tree.items->item(1, 0)->background().color(), QColor(255, 140, 50, 50));
        search(dialog, "node");
        QCOMPARE(tree.items->item(0, 1)->foreground().color(), QColor(0, 0, 0));
        QCOMPARE(tree.items->item(1, 0)->background().color().alpha(), 0);

        search(dialog, "heartbeat");
        QCOMPARE(tree.headers->item(0, 0)->foreground().style(), Qt::NoBrush);
        QCOMPARE(tree.headers->verticalHeaderItem(0)->foreground().style(), Qt::NoBrush);
        // Rows removed after a highlight leave nothing behind to reset.
        search(dialog, "node guarding");
        tree.items->setRowCount(0);
        QCOMPARE(search(dialog, "node guarding"), QStringLiteral("Showing widget 1 of 1"));
    }

    // Closing clears the field, the message and the highlight but keeps the
    // results: the same text again continues with the next one. A request
    // from outside searches anew.
    void closeKeepsTheResults()
    {
        SettingsTree tree;
        SearchSettingDialog dialog(&tree.root);
        search(dialog, "node");
        dialog.show();
        QVERIFY(dialog.close());
        QVERIFY(dialog.searchField()->text().isEmpty());
        QVERIFY(dialog.infoLabel()->text().isEmpty());
        QCOMPARE(tree.nodeId->styleSheet(), QStringLiteral("color: blue;"));
        QCOMPARE(search(dialog, "node"), QStringLiteral("Showing widget 2 of 4"));

        tree.apply->hide();
        dialog.setSearchText("node");
        QCOMPARE(dialog.searchField()->text(), QStringLiteral("node"));
        QCOMPARE(dialog.infoLabel()->text(), QStringLiteral("Showing widget 3 of 3"));
    }
};

QTEST_MAIN(TestSearchSettingDialog)
#include "tst_searchsettingdialog.moc"
