#pragma once

#include "indicationgeneratorbase.h"

// "gen_indication.h" for the V4 stack: its event types, the line parameter
// CAN_LINE_TYPE and the UDS indications, each under the macro that
// enables it.
class IndicationGeneratorV4 : public IndicationGeneratorBase
{
    Q_OBJECT

public:
    static const CodeForm form;

    IndicationGeneratorV4();
    ~IndicationGeneratorV4() override;
};
