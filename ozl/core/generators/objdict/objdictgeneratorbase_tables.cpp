// The tables od_description and od_assign.

#include "objdictgeneratorbase.h"

#include "codewriter.h"

void ObjDictGeneratorBase::describeRow(const DescriptionRow& row) const
{
    const ObjDictModel::SubRecord& data = row.sub->data;
    const quint8 subIndex = row.sub->subIndex;
    const quint32 key = ObjDictModel::subKey(row.line, row.index, subIndex);
    const int position = data.implementation == 1 ? mDefaultValuePosition.value(key, 0)
                                                  : tablePosition(row.line, row.index, subIndex);
    const quint16 dataType = data.datatype == 12 ? 25 : data.datatype;

    CodeWriter& out = *mOut;
    out << "\t{ (UNSIGNED8)" << uint(subIndex) << "u, ";
    writeTypeColumns(out, data, row.line, row.index, subIndex);
    out << ", (UNSIGNED16)" << position << "u, "
        << attributeFlags(dataType, data.accesstype, data.pdomapping, data.defaultineds, data.limitineds,
                          data.nvstorage, row.compact)
        << ",  (UNSIGNED16)" << mDefaultValuePosition.value(key, 0);
    if (mLimitCheck)
        out << "u, (UNSIGNED16)" << mLowLimitPosition.value(key, 0) << "u, (UNSIGNED16)"
            << mHighLimitPosition.value(key, 0);
    out << "u},/* ";
    if (mMultiLine || mGenerateML)
        out << uint(row.line) << '-';
    out << "0x";
    out.hex(row.index, 4);
    out << ':' << uint(subIndex) << "*/ \n";
}

bool ObjDictGeneratorBase::writeObjectDescription()
{
    *mOut << "\n/* description of the objects */\n" << mForm.constQualifier() << " CO_OBJECT_DESC_T "
          << mForm.constStorageClass() << " od_description[CO_OBJ_DESC_CNT] = {\n";
    for (const DescriptionRow& row : std::as_const(mDescriptionRows))
        describeRow(row);
    *mOut << "};\n";
    return true;
}

bool ObjDictGeneratorBase::writeOdAssign()
{
    if (mObjectRows.isEmpty())
        return false;
    QString text = QStringLiteral("\n/* object dictionary assignment */\n%1 CO_OD_ASSIGN_T %2 od_assign[CO_OD_ASSIGN_CNT] = {\n")
                       .arg(mForm.constQualifier(), mForm.constStorageClass());
    for (const ObjectRows& rows : std::as_const(mObjectRows)) {
        if (!rows.assigned)
            continue;
        const ObjDictModel::Object& object = *rows.object;
        int first = rows.first;
        int count = rows.count;
        // An object shared by all lines points to its rows on line 0.
        const ObjDictModel::SubRecord* subZero = object.subZero();
        if (rows.line != 0 && subZero && subZero->sharedlines) {
            const auto it = mObjectRowsOf.constFind(ObjDictModel::objectKey(0, object.index));
            if (it != mObjectRowsOf.constEnd()) {
                first = mObjectRows.at(*it).first;
                count = mObjectRows.at(*it).count;
            }
        }
        QString type;
        switch (object.objectCode) {
        case 2: type = QStringLiteral("CO_ODTYPE_DOM"); break;
        case 7: type = QStringLiteral("CO_ODTYPE_VAR"); break;
        case 8: type = QStringLiteral("CO_ODTYPE_ARRAY"); break;
        case 9: type = QStringLiteral("CO_ODTYPE_STRUCT"); break;
        default: break;  // refused by prepareJob()
        }
        text += QStringLiteral("\t{ 0x%1u, %2u, %3u, %4, %5u },\n")
                    .arg(object.index, 4, 16, QLatin1Char('0'))
                    .arg(count)
                    .arg(object.subs.isEmpty() ? 0 : object.subs.last().subIndex)
                    .arg(type)
                    .arg(first);
    }
    mOut->raw(text + QStringLiteral("};\n"));
    return true;
}
