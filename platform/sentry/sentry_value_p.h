#pragma once

// Inside of a value; only the layer's own sources see it.

#include "sentry.h"

#include <string>
#include <utility>
#include <vector>

struct sentry_value_node
{
    sentry_value_type_t type = SENTRY_VALUE_TYPE_NULL;
    bool boolean = false;
    int32_t integer = 0;
    double real = 0.0;
    std::string text;
    std::vector<sentry_value_t> list;
    // Keys in the order they were first set.
    std::vector<std::pair<std::string, sentry_value_t>> object;
};

// A copy that shares no node with value.
sentry_value_t sentry_value_clone(const sentry_value_t& value);
