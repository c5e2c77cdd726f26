#pragma once

#include "masks/rowlistmask.h"

class QLabel;
class QTableWidget;

// Object 0x1016, the consumer heartbeat times: one row per supervised node
// with its node-ID (bits 16-23 of the entry) and time in ms (bits 0-15).
class HeartbeatConsumerMaskForm : public RowListMask
{
    Q_OBJECT

public:
    explicit HeartbeatConsumerMaskForm(QWidget* parent = nullptr);

    bool saveData() override;
    bool loadData() override;

    QLabel* label = nullptr;
    QTableWidget* tblConsumer = nullptr;

protected:
    void insertValueRow(int row, quint32 value, bool loaded) override;
    bool rowValue(int row, quint32* value) const override;
};
