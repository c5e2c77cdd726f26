/*
 * Compares two sub-objects field by field, exactly except for the variable name, where outer and
 * repeated white space does not count: " speed  max " equals "speed max".
 */
#include "subindexdiff.h"

bool subIndexEqualForDiff(const ObjectDataBase::SUBINDEX_DATA_T& a, const ObjectDataBase::SUBINDEX_DATA_T& b)
{
    return a.name == b.name && a.datatype == b.datatype && a.accesstype == b.accesstype
        && a.pdomapping == b.pdomapping && a.lowlimit == b.lowlimit && a.uplimit == b.uplimit && a.size == b.size
        && a.defaultineds == b.defaultineds && a.limitineds == b.limitineds && a.implementation == b.implementation
        && a.varname.simplified() == b.varname.simplified() && a.nvstorage == b.nvstorage
        && a.defaultvalue == b.defaultvalue && a.writedefaulttoeds == b.writedefaulttoeds;
}
