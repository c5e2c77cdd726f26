#ifndef SUBINDEXDIFF_H
#define SUBINDEXDIFF_H

#include "objectdatabase.h"

// The reduced sub-object comparison of the project comparison: name, data
// type, access type, PDO mapping, limits, size, the EDS flags,
// implementation, variable name (after QString::simplified), non-volatile
// storage, default value and the EDS default rule. Descriptions, current
// values, categories, refusal flags and metadata take no part.
bool subIndexEqualForDiff(const ObjectDataBase::SUBINDEX_DATA_T& a, const ObjectDataBase::SUBINDEX_DATA_T& b);

#endif // SUBINDEXDIFF_H
