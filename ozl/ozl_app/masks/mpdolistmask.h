#pragma once

#include "masks/baseobjectmask.h"
#include "masks/bitfieldtable.h"

class QLabel;
class QPushButton;
class QTableWidget;

// Base of the MPDO scanner and dispatcher list masks: one table row per
// entry (row n is sub-index n, sub-index 0 the count), the buttons "Add
// Entry", "Remove Entry" and "Remove All", at most 254 entries.
//
// Saving writes the value of each row into its sub-index, a missing entry
// made from sub-index 1 (or a new record of the list's data type) and
// named "<prefix> n"; existing entries keep their other attributes. The
// count goes into sub-index 0 and the entries above it are deleted.
class MpdoListMask : public BaseObjectMask
{
    Q_OBJECT

public:
    struct Layout
    {
        const char* objectName;
        const char* title;
        const char* tableName;
        QList<const char*> headers;
        QList<BitFieldTable::Field> fields;
        int nameColumn;          // -1: none; else a read-only cell
        const char* entryName;   // "Scan %1", "Dispatch %1"
        quint16 entryDataType;
        int width;
        int height;
    };

    MpdoListMask(const Layout& layout, QWidget* parent);
    ~MpdoListMask() override;

    bool saveData() override;
    bool loadData() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool isUpdating() const { return mUpdating; }
    static constexpr int maxEntries() { return 254; }

    QLabel* label = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRemoveAll = nullptr;

public slots:
    void on_btnAdd_clicked();
    void on_btnRemove_clicked();
    void on_btnRemoveAll_clicked();

protected:
    // A cell of the row was edited or loaded (the scanner names the entry).
    virtual void cellEdited(int row, int column);
    const BitFieldTable& fieldTable() const { return mFields; }

private:
    void appendEntryRow(int row, const quint64* value);
    void updateButtons();

    Layout mLayout;
    BitFieldTable mFields;
    bool mUpdating = false;
};
