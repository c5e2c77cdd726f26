#pragma once

#include <QPointer>

#include "framework/basetreeform.h"

class QComboBox;
class QCommandLinkButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The page of a segment item: adds an empty object at a typed index, a
// profile object of the reference database, or a communication service
// through its service mask.
class ManufacturerSegmentForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit ManufacturerSegmentForm(QWidget* parent = nullptr);

    bool saveData() override { return true; }
    bool loadData() override;

    bool setData(quint8 line, ObjectDataBase* database, ObjectDataBase* referenceDatabase, bool expert);
    void setFirstIndex(quint16 index) { mFirstIndex = index; }

    bool mReferenceObjectsReady = false;

    QLineEdit* lineEdit = nullptr;
    QComboBox* comboBox = nullptr;
    QCommandLinkButton* commandLinkButton = nullptr;
    QGroupBox* importGroup = nullptr;
    QLabel* lblLastFileName = nullptr;
    QComboBox* cbObjectList = nullptr;
    QCommandLinkButton* btnAdd = nullptr;
    QComboBox* cbCoService = nullptr;
    QCommandLinkButton* btnAddService = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    void on_commandLinkButton_clicked();
    void on_btnAdd_clicked();
    void on_btnAddService_clicked();
    void on_cbCoService_textActivated(QString text);

private:
    void message(const QString& text);

    QPointer<ObjectDataBase> mImportDatabase;
    quint16 mFirstIndex = 0x2000;
};
