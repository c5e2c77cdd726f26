#pragma once

#include "vobjdictgeneratorbase.h"

// "gen_vobjdict.c" for the V4 stack: its type names and a data
// specification column.
class VobjDictGeneratorV4 : public VobjDictGeneratorBase
{
    Q_OBJECT

public:
    static const CodeForm form;

    explicit VobjDictGeneratorV4(bool compactArrayDescription = false);
    ~VobjDictGeneratorV4() override;

    // "CO_DSPEC" and the service that owns the sub-object, "_PTR" for none.
    static QString dataSpecMacro(quint16 index, quint8 subIndex);
};
