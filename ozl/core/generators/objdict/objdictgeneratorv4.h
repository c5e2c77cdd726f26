#pragma once

#include "objdictgeneratorbase.h"

// "gen_objdict.c" and "gen_user.h" for the V4 stack.
class ObjDictGeneratorV4 : public ObjDictGeneratorBase
{
    Q_OBJECT

public:
    explicit ObjDictGeneratorV4(bool compactArrayDescription = false);
    ~ObjDictGeneratorV4() override;

    static const CodeForm form;

    // The first type column of od_description: "CORE_DTYPE_U8" ...; the
    // second, "CO_DSPEC_VAR" ..., is written by writeTypeColumns().
    static QString dataTypeCode(const ObjDictModel::SubRecord& sub);

    // The variable serviceInitVars: the instance counts of the CANopen
    // services, by the count macros of gen_define.h.
    QString serviceInitValues() const override;
    // The constants that bind the stack's indications to application
    // functions named by the project.
    QString staticIndicationPointers() const override;

    // The init values at file level, then coCanOpenStackInit(Para).
    bool writeStackInit() override;

protected:
    void writeTypeColumns(CodeWriter& out, const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                          quint8 subIndex) const override;
    std::unique_ptr<CommonGeneratorHelperBase> stackHelper() const override;
    QString mappingTypeColumn(quint8 line, quint16 index, quint8 subIndex, bool transmit) const override;
    QString fillerTypeColumn() const override;
};
