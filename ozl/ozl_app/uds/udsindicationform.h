#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "objectdatabase.h"

class QCheckBox;
class QLabel;
class QTableWidget;

// The "Static Indication" tab of the general settings: the project-wide
// switch for binding the UDS indications at compile time and, per UDS
// event, the application function that handles it. The form shows the
// values of the last load; the host's save writes them (saveData).
class UDSIndicationForm : public QWidget
{
    Q_OBJECT

public:
    struct Event
    {
        QString key;          // GeneralSettings item
        QString defineName;   // "UDS_READ_WRITE_ID"
        QString description;  // handled services
        QString sids;         // "22h/2Eh"
    };
    enum Column { SidColumn = 0, EventColumn, DescriptionColumn, FunctionColumn };

    explicit UDSIndicationForm(QWidget* parent = nullptr);

    const QList<Event>& events() const { return mEvents; }

    QCheckBox* cbStaticIndication = nullptr;
    QLabel* lblHint = nullptr;
    QTableWidget* tblFunctions = nullptr;

public slots:
    // Keeps the database and loads from it (unsaved edits are replaced).
    void setDatabase(ObjectDataBase* database);
    void saveData();
    void handleStaticToggled(bool checked);

private:
    void loadData();
    void refuseName(const QString& text);

    QPointer<ObjectDataBase> mDatabase;
    QList<Event> mEvents;
};
