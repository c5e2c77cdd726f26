#pragma once

#include "framework/basemainform.h"

#include <QHash>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;

// What the project settings pages share: they show one CAN line at a time,
// reload on the change kinds that concern the whole project (a node
// removed, the settings changed, the project reloaded) whatever line they
// name, and on other kinds only for the line shown. A save writes only
// the values the user changed since the page showed them (a value shown
// for an item the project lacks, or in another spelling, stays unwritten);
// a page that never showed the project saves nothing. A line switch saves
// the line left while its node exists. Updates during a save are ignored.
class ProjectSettingsPage : public BaseMainForm
{
    Q_OBJECT

public:
    explicit ProjectSettingsPage(QWidget* parent = nullptr);

    quint8 currentLine() const { return mCurrentLine; }

public slots:
    void saveData() final;
    void updateData(ObjectDataBase::ChangeSet modification) final;
    void lineHandle(quint8 currentLine);

protected slots:
    // "Reset Changes": reloads the page from the project.
    void on_btnResetChanges_clicked();

protected:
    // Before the saving flag is looked at (the database is set).
    virtual void followLine() {}
    // Fills every row from the project.
    virtual void reload() = 0;
    // For every change that passed the line filter, after a reload.
    virtual void refresh() {}
    // Writes every row into the project.
    virtual void store() = 0;
    // The line labels after a switch to mCurrentLine.
    virtual void showLine() = 0;
    // After the page shows the new line.
    virtual void lineShown() {}

    // Adds the row of "Reset Changes" and "Import Settings" to `outer`.
    QHBoxLayout* addSettingsButtons(QBoxLayout* outer, QPushButton*& reset, QPushButton*& import);

    quint8 mCurrentLine = 0;

private:
    // What store() writes as the page shows the project now.
    void takeShownValues();

    bool mSaving = false;
    QHash<QString, QString> mShown;
};
