#pragma once

#include <QPointer>

#include "framework/basetreeform.h"

class BaseObjectMask;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// The page of one object: its attributes, description, an overview of its
// sub-objects (editable in expert in-table editing), the object's mask and
// its metadata.
class IndexForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit IndexForm(QWidget* parent = nullptr);
    ~IndexForm() override;

    bool saveData() override;
    bool loadData() override;

    bool setObject(quint8 line, quint16 index, ObjectDataBase* database, bool expert,
                   ObjectDataBase* referenceDatabase);
    QString currentTabText() const;
    // Fills the Overview from the project again; edits typed into it and
    // not saved yet are kept.
    void refreshOverview();
    void selectTab(QString text);
    quint16 index() const { return mIndex; }

    QTabWidget* tabWidget = nullptr;
    QTableWidget* tblAttributes_2 = nullptr;
    QTableWidget* tableWidget = nullptr;
    QPushButton* btnAddSubIndex = nullptr;
    QPushButton* btnResetChanges_2 = nullptr;
    QPushButton* btnResetDefaults_2 = nullptr;
    QTextEdit* textEdit = nullptr;
    QCheckBox* cbFocusOverview = nullptr;
    QTableWidget* tblOverview = nullptr;
    QLabel* lblChanges = nullptr;
    QPushButton* btnExpertEditing = nullptr;
    QPushButton* btnReset = nullptr;
    QComboBox* dataTypeCombo() const;
    QComboBox* categoryCombo() const;

public slots:
    void on_btnAddSubIndex_clicked();
    void on_btnResetChanges_2_clicked();
    void on_btnExpertEditing_clicked();
    void on_btnReset_clicked();
    void on_cbFocusOverview_clicked(bool checked);
    void on_tblOverview_cellChanged(int row, int column);
    void on_tblOverview_customContextMenuRequested(QPoint pos);
    void copyValuesInOverview();
    void on_tblAttributes_2_itemChanged(QTableWidgetItem* item);

private:
    // The page's tabs, built by the constructor.
    void buildAttributesTab();
    void buildDescriptionTab();
    void buildOverviewTab();
    void fillOverview();

    quint16 mIndex = 0;
    QPointer<QComboBox> mDataTypeCombo;
    QPointer<QComboBox> mCategoryCombo;
    QPointer<BaseObjectMask> mMask;
    QPointer<QAction> mCopyAction;
    ObjectDataBase::INDEX_DATA_T mIndexData;
    bool mTableEditing = false;
    bool mTableModified = false;
    bool mMaskFocused = false;
};
