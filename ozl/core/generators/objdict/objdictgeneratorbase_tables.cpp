// The tables od_description and od_assign.

#include "objdictgeneratorbase.h"

#include "codewriter.h"

// Writes the rows of od_description and od_assign, the two generated tables that tie an object to
// its values. The positions come from maps and row lists that are already filled when these
// methods run. writeConstants() must therefore come before writeObjectDescription(), or default
// positions would be missing and read as 0. describeRow() emits one line per entry of
// mDescriptionRows, in list order, and writeOdAssign() refers to runs of rows by a first row and a
// count, so both lists must stay in step.
void ObjDictGeneratorBase::describeRow(const DescriptionRow& row) const
{
    const ObjDictModel::SubRecord& data = *row.sub->data;
    const quint8 subIndex = row.sub->subIndex;
    const quint32 key = ObjDictModel::subKey(row.line, row.index, subIndex);
    const int defaultPosition = mDefaultValuePosition.value(key, 0);
    // A constant (implementation 1) has its value in the constant array itself, so its value
    // column and its default column name the same row.
    const int position = data.implementation == 1 ? defaultPosition : tablePosition(row.line, row.index, subIndex);
    // Data type 12 is handed on as 25, the number kValueTypes uses for U48. Only the flags see
    // this; the type columns get the unchanged record.
    const quint16 dataType = data.datatype == 12 ? 25 : data.datatype;

    CodeWriter& out = *mOut;
    out << "\t{ (UNSIGNED8)" << uint(subIndex) << "u, ";
    writeTypeColumns(out, data, row.line, row.index, subIndex);
    out << ", (UNSIGNED16)" << position << "u, "
        << attributeFlags(dataType, data.accesstype, data.pdomapping, data.defaultineds, data.limitineds,
                          data.nvstorage, row.compact)
                   .view()
        << ",  (UNSIGNED16)" << defaultPosition;
    // Either way the last number is left without its suffix, and the "u" that follows completes
    // it.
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
    CodeWriter& out = *mOut;
    out.print("\n"
              "/* description of the objects */\n"
              "$const$ CO_OBJECT_DESC_T $storage$ od_description[CO_OBJ_DESC_CNT] = {\n",
              { { "const", mForm.constQualifier() }, { "storage", mForm.constStorageClass() } });
    for (const DescriptionRow& row : std::as_const(mDescriptionRows))
        describeRow(row);
    out.line("};");
    return true;
}

bool ObjDictGeneratorBase::writeOdAssign()
{
    // An empty row list writes nothing and is reported as false.
    if (mObjectRows.isEmpty())
        return false;
    CodeWriter& out = *mOut;
    out.print("\n"
              "/* object dictionary assignment */\n"
              "$const$ CO_OD_ASSIGN_T $storage$ od_assign[CO_OD_ASSIGN_CNT] = {\n",
              { { "const", mForm.constQualifier() }, { "storage", mForm.constStorageClass() } });
    {
        CodeWriter::Indent inside(out);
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
            const char* type = "";
            switch (object.objectCode) {
            case 2: type = "CO_ODTYPE_DOM"; break;
            case 7: type = "CO_ODTYPE_VAR"; break;
            case 8: type = "CO_ODTYPE_ARRAY"; break;
            case 9: type = "CO_ODTYPE_STRUCT"; break;
            default: break;  // refused by prepareJob()
            }
            // The template piece takes the indentation; the rest is streamed.
            out.print("{ 0x");
            out.hex(object.index, 4);
            // The third column is the subindex of the last sub, not a count: subs 0, 1 and 4 give
            // 4.
            out << "u, " << count << "u, " << uint(object.subs.isEmpty() ? 0 : object.subs.last().subIndex) << "u, "
                << type << ", " << first << "u },\n";
        }
    }
    out.line("};");
    return true;
}
