# One place lists the tool-box pages: their titles are written only in the
# sources that register them with the page registry.
#   cmake -DAPP_DIR=<ozl/ozl_app> -P CheckPageTitles.cmake
# fails, naming file and line, when a title (or a page's line title) is
# written as a string in another source of the GUI program, or registered
# by two sources. With -DLIST=ON it prints the titles it found instead, one
# per line.
#
# A registration source calls PageRegistry::registerPage and writes its
# titles as QT_TRANSLATE_NOOP("PxaMainWindow", "<title>"). Whole-line
# comments are not looked at.
cmake_minimum_required(VERSION 3.21)
if(NOT APP_DIR)
    message(FATAL_ERROR "APP_DIR is not set")
endif()

file(GLOB_RECURSE sources "${APP_DIR}/*.cpp" "${APP_DIR}/*.h")
list(SORT sources)

set(titles "")
set(registering "")
set(errors "")
foreach(source IN LISTS sources)
    file(READ "${source}" text)
    string(FIND "${text}" "PageRegistry::registerPage(" registers)
    if(registers EQUAL -1)
        continue()
    endif()
    list(APPEND registering "${source}")
    string(REGEX MATCHALL "QT_TRANSLATE_NOOP\\(\"PxaMainWindow\", \"[^\"]+\"\\)" found "${text}")
    foreach(entry IN LISTS found)
        string(REGEX REPLACE "^QT_TRANSLATE_NOOP\\(\"PxaMainWindow\", \"([^\"]+)\"\\)$" "\\1" title "${entry}")
        string(MAKE_C_IDENTIFIER "owner_${title}" owner)
        if(DEFINED ${owner} AND NOT ${owner} STREQUAL source)
            file(RELATIVE_PATH here "${APP_DIR}" "${source}")
            file(RELATIVE_PATH there "${APP_DIR}" "${${owner}}")
            list(APPEND errors "the page \"${title}\" is registered in ${there} and in ${here}")
        endif()
        set(${owner} "${source}")
        list(APPEND titles "${title}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES titles)

if(LIST)
    foreach(title IN LISTS titles)
        message(NOTICE "${title}")
    endforeach()
    return()
endif()

foreach(source IN LISTS sources)
    if(source IN_LIST registering)
        continue()
    endif()
    # One list element per line (list separators and brackets made harmless).
    file(READ "${source}" text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*(//|/\\*|\\*)")
            continue()
        endif()
        foreach(title IN LISTS titles)
            string(FIND "${line}" "\"${title}\"" at)
            if(NOT at EQUAL -1)
                string(MAKE_C_IDENTIFIER "owner_${title}" owner)
                file(RELATIVE_PATH here "${APP_DIR}" "${source}")
                file(RELATIVE_PATH there "${APP_DIR}" "${${owner}}")
                list(APPEND errors "${here}:${number}: the page title \"${title}\" belongs to its registration in ${there}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(errors)
    foreach(error IN LISTS errors)
        message(NOTICE "${error}")
    endforeach()
    message(FATAL_ERROR "Page titles outside the page registrations (see above)")
endif()
