/*
 * Declares a form that edits one sub-object, addressed by line, index and sub-index, in two tables
 * with a description text beside them. setSubIndex() takes the address together with the database
 * and the editing flags. loadData() is split into the private steps, which fill the tables, fit
 * them to the data type and lock rows. The slots respond to edits, context menus and the reset
 * button, and share the record kept in mSubIndexData.
 */
#pragma once

#include <QPointer>

#include "framework/basetreeform.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// The page of one sub-object: its attributes, implementation attributes,
// description and metadata. A save writes the whole record, and only when
// it differs from the one loaded.
class SubIndexForm : public BaseTreeForm
{
    Q_OBJECT

public:
    // Enumerators count up from 0, so NameRow is 0 and DefaultInEdsRow is 11. They serve as table
    // row numbers, so inserting one shifts every row after it.
    enum AttributeRow { NameRow, DataTypeRow, AccessRow, LowLimitRow, HighLimitRow, ValueRow, PdoRow,
                        HasDefaultRow, LimitCheckRow, RefuseReadRow, RefuseWriteRow, DefaultInEdsRow };
    enum ImplementationRow { ImplementationTypeRow, VariableNameRow, SizeRow, SharedRow, NvStorageRow };

    explicit SubIndexForm(QWidget* parent = nullptr);
    ~SubIndexForm() override;

    bool saveData() override;
    bool loadData() override;

    // line and subIndex hold 8 bits and index holds 16, so swapped arguments still compile but
    // lose bits: 0x2001 passed as line arrives as 0x01.
    bool setSubIndex(quint8 line, quint16 index, quint8 subIndex, ObjectDataBase* database, bool editable,
                     bool multiLine);
    void setHideRarelyUsed(bool hide);
    QString getCurrentTabText() const;
    void setCurrentTabText(QString text);
    // Static, so it is answered from the address alone, without a form or a loaded record.
    static bool isManagedByStack(quint16 index, quint8 subIndex);

    // The selector of a row of the attribute / implementation table.
    QComboBox* attributeSelector(int row) const;
    QComboBox* implementationSelector(int row) const;

    QTabWidget* tabWidget = nullptr;
    QTableWidget* tblAttributes = nullptr;
    QTableWidget* tblImplementation = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* btnResetChanges = nullptr;
    QPushButton* btnResetDefaults = nullptr;
    QTextEdit* txtDescription = nullptr;

public slots:
    void on_btnResetChanges_clicked();
    void dataTypeChanged(int index);
    void limitCheckChanged(int index);
    void displayContextMenuImplementation(QPoint point);
    void displayContextMenuAttributes(QPoint point);
    void adjustSize();
    void convertHexDec();
    void on_tblAttributes_itemChanged(QTableWidgetItem* item);
    void implementationChanged(int index);

private:
    // Steps of loadData().
    void enableEditors();
    QComboBox* loadAttributes(const ObjectDataBase::SUBINDEX_DATA_T& data, const ObjectDataBase::INDEX_DATA_T& object);
    void loadImplementation(const ObjectDataBase::SUBINDEX_DATA_T& data);
    void fitToDataType(const ObjectDataBase::SUBINDEX_DATA_T& data, QComboBox* limitCheck);
    void lockForUser(const ObjectDataBase::INDEX_DATA_T& object);
    void lockStackRows();
    void showRarelyUsed();
    QComboBox* newSelector(QTableWidget* table, int row, const QList<QPair<QString, QVariant>>& entries,
                           const QVariant& value);
    // selectable defaults to false, so a caller that locks a row but wants it to stay selectable
    // must pass it explicitly.
    void setRowEditable(QTableWidget* table, int row, bool editable, bool selectable = false);
    QTableWidgetItem* cell(QTableWidget* table, int row) const;

    quint16 mIndex = 0;
    quint8 mSubIndex = 0;
    bool mMultiLine = false;
    // QPointer turns null once the combo box is destroyed, so test it before use.
    QPointer<QComboBox> mDataTypeCombo;
    ObjectDataBase::SUBINDEX_DATA_T mSubIndexData;
    QPointer<QAction> mAdjustSizeAction;
    QPointer<QAction> mConvertHexDecAction;
    quint16 mAutoStringLength = 0;
    bool mHideRarelyUsed = true;
};
