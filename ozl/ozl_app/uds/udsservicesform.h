#pragma once

#include <QPointer>
#include <QWidget>

#include "objectdatabase.h"

class QLabel;
class QTableView;
class UDSServicesModel;

// The "Services" tab of the general settings: the UDS services of the
// page's CAN line in a table (UDSServicesModel).
class UDSServicesForm : public QWidget
{
    Q_OBJECT

public:
    explicit UDSServicesForm(QWidget* parent = nullptr);

    UDSServicesModel* model() const;

    QTableView* tvUDSServices = nullptr;
    QLabel* lblBttom = nullptr;

public slots:
    // Shows line 0 of the database; the host sets the line afterwards.
    void setDatabase(ObjectDataBase* database);
    void setLine(quint8 line);

private:
    QPointer<UDSServicesModel> mModel;
};
