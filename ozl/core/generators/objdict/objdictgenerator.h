#pragma once

#include "objdictgeneratorbase.h"

// "gen_objdict.c" and "gen_user.h" for the classic stack.
class ObjDictGenerator : public ObjDictGeneratorBase
{
    Q_OBJECT

public:
    explicit ObjDictGenerator(bool compactArrayDescription = false);
    ~ObjDictGenerator() override;

    static const CodeForm form;

    // The type code column of od_description: "CO_DTYPE_U8_VAR" ..., at
    // least 18 characters long.
    QString dataTypeCode(const ObjDictModel::SubRecord& sub, quint8 line, quint16 index, quint8 subIndex) const;

    // coCanOpenStackInit(Para) with the init values as its locals.
    bool writeStackInit() override;

protected:
    void writeTypeColumns(CodeWriter& out, const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                          quint8 subIndex) const override;
    QString staticIndicationPointers() const override;
    std::unique_ptr<CommonGeneratorHelperBase> stackHelper() const override;
    QString mappingTypeColumn(quint8 line, quint16 index, quint8 subIndex, bool transmit) const override;
    QString fillerTypeColumn() const override;
};
