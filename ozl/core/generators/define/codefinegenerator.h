#ifndef CODEFINEGENERATOR_H
#define CODEFINEGENERATOR_H

#include "defineheadergenerator.h"

// "gen_define.h" for the classic stack (defines with the prefix CO_).
class CoDefineGenerator : public DefineHeaderGenerator
{
    Q_OBJECT

public:
    CoDefineGenerator();
    ~CoDefineGenerator() override;
};

#endif // CODEFINEGENERATOR_H
