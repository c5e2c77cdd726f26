#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "objectdatabase.h"

// Base of the main window's tool-box pages. Holds the project database and
// follows its change notices: a burst of equal change sets is applied once,
// 50 ms after the last of them; a different change set first applies the
// pending one at once.
class BaseMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit BaseMainForm(QWidget* parent = nullptr);
    ~BaseMainForm() override;

    // False, changing nothing, for null. A connection made for an earlier
    // database is kept.
    virtual bool setDatabase(ObjectDataBase* database);
    // 0 copy, 1 cut, 2 paste, 3 delete, 4 duplicate; the base refuses every
    // code with the "Not supported." warning.
    virtual void handleEditAction(int action);

    // Copies a sub-object to every other line (up to 32), adding the object
    // from line 0 where a line lacks it; stops at the first refused write.
    void updateSharedLines(quint8 line, quint16 index, quint8 subIndex);

    // The page may work on several CAN lines (set by the main window).
    bool mMultiLine = false;

signals:
    void newDatabase();

public slots:
    virtual void updateData(ObjectDataBase::ChangeSet modification) = 0;
    virtual void saveData() = 0;
    virtual void handleExpertMode(bool exportModeActive) = 0;
    void updateDataSlot(ObjectDataBase::ChangeSet modification);
    // Applies the pending change set now; nothing when none is pending.
    void updateTimerSlot();

protected:
    QPointer<ObjectDataBase> mDatabase;
    bool mFirstUpdate = true;
    ObjectDataBase::ChangeSet mPendingChange;
    QTimer mUpdateTimer;
};
