#pragma once

#include "vobjdictgeneratorbase.h"

// "gen_vobjdict.c" for the classic stack.
class VobjDictGenerator : public VobjDictGeneratorBase
{
    Q_OBJECT

public:
    static const CodeForm form;

    explicit VobjDictGenerator(bool compactArrayDescription = false);
    ~VobjDictGenerator() override;

    // "CO_DTYPE_U8_PTR" ... ("CO_DTYPE_DOMAIN" without "_PTR"), filled up
    // with blanks to 18 characters.
    static QString dataTypeMacro(const Record& sub);
};
