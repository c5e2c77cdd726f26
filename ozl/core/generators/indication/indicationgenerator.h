#pragma once

#include "indicationgeneratorbase.h"

// "gen_indication.h" for the classic stack.
class IndicationGenerator : public IndicationGeneratorBase
{
    Q_OBJECT

public:
    static const CodeForm form;

    IndicationGenerator();
    ~IndicationGenerator() override;
};
