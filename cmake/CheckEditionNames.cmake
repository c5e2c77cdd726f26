# The editions are known by ozl/core/database/edition.h and edition.cpp
# alone: code elsewhere reads the edition table.
#   cmake "-DSOURCE_DIRS=<ozl>|<libs>" -DEXEMPT_DIR=<ozl/core/database> -P CheckEditionNames.cmake
# fails, naming file and line, when a source below SOURCE_DIRS compares the
# application name (==, !=, contains, startsWith, endsWith, compare, indexOf)
# or writes the name of an edition. Whole-line comments are not looked at;
# the sources edition.h and edition.cpp of EXEMPT_DIR are not either.
cmake_minimum_required(VERSION 3.21)
if(NOT SOURCE_DIRS)
    message(FATAL_ERROR "SOURCE_DIRS is not set")
endif()
# The folders are separated by "|" (a command line keeps that as it is).
string(REPLACE "|" ";" SOURCE_DIRS "${SOURCE_DIRS}")
foreach(dir IN LISTS SOURCE_DIRS)
    if(NOT IS_DIRECTORY "${dir}")
        message(FATAL_ERROR "${dir} is no folder")
    endif()
endforeach()

set(call "(QCoreApplication::|QApplication::|QGuiApplication::|qApp->|app->|application->)?applicationName\\(\\)")
set(patterns
    # applicationName() == "...", name().contains(...)
    "${call}[ \t]*(==|!=)"
    "${call}[ \t]*\\.[ \t]*(contains|startsWith|endsWith|compare|indexOf|lastIndexOf)[ \t]*\\("
    # "..." == QCoreApplication::applicationName()
    "(==|!=)[ \t]*${call}"
    "(compare|contains)\\([^;]*${call}"
    # the names of the editions
    "J1939 Varnafold" "CANopen Varnafold" "CAN Varnafold" "EnergyBus Quorrel")
string(JOIN "|" any ${patterns})

set(exempt "")
if(EXEMPT_DIR)
    set(exempt "${EXEMPT_DIR}/edition.h" "${EXEMPT_DIR}/edition.cpp")
endif()

set(sources "")
foreach(dir IN LISTS SOURCE_DIRS)
    file(GLOB_RECURSE found "${dir}/*.cpp" "${dir}/*.h")
    list(APPEND sources ${found})
endforeach()
list(SORT sources)
set(errors "")
foreach(source IN LISTS sources)
    if(source IN_LIST exempt)
        continue()
    endif()
    file(READ "${source}" text)
    if(NOT text MATCHES "${any}")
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
        if(line MATCHES "${any}")
            string(STRIP "${line}" shown)
            string(REGEX REPLACE "<semicolon>$" "" shown "${shown}")
            list(APPEND errors "${source}:${at}: ${shown}")
        endif()
    endforeach()
endforeach()

if(errors)
    foreach(error IN LISTS errors)
        message(NOTICE "${error}")
    endforeach()
    message(FATAL_ERROR "Edition names or application-name comparisons outside edition.h/edition.cpp (see above): "
                        "read the edition table (EditionInfo)")
endif()
