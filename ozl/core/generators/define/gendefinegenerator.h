#ifndef GENDEFINEGENERATOR_H
#define GENDEFINEGENERATOR_H

#include "defineheadergenerator.h"

// "gen_define.h" for the V4 stack (prefixes CORE_ and CAN_ where the V4
// stack names a define differently).
class GenDefineGenerator : public DefineHeaderGenerator
{
    Q_OBJECT

public:
    GenDefineGenerator();
    ~GenDefineGenerator() override;
};

#endif // GENDEFINEGENERATOR_H
