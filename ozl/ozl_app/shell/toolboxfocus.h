#pragma once

#include <QObject>

class QToolBox;
class QWidget;

// Puts the item buttons of a tool box into the tab chain (Tab reaches
// them, Space opens their page) and draws a focus frame on the focused one,
// which the style does not; the frames around the pages take no focus.
// Lives as a child of the tool box.
class ToolBoxFocus : public QObject
{
    Q_OBJECT

public:
    explicit ToolBoxFocus(QToolBox* toolBox);

    // Orders the tab chain as the tool box reads: after `first`, each item's
    // button followed by its page.
    void orderTabChain(QWidget* first);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(QObject* child);

    QToolBox* mToolBox = nullptr;
};
