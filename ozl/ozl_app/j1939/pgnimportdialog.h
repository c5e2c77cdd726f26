#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStandardItemModel>

#include "j1939/pgnfiltermodel.h"

class ObjectDataBase;
class QDialogButtonBox;
class QLineEdit;
class QListView;
class QRadioButton;

// Copies a predefined parameter group with its parameters from the built-in
// reference tables (J1939 and NMEA 2000, line 0 of two project databases)
// into a line of the project. The list holds the groups whose parameters
// all have a data type; the filter narrows it by any part of its text.
class PGNImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PGNImportDialog(QWidget* parent = nullptr);
    ~PGNImportDialog() override;

    // The project that receives the imports.
    void setDatabase(ObjectDataBase* database);
    void setTransmit(bool transmit);
    // Groups the stack handles itself: they are refused like existing ones.
    void setStackPgns(const QList<quint32>& pgns) { mStackPgns = pgns; }
    // The two reference tables; the built-in ones unless set before the
    // list is built.
    void setReferenceFiles(const QString& j1939, const QString& nmea2000);
    // Builds the reference table and the list once (later calls do
    // nothing); the caller runs it before the first opening.
    void buildList();
    bool listBuilt() const { return mReference != nullptr; }
    QStandardItemModel* listModel() { return &mModel; }
    PgnFilterModel* filterModel() const { return mFilterModel; }
    // The group and direction of the last import; number 0xFFFFFFFF when
    // the last OK imported nothing.
    quint32 lastImportedPgn() const { return mLastPgn; }
    quint8 lastImportedDirection() const { return mLastDirection; }

    quint8 currentLine = 0;

    QLineEdit* edtFilter = nullptr;
    QListView* listView = nullptr;
    QRadioButton* rbTx = nullptr;
    QRadioButton* rbRx = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();
    void on_edtFilter_textChanged(QString arg1);
    void on_edtFilter_textEdited(QString arg1);

private:
    void appendGroups(quint8 direction);
    bool import(quint32 pgn, quint8 direction);

    QPointer<ObjectDataBase> mDatabase;
    QPointer<ObjectDataBase> mReference;
    QString mFilterText;
    QStandardItemModel mModel;
    QPointer<PgnFilterModel> mFilterModel;
    QList<quint32> mStackPgns;
    QString mJ1939File;
    QString mNmea2000File;
    quint32 mLastPgn = 0xFFFFFFFF;
    quint8 mLastDirection = 0;
};
