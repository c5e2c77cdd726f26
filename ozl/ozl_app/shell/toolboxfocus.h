#pragma once

#include <QObject>

class QToolBox;

// Puts the item buttons of a tool box into the tab chain (Tab reaches
// them, Space opens their page) and draws a focus frame on the focused one,
// which the style does not. Lives as a child of the tool box.
class ToolBoxFocus : public QObject
{
    Q_OBJECT

public:
    explicit ToolBoxFocus(QToolBox* toolBox);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(QObject* child);
};
