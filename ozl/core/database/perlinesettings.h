#pragma once

#include <QString>

// Whether a GeneralSettings item holds one element per CAN line (a
// comma-separated list, element n for line n). The database's per-line
// setters store one element: the lines between the stored list and the
// line written get the element they read before (the last one), and a
// value with a comma, which would split into several lines, is refused.
bool isPerLineGeneralSetting(const QString& item);
