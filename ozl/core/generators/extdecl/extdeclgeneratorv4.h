#pragma once

#include "extdeclgeneratorbase.h"

// "gen_extern_decl.h" and "gen_var_decl.c" for the V4 stack: safety PGNs are
// declared only, variables of multi-source PGNs are arrays per source.
class ExtDeclGeneratorV4 : public ExtDeclGeneratorBase
{
    Q_OBJECT

public:
    ExtDeclGeneratorV4();
    ~ExtDeclGeneratorV4() override;
};
