#pragma once

#include "masks/baseobjectmask.h"

#include <QList>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;

// The mapping parameter object of an RPDO (0x1600-0x17FF), TPDO
// (0x1A00-0x1BFF) or SRDO (0x1381-0x13C0): the objects of the line that may
// be mapped on the left, the mapping entries on the right. Entries are
// added, removed, moved, reversed and shuffled in the tables; saveData
// writes them as sub-objects 1 to n and the count into sub-object 0.
//
// Limits: at most 64 entries, at most 64 bits (512 on a CAN FD project)
// except for SRDOs, one entry in MPDO destination address mode. Sub-object
// 0 above 64 is an MPDO mode and is kept; 253 and 254 make the tables read
// only.
//
// Reads: loadData reads the line once (its objects and sub-objects); the
// static/dynamic switch rebuilds the mappable table without reading.
class PdoMappingMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    enum Kind { RpdoMapping = 0, TpdoMapping = 1, SrdoMapping = 2 };

    explicit PdoMappingMaskForm(int kind, QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool saveData() override;
    bool loadData() override;

    int kind() const { return mKind; }
    quint16 maximumBits() const { return mMaxBits; }
    bool damMode() const { return mDamMode; }
    // The bits the mapped entries take together.
    int mappedBits() const;
    // The context menus as a right click would show them at this moment;
    // null where none is shown. The caller owns the menu.
    QMenu* createMappedContextMenu();
    QMenu* createMappableContextMenu();
    QAction* moveUpAction() const { return mMoveUpAction; }
    // Moves the rows, in their order, in front of row `target` (a row
    // dragged inside the mapped table); they end selected.
    static void moveRows(QTableWidget* table, QList<int> rows, int target);
    QAction* moveDownAction() const { return mMoveDownAction; }

    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* edtIndex = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* cbPdoType = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* edtPdoNum = nullptr;
    QLabel* label_7 = nullptr;
    QComboBox* comboBox = nullptr;
    QSplitter* splitter = nullptr;
    QLabel* label_5 = nullptr;
    QTableWidget* tblMappableObjects = nullptr;
    QLabel* label_6 = nullptr;
    QTableWidget* tblMappedObjects = nullptr;
    QLabel* lblMappingCnt = nullptr;
    QSpinBox* spActiveMapping = nullptr;

public slots:
    void displayMappedContextMenu(QPoint point);
    void displayMappableContextMenu(QPoint point);
    void deleteMappedObject();
    void reverseMappedObjects();
    void shuffleMappedObjects();
    void upMappedObject();
    void downMappedObject();
    void addMappableObject();
    void on_comboBox_currentIndexChanged(int index);

private:
    struct Entry
    {
        quint16 index = 0;
        quint8 sub = 0;
        quint8 bits = 0;
        QString name;
    };

    void fillMappedTable(const QList<ObjectDataBase::LineObject>& objects);
    void collectMappable(const QList<ObjectDataBase::LineObject>& objects);
    void fillMappableTable();
    void addMappableRow(quint16 index, quint8 sub, quint8 bits, QString name, int row);
    static QList<QTableWidgetItem*> takeRow(QTableWidget* table, int row);
    static void swapRows(QTableWidget* table, int first, int second);
    static Entry entryOf(QTableWidget* table, int row);
    static void setEntry(QTableWidget* table, int row, const Entry& entry);
    // Rows holding a selected cell, each once, in selection order.
    static QList<int> selectedRows(QTableWidget* table);
    void moveMappedObject(int step);
    // The lowest and highest selected row of the mapped table; false when
    // nothing is selected or the table is read only.
    bool selectedSpan(int* lo, int* hi) const;
    bool dynamicMapping() const;
    bool refuseAdding(const Entry& entry);
    void showLimitWarning(const QString& text, const QString& informativeText);
    void resetModeWidgets();
    void addMenuAction(QMenu* menu, const QString& text, void (PdoMappingMaskForm::*slot)());

    int mKind = RpdoMapping;
    QPointer<QAction> mMoveUpAction;
    QPointer<QAction> mMoveDownAction;
    int mContextRow = -1;
    quint16 mMaxBits = 512;
    bool mDamMode = false;
    bool mMpdoMode = false;
    bool mLoadedDynamic = false;
    bool mSubZeroWritable = false;  // sub-object 0 exists with access "rw"
    QList<Entry> mMappable;         // candidates and dummy entries of the last load
};
