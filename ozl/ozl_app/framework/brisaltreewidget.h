#pragma once

#include <QMap>
#include <QTreeWidget>

// Tree of the object browser pages: a header menu (collapse, expand,
// keyboard navigation), selection changes reported as activations while
// keyboard navigation is on, and a text filter that gives the expansion
// back when it is cleared after being typed one character at a time.
class BrisalTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit BrisalTreeWidget(QWidget* parent = nullptr);
    ~BrisalTreeWidget() override;

    // Adds the menu button to the header and applies the stored keyboard
    // navigation setting ("Env/<objectName>_KeyboardNav"). Call once, after
    // the object name has been set.
    void addHeaderControls();
    void setFilter(const QString& text);
    bool keyboardNavigation() const { return mKeyboardNav; }

    // Forgets a remembered item (the forms call it before deleting one).
    void forgetItem(QTreeWidgetItem* item);
    // The expansion the filter gives back to an item when it is cleared.
    bool remembersExpansion(QTreeWidgetItem* item) const { return mExpandState.contains(item); }
    bool rememberedExpansion(QTreeWidgetItem* item) const { return mExpandState.value(item, false); }
    void rememberExpansion(QTreeWidgetItem* item, bool expanded) { mExpandState.insert(item, expanded); }

public slots:
    void itemSelectionHasChanged();
    void enableKeyboardNav(bool enable);
    void collapseTree(bool);
    void expandTree(bool);

private:
    bool filterItem(QTreeWidgetItem* item, const QString& text, bool remember);
    void restoreItem(QTreeWidgetItem* item);
    QString settingKey() const;

    QMap<QTreeWidgetItem*, bool> mExpandState;
    bool mKeyboardNav = false;
};
