#pragma once

#include <QHash>
#include <QString>

// The text `Make` makes of a data type code (a type name, a macro): made
// once per thread and code, then looked up. `Make` must depend on the code
// alone.
template <QString (*Make)(quint16 dataType)>
QString cachedTypeText(quint16 dataType)
{
    thread_local QHash<quint16, QString> known;
    auto it = known.constFind(dataType);
    if (it == known.constEnd())
        it = known.insert(dataType, Make(dataType));
    return *it;
}
