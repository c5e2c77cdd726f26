# Line types are LineType values (ozl/core/database/linetype.h): only that
# header knows their stored codes.
#   cmake -DSOURCE_DIR=<ozl> -P CheckLineTypeCodes.cmake
# fails, naming file and line, when a source under SOURCE_DIR compares or
# assigns a line type as a number, makes a line type of a number, or spells
# the setting key of the line type (settingkeys.h and the settings
# catalogue hold it). Whole-line comments are not looked at.
cmake_minimum_required(VERSION 3.21)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(name "[Ll]ine_?[Tt]ype[A-Za-z0-9_]*")
set(number "(QLatin1String\\(|QStringLiteral\\(|QString\\(|u)?\"?[0-9]")
set(patterns
    # lineType == 2, db->getLineType(line) != "4", lineTypeCode(t) < 5
    "${name}(\\([^()]*\\))?[ \t]*(==|!=|<=|>=|<|>)[ \t]*${number}"
    # 2 == lineType
    "(^|[ \t(!&|])[0-9]+\"?[ \t]*(==|!=)[ \t]*[A-Za-z0-9_>.:-]*${name}"
    # lineType = 1
    "${name}[ \t]*=[ \t]*${number}"
    # lineTypeOf(5), LineType(1), static_cast<LineType>(2), setLineType(db, 3, 4)
    "lineTypeOf\\([ \t]*${number}"
    "(^|[^A-Za-z0-9_])LineType>?\\([ \t]*[0-9]"
    "setLineType\\([^;]*,[ \t]*[0-9]+[ \t]*\\)"
    # the stored key itself
    "\"line(%1|[0-9]+)type\"")
string(JOIN "|" any ${patterns})
set(constant "(^|[^A-Za-z0-9_])k[A-Z][A-Za-z0-9_]*")

set(exempt
    "${SOURCE_DIR}/core/database/linetype.h"
    "${SOURCE_DIR}/core/database/settingkeys.h"
    "${SOURCE_DIR}/core/generation/settingscatalogue.cpp")

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)
set(errors "")
foreach(source IN LISTS sources)
    if(source IN_LIST exempt)
        continue()
    endif()
    file(READ "${source}" text)
    # Named constants (kChangeLineType) are no line types.
    string(REGEX REPLACE "${constant}" "\\1kConstant" matched "${text}")
    if(NOT matched MATCHES "${any}")
        continue()
    endif()
    # One list element per line (list separators and brackets made harmless).
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(at 0)
    foreach(line IN LISTS lines)
        math(EXPR at "${at} + 1")
        if(line MATCHES "^[ \t]*(//|/\\*|\\*)")
            continue()
        endif()
        string(REGEX REPLACE "${constant}" "\\1kConstant" matched "${line}")
        if(matched MATCHES "${any}")
            file(RELATIVE_PATH here "${SOURCE_DIR}" "${source}")
            string(STRIP "${line}" shown)
            string(REGEX REPLACE "<semicolon>$" "" shown "${shown}")
            list(APPEND errors "${here}:${at}: ${shown}")
        endif()
    endforeach()
endforeach()

if(errors)
    foreach(error IN LISTS errors)
        message(NOTICE "${error}")
    endforeach()
    message(FATAL_ERROR "Line types handled as numbers outside linetype.h (see above): use LineType")
endif()
