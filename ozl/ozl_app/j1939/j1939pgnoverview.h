#pragma once

#include "framework/basemainform.h"

class QGroupBox;
class QTableWidget;
class QTableWidgetItem;

// The tool-box page "J1939 PGN Overview": every transmit and every receive
// group of one line (the stack-handled ones left out) with name, times,
// priority and description, edited in place and written at once.
class J1939PgnOverview : public BaseMainForm
{
    Q_OBJECT

public:
    explicit J1939PgnOverview(QWidget* parent = nullptr);
    ~J1939PgnOverview() override;

    quint8 currentLine() const { return mLine; }
    QTableWidget* table(quint8 direction) const;

    QGroupBox* gbTx = nullptr;
    QTableWidget* tableOverviewTx = nullptr;
    QGroupBox* gbRx = nullptr;
    QTableWidget* tableOverviewRx = nullptr;

public slots:
    void lineHandle(quint8 currentLine);
    void on_tableOverviewTx_itemChanged(QTableWidgetItem* item);
    void on_tableOverviewRx_itemChanged(QTableWidgetItem* item);

    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool exportModeActive) override;

private:
    void fillTables();
    void fillTable(quint8 direction);
    // The row of a group: its index, or where it would go (and `found` false).
    int rowOf(QTableWidget* table, quint32 pgn, bool* found) const;
    void setRow(QTableWidget* table, int row, quint32 pgn, const ObjectDataBase::PGN& record);
    // Brings the row of one group in line with the project.
    void updateRow(quint8 direction, quint32 pgn);
    void writeCell(quint8 direction, QTableWidgetItem* item);

    quint8 mLine = 0;
    QList<quint32> mHiddenPgns;
};
