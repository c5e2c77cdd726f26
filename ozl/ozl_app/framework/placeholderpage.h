#pragma once

#include "framework/basemainform.h"

#include <functional>

// Stands in for a tool-box page that is not part of this build yet: it
// carries the page's title as object name, follows the line and says that
// the page is missing. Nothing is read from or written to the project.
class PlaceholderPage : public BaseMainForm
{
    Q_OBJECT

public:
    PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    // The factory a feature registers for a page it has not built yet.
    static std::function<QWidget*(QWidget* window)> factory(const char* title);

    quint8 currentLine() const { return mLine; }

public slots:
    void lineHandle(quint8 currentLine);
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

private:
    quint8 mLine = 0;
};
