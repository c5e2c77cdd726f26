#pragma once

#include <QtGlobal>

// The per-line rule of the settings: a setting that holds one element per
// CAN line gives line `line` its element, and the lines beyond the list the
// last element. The position of that element in a list of `count` (at
// least 1) elements.
constexpr int perLineIndex(int count, quint8 line)
{
    return line < count ? int(line) : count - 1;
}
