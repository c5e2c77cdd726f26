#pragma once

#include "masks/singlevaluemask.h"

// Object 0x1017: the producer heartbeat time in ms (0 disables it).
class HeartbeatProducerMaskForm : public SingleValueMask
{
    Q_OBJECT

public:
    explicit HeartbeatProducerMaskForm(QWidget* parent = nullptr);
};
