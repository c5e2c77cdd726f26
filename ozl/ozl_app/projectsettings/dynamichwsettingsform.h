#pragma once

#include "uidefinitionreader.h"

#include <QPointer>
#include <QWidget>

class DynamicHWTableModel;
class ObjectDataBase;
class QLabel;
class QPushButton;
class QTableView;
class WidgetDelegate;

// Hardware settings whose rows a UI definition file describes: one row per
// item, its value from GeneralSettings (per-line rows: the line's element)
// or the file's default, written back by saveData().
class DynamicHWSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit DynamicHWSettingsForm(QWidget* parent = nullptr);
    ~DynamicHWSettingsForm() override;

    // Also reads the values of the loaded rows again for this database and
    // line, so that a save never stores what another project or line held.
    void setDatabase(ObjectDataBase* database, quint8 line);
    void setUIDefinitionFile(const QString& path);
    void saveData();

    QTableView* tblViewDynamic = nullptr;
    QLabel* lblUiFile = nullptr;
    QPushButton* btnLoadUiFile = nullptr;

    DynamicHWTableModel* model() const;

private slots:
    void on_btnLoadUiFile_clicked();

private:
    void readValues();
    void showItems();
    void updateEditorsEnabled();

    QPointer<ObjectDataBase> mDatabase;
    quint8 mLine = 0;
    QString mUiFilePath;
    QList<UIDefinitionItem> mItems;
    QString mTitle;
    QString mFileVersion;
    QPointer<DynamicHWTableModel> mModel;
    QPointer<WidgetDelegate> mDelegate;
};
