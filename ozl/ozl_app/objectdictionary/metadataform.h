#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class MetaDataInputDialog;
class ObjectDataBase;
class QMenu;
class QPushButton;
class QTableWidget;

// Edits the metadata map of one object or sub-object as a key/value table.
// The page that shows it fills it at load and takes the map back at save;
// the form writes nothing into the project itself.
class MetaDataForm : public QWidget
{
    Q_OBJECT

public:
    explicit MetaDataForm(QWidget* parent = nullptr);

    void setDatabase(ObjectDataBase* database);
    // One row per key, in ascending key order.
    void setMetaData(QMap<QString, QString> map);
    // A later row with the same key wins.
    QMap<QString, QString> getMetaData() const;
    // The distinct metadata maps of the objects of line 0.
    QList<QMap<QString, QString>> getProjectMetaData() const;
    void insertMetaDataRow(QString key, QString value);
    // The context menu the table shows (the caller owns it).
    QMenu* createContextMenu();

    QTableWidget* tblMetaData = nullptr;
    QPushButton* btnAddNewMetaData = nullptr;
    MetaDataInputDialog* inputDialog() const;

public slots:
    void on_btnAddNewMetaData_clicked();
    void inputTextChanged(QString text);
    void tblMetaDataContextMenuRequest(QPoint pos);
    void removeMetaDataRow();
    void insertExistingMetaData();
    void pasteEntry();
    void copyEntry();
    void addEDSDefine();
    void addObjDefine();
    void addSubDefine();
    void addEdsData();

private:
    QPointer<MetaDataInputDialog> mInputDialog;
    QPointer<ObjectDataBase> mDatabase;
};
