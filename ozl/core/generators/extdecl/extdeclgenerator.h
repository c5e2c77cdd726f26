#pragma once

#include "extdeclgeneratorbase.h"

// "gen_extern_decl.h" and "gen_var_decl.c" for the classic stack.
class ExtDeclGenerator : public ExtDeclGeneratorBase
{
    Q_OBJECT

public:
    ExtDeclGenerator();
    ~ExtDeclGenerator() override;
};
