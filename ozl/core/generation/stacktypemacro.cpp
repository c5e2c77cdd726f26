/*
 * Turns a data type code into the type word or macro that one of the stack's tables takes. The
 * upper-case short name from COHelper is the starting point; a rewrite row may replace it for the
 * table at hand, and the macro is then either a fixed name or "CORE_DTYPE_" with the word. The SPN
 * table first checks the raw code for its string types. The public functions answer through
 * cachedTypeText(), so a text is built once per thread, code and table function.
 */
#include "stacktypemacro.h"

#include "cohelper.h"
#include "ctext.h"
#include "typetextcache.h"

namespace {

using StackTypeMacro::Table;

// The short names the tables write otherwise: per short name its word in
// the object description and in the mapping tables (null: unchanged).
struct WordRewrite
{
    const char* shortName;
    const char* objectDescription;
    const char* mapping;
};

// A null entry keeps the short name in that table: "U3" becomes "U8" in the object description but
// stays "U3" in a mapping, while "U12" stays as it is in the object description and becomes "U16"
// in a mapping.
constexpr WordRewrite kWordRewrites[] = {
    {"B", "BOOL", "U1"},    {"D", "DOMAIN", nullptr}, {"TOD", "U48", nullptr},
    {"U2", "U8", nullptr},  {"U3", "U8", nullptr},    {"U4", "U8", nullptr},    {"U5", "U8", nullptr},
    {"U6", "U8", nullptr},  {"U7", "U8", nullptr},    {"U9", nullptr, "U16"},   {"U10", nullptr, "U16"},
    {"U11", nullptr, "U16"}, {"U12", nullptr, "U16"}, {"U13", nullptr, "U16"},  {"U14", nullptr, "U16"},
    {"U15", nullptr, "U16"}, {"U18", nullptr, "U32"}, {"U19", nullptr, "U32"},  {"U21", nullptr, "U32"},
    {"U24", nullptr, "U32"}, {"U29", nullptr, "U32"},
};

// The stack's names of the macros of two words, in every table.
constexpr struct
{
    const char* word;
    const char* macro;
} kMacroNames[] = {
    {"OS", "CORE_DTYPE_OCTET_STRING"},
    {"VS", "CORE_DTYPE_STRING_NULL"},
};

// The SPN types whose macro says how the stack ends the string.
constexpr struct
{
    // Matched by the raw code before a word is formed, so a row here wins over the rewrites and
    // over kMacroNames, in the SPN table alone.
    quint16 dataType;
    const char* macro;
} kSpnStringMacros[] = {
    {121, "CORE_DTYPE_STRING_ASTERIKS"},
    {120, "CORE_DTYPE_STRING_NULL"},
    {CAN::TYPE_OCTET_STRING, "CORE_DTYPE_NON_NUMERIC"},
    {CAN::TYPE_DOMAIN, "CORE_DTYPE_NON_NUMERIC"},
};

QString wordIn(quint16 dataType, Table table)
{
    const QString name = COHelper::index2DataTypeShortString(dataType).toUpper();
    for (const WordRewrite& rewrite : kWordRewrites) {
        if (name != QLatin1String(rewrite.shortName))
            continue;
        const char* word = table == Table::ObjectDescription ? rewrite.objectDescription : rewrite.mapping;
        return word ? QString::fromLatin1(word) : name;
    }
    return name;
}

QString macroIn(quint16 dataType, Table table)
{
    if (table == Table::SpnMapping) {
        for (const auto& row : kSpnStringMacros) {
            if (row.dataType == dataType)
                return QString::fromLatin1(row.macro);
        }
    }
    // The rewrite runs first, so kMacroNames is compared with the rewritten word.
    const QString word = wordIn(dataType, table);
    for (const auto& row : kMacroNames) {
        if (word == QLatin1String(row.word))
            return QString::fromLatin1(row.macro);
    }
    return QStringLiteral("CORE_DTYPE_") + CText::identifier(word);
}

// cachedTypeText() takes a function of the code alone, so each table needs a function of its own,
// which also gives it its own cache.
QString objectWord(quint16 dataType) { return wordIn(dataType, Table::ObjectDescription); }
QString spnWord(quint16 dataType) { return wordIn(dataType, Table::SpnMapping); }
QString objectMacro(quint16 dataType) { return macroIn(dataType, Table::ObjectDescription); }
QString spnMacro(quint16 dataType) { return macroIn(dataType, Table::SpnMapping); }
QString elementMacro(quint16 dataType) { return macroIn(dataType, Table::ElementMapping); }

} // namespace

namespace StackTypeMacro {

QString word(quint16 dataType, Table table)
{
    // Both mapping tables share their words.
    return table == Table::ObjectDescription ? cachedTypeText<objectWord>(dataType) : cachedTypeText<spnWord>(dataType);
}

QString coreMacro(quint16 dataType, Table table)
{
    switch (table) {
    case Table::ObjectDescription: return cachedTypeText<objectMacro>(dataType);
    case Table::SpnMapping: return cachedTypeText<spnMacro>(dataType);
    case Table::ElementMapping: break;
    }
    return cachedTypeText<elementMacro>(dataType);
}

} // namespace StackTypeMacro
