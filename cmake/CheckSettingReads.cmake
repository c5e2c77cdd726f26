# The GUI reads a project setting as the checks and generators do: through
# the settings catalogue's typed reads (ProjectOptions::readOn, readNumber,
# the accessors of ProjectOptions, SettingStore::isOn, number).
#   cmake -DAPP_DIR=<ozl/ozl_app> -P CheckSettingReads.cmake
# fails, naming file and line, when a statement of a source under APP_DIR
# hands the text of getGeneralSetting, getJ1939Setting (or their ForLine
# forms), getMiscSetting or of a settings page's store.read to a conversion
# of its own: toInt, toUInt and the other QString number conversions, split,
# CText::toUnsigned/toSigned, the readings of SettingsCatalogue, or a
# comparison with a number text ("1"). A variable that takes such a text,
# where it is declared or in a later assignment, is followed through the
# statements after it. Comments are not looked at.
cmake_minimum_required(VERSION 3.21)
if(NOT APP_DIR)
    message(FATAL_ERROR "APP_DIR is not set")
endif()

set(read "(get(General|J1939|Misc)Setting(ForLine)?|store\\.read)[ \t]*\\(")
set(conversion "\\.(toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort|toUShort|toDouble|toFloat|split)[ \t]*\\(")
set(parser "(CText::to(Unsigned|Signed)|SettingsCatalogue::(decimal|number|count|signedNumber|flag|switchedOn|boolean)|SettingStore::(decimal|number|flag))[ \t]*\\(")
set(numberText "(==|!=)[ \t]*(QLatin1String\\(|QStringLiteral\\(|QString\\()?\"-?[0-9]")
set(parse "${conversion}|${parser}|${numberText}")
# How many statements after it a variable holding a setting's text is followed.
set(reach 40)

file(GLOB_RECURSE sources "${APP_DIR}/*.cpp" "${APP_DIR}/*.h")
list(SORT sources)
set(errors "")
foreach(source IN LISTS sources)
    file(READ "${source}" text)
    if(NOT text MATCHES "${read}")
        continue()
    endif()
    # One list element per line (list separators and brackets made harmless).
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(at 0)
    set(statement "")
    set(first 0)
    set(inComment OFF)
    set(followed "")
    set(left 0)
    foreach(line IN LISTS lines)
        math(EXPR at "${at} + 1")
        # Comments: /* ... */ blocks and what follows "//".
        if(inComment)
            if(NOT line MATCHES "\\*/")
                continue()
            endif()
            string(REGEX REPLACE "^.*\\*/" "" line "${line}")
            set(inComment OFF)
        endif()
        string(REGEX REPLACE "/\\*.*\\*/" "" line "${line}")
        if(line MATCHES "/\\*")
            string(REGEX REPLACE "/\\*.*$" "" line "${line}")
            set(inComment ON)
        endif()
        string(REGEX REPLACE "//.*$" "" line "${line}")
        if(statement STREQUAL "")
            set(first ${at})
        endif()
        string(APPEND statement " ${line}")
        if(NOT line MATCHES "(<semicolon>|[{}])[ \t]*$")
            continue()
        endif()

        set(found OFF)
        if(statement MATCHES "${read}" AND statement MATCHES "${parse}")
            set(found ON)
        endif()
        if(NOT found AND left GREATER 0)
            foreach(name IN LISTS followed)
                if(statement MATCHES "(^|[^A-Za-z0-9_.>])${name}(\\.trimmed\\(\\))?(${conversion})"
                   OR statement MATCHES "${parser}[ \t]*${name}[ \t]*[,)]"
                   OR statement MATCHES "(^|[^A-Za-z0-9_.>])${name}[ \t]*${numberText}")
                    set(found ON)
                endif()
            endforeach()
            math(EXPR left "${left} - 1")
        endif()
        if(found)
            file(RELATIVE_PATH here "${APP_DIR}" "${source}")
            string(STRIP "${statement}" shown)
            string(REGEX REPLACE "[ \t]+" " " shown "${shown}")
            string(REPLACE "<semicolon>" ";" shown "${shown}")
            list(APPEND errors "${here}:${first}: ${shown}")
        endif()
        # A variable that takes a setting's text, where it is declared or later:
        # "QString v = db->getGeneralSetting(k)", "v = found ? db->getGeneralSetting(k) : w".
        if(statement MATCHES "[^A-Za-z0-9_.>:]([A-Za-z_][A-Za-z0-9_]*)[ \t]*=([^=<][^<]*)?${read}")
            list(APPEND followed "${CMAKE_MATCH_1}")
            set(left ${reach})
        elseif(left EQUAL 0)
            set(followed "")
        endif()
        set(statement "")
    endforeach()
endforeach()

if(errors)
    foreach(error IN LISTS errors)
        message(NOTICE "${error}")
    endforeach()
    message(FATAL_ERROR "GUI code converts the text of a setting itself (see above): read it through the settings "
                        "catalogue (ProjectOptions::readOn/readNumber, SettingStore::isOn/number)")
endif()
