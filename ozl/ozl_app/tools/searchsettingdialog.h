#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// Finds a text in the captions of the widgets under a root widget (labels,
// check boxes, push buttons, group boxes and table items, tool tips
// included; case-insensitive, contained) and shows the results one by one:
// every tab widget and tool box above the widget switches to its page, the
// widget gets the focus and the highlight colour.
class SearchSettingDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kHighlight = "background-color: rgb(255, 222, 166);";

    explicit SearchSettingDialog(QWidget* searchRoot, QWidget* parent = nullptr);

    // Searches `text` anew (even when it is the last one) and shows the
    // result the index points to.
    void setSearchText(QString text);

    QLineEdit* searchField() const { return edtSearchText; }
    QLabel* infoLabel() const { return lblInfo; }
    QPushButton* searchButton() const { return btnSearchNext; }

public slots:
    void on_btnSearchNext_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void searchWidgets(QWidget* root, const QString& text);
    void cleanupResults();
    static bool checkWidgetReachable(QWidget* widget);
    void displayNextResult();
    bool makeWidgetVisible(QWidget* widget);
    void highlightTableItems(QTableWidget* table);
    void resetTableHighlight();
    void clearHighlights();

    QLineEdit* edtSearchText = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnSearchNext = nullptr;

    QPointer<QWidget> mSearchRoot;
    QString mLastSearch;
    QList<QPointer<QWidget>> mResults;
    quint16 mIndex = 0;
    QPointer<QTableWidget> mMarkedTable;
    QList<QTableWidgetItem*> mMarkedItems;
};
