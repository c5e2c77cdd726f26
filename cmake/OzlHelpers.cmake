# Small helpers so that a library or a test is one call.

# ozl_add_library(<name> [SHARED|STATIC] SOURCES ... [LIBS ...] [PUBLIC_LIBS ...] [INCLUDE_DIRS ...])
function(ozl_add_library name)
    cmake_parse_arguments(ARG "SHARED;STATIC" "" "SOURCES;LIBS;PUBLIC_LIBS;INCLUDE_DIRS" ${ARGN})
    set(kind SHARED)
    if(ARG_STATIC)
        set(kind STATIC)
    endif()
    add_library(${name} ${kind} ${ARG_SOURCES})
    if(ARG_INCLUDE_DIRS)
        target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIRS})
    else()
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(ARG_PUBLIC_LIBS)
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
    endif()
    if(ARG_LIBS)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    endif()
endfunction()

# ozl_add_test(<name> SOURCES ... [LIBS ...] [ENV VAR=value ...] [TIMEOUT seconds] [MEMORY_BOUNDS])
# Each test runs with its own HOME and XDG folders under the build tree, so
# it never reads or writes the user's real settings, and with the offscreen
# platform so that GUI tests need no display. The folders of the checkout and
# of the build come in the environment (testpaths.h), not compiled in.
# MEMORY_BOUNDS: the test bounds the memory an operation takes; under
# AddressSanitizer it runs with a small quarantine of freed memory (4 MB
# instead of 256), so that freed memory is soon used again as without it.
function(ozl_add_test name)
    cmake_parse_arguments(ARG "MEMORY_BOUNDS" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    ozl_test_unity_build(${name})
    ozl_test_moc(${name})
    # testpaths.h
    target_include_directories(${name} PRIVATE ${OZL_TEST_INCLUDE_DIR})
    ozl_test_precompile_headers(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(quarantine)
    if(ARG_MEMORY_BOUNDS)
        set(quarantine :quarantine_size_mb=4)
    endif()
    ozl_test_environment(env ${name} "${quarantine}" ${ARG_ENV})
    set(timeout 300)
    if(ARG_TIMEOUT)
        set(timeout ${ARG_TIMEOUT})
    endif()
    ozl_test_timeout(timeout ${timeout})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
endfunction()

# ozl_test_timeout(<variable> <seconds>)
# The time ctest gives a test of the build: the sanitizers' checks make the
# programs several times slower, so their builds give three times as long.
function(ozl_test_timeout variable seconds)
    if(OZL_SANITIZE)
        math(EXPR seconds "${seconds} * 3")
    endif()
    set(${variable} ${seconds} PARENT_SCOPE)
endfunction()

# ozl_test_environment(<variable> <name> <extra ASan options> [VAR=value ...])
# The environment a test runs in: its own HOME and XDG folders under the
# build tree (test-home/<name>), the offscreen platform, the folders of the
# checkout and of the build, and the sanitizers' options of the build.
function(ozl_test_environment variable name asan_extra)
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home})
    set(env
        QT_QPA_PLATFORM=offscreen
        OZL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        OZL_BINARY_DIR=${CMAKE_BINARY_DIR}
        HOME=${home}
        XDG_CONFIG_HOME=${home}/.config
        XDG_DATA_HOME=${home}/.local/share
        XDG_CACHE_HOME=${home}/.cache
        XDG_RUNTIME_DIR=${home}/runtime
        ${ARGN})
    if(OZL_SANITIZE)
        list(APPEND env ASAN_OPTIONS=halt_on_error=1:detect_leaks=1${asan_extra}
                        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
    elseif(OZL_TSAN)
        # Tests start gcc through QProcess (a fork of a threaded program).
        list(APPEND env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${CMAKE_SOURCE_DIR}/tools/tsan.supp)
    endif()
    set(${variable} "${env}" PARENT_SCOPE)
endfunction()

# ozl_add_bench_smoke(<program> FIGURES <regex> [ARGS ...])
# A smoke run of a benchmark program (test bench_smoke_<program>, label
# bench): started with ARGS (its smallest size), it must end with exit code
# 0 and print its figures, a line that FIGURES matches. Nothing is timed:
# the programs' goals are for a run by hand on a quiet machine.
function(ozl_add_bench_smoke program)
    cmake_parse_arguments(ARG "" "FIGURES" "ARGS" ${ARGN})
    if(NOT TARGET ${program} OR NOT OZL_BUILD_TESTS)
        return()
    endif()
    set(name bench_smoke_${program})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} "-DFIGURES=${ARG_FIGURES}" -P ${CMAKE_SOURCE_DIR}/cmake/RunBenchSmoke.cmake
                     -- $<TARGET_FILE:${program}> ${ARG_ARGS})
    ozl_test_environment(env ${name} "")
    ozl_test_timeout(timeout 300)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout} LABELS bench)
endfunction()

# ozl_test_unity_build(<target>)
# A test target of several sources compiles them as one unity batch (with
# OZL_UNITY_BUILD on): each source costs the loading of the precompiled
# headers and the instantiations of the Qt headers once more otherwise.
function(ozl_test_unity_build name)
    if(NOT OZL_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${name} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    list(LENGTH sources count)
    if(count GREATER 1)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    endif()
endfunction()

# ozl_test_moc(<test>)
# The test class of a test source is declared in the source, which includes
# its moc file ("tst_x.moc"). moc reads that source alone unless its classes
# need the headers (cmake/ozl_test_moc.sh): following every Qt and project
# header the source includes cost ~1 CPU-s per test for the same output, and
# AUTOMOC's step waited for the libraries the test links. A target with another
# source or header that needs moc keeps AUTOMOC.
function(ozl_test_moc name)
    get_target_property(moc ${name} AUTOMOC)
    if(NOT moc)
        return()
    endif()
    get_target_property(sources ${name} SOURCES)
    get_target_property(source_dir ${name} SOURCE_DIR)
    set(jobs)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(h|hpp|cpp|cxx|cc)$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(STRINGS ${path} objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
        if(NOT objects)
            continue()
        endif()
        get_filename_component(base ${path} NAME_WE)
        file(STRINGS ${path} includes REGEX "^#include \"${base}\\.moc\"")
        if(NOT includes)
            return()
        endif()
        list(APPEND jobs ${path})
    endforeach()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    if(NOT jobs)
        return()
    endif()
    # The compiler's predefined macros, as AUTOMOC gives them to moc.
    set(predefs ${CMAKE_BINARY_DIR}/tests/moc_predefs.h)
    get_property(written GLOBAL PROPERTY OZL_MOC_PREDEFS_WRITTEN)
    if(NOT written)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX17_STANDARD_COMPILE_OPTION} -dM -E -x c++ /dev/null
                        OUTPUT_FILE ${predefs} RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "The compiler's predefined macros cannot be read")
        endif()
        set_property(GLOBAL PROPERTY OZL_MOC_PREDEFS_WRITTEN ON)
    endif()
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
    set(definitions "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>>")
    set(includes "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>>")
    set(implicit)
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        string(APPEND implicit "-I${dir}\n")
    endforeach()
    file(GENERATE OUTPUT ${out_dir}/definitions.txt
         CONTENT "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},\n-D>\n>")
    file(GENERATE OUTPUT ${out_dir}/includes.txt
         CONTENT "$<$<BOOL:${includes}>:-I$<JOIN:${includes},\n-I>\n>${implicit}--include\n${predefs}\n")
    foreach(path IN LISTS jobs)
        get_filename_component(base ${path} NAME_WE)
        set(output ${out_dir}/${base}.moc)
        add_custom_command(
            OUTPUT ${output}
            COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/ozl_test_moc.sh $<TARGET_FILE:Qt6::moc> ${path} ${output}
                    ${out_dir}/definitions.txt ${out_dir}/includes.txt
            DEPENDS ${path} Qt6::moc ${CMAKE_SOURCE_DIR}/cmake/ozl_test_moc.sh
            DEPFILE ${output}.d
            COMMENT "moc ${base}.cpp"
            VERBATIM)
        target_sources(${name} PRIVATE ${output})
    endforeach()
    target_include_directories(${name} PRIVATE ${out_dir})
endfunction()

# ozl_drop_unused_automoc(<folder>)
# Switches AUTOMOC off for the targets of <folder> and the folders below it
# that have no source or header moc would read: their AUTOMOC step only
# scanned the sources and compiled an empty file.
function(ozl_drop_unused_automoc folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(moc ${target} AUTOMOC)
        if(NOT moc)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(needed OFF)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(h|hpp|cpp|cxx|cc)$")
                continue()
            endif()
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
            file(STRINGS ${path} objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(objects)
                set(needed ON)
                break()
            endif()
        endforeach()
        if(NOT needed)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        ozl_drop_unused_automoc(${subfolder})
    endforeach()
endfunction()

# ozl_test_precompile_headers(<test>)
# The tests share a precompiled <QTest> (the test library's core, not the
# <QtTest> umbrella that pulls in all of QtCore: sources include the rest of
# what they use): one for each combination of the Qt modules that change what it
# brings (Gui, Widgets, Network), built once by a small program of its own and reused
# by every test that links the same of them (Widgets too, also through a
# whole-archive link: with <QTest> alone, measured, a GUI source compiles in
# 0.5-4 CPU-s less than without a precompiled header).
function(ozl_test_precompile_headers name)
    set(todo ${name})
    set(seen)
    set(modules)
    while(NOT todo STREQUAL "")
        list(POP_FRONT todo item)
        string(REGEX REPLACE "^Qt::" "Qt6::" item "${item}")
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        foreach(module Gui Widgets Network)
            if(item STREQUAL "Qt6::${module}")
                list(APPEND modules ${module})
            endif()
        endforeach()
        if(NOT TARGET ${item})
            continue()
        endif()
        # The test's own links, then what each library passes on to its users.
        if(item STREQUAL name)
            get_target_property(links ${item} LINK_LIBRARIES)
        else()
            get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
        endif()
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            # $<LINK_LIBRARY:feature,a,b> (whole-archive links) passes on
            # what a and b pass on; other expressions are skipped.
            if(link MATCHES "^\\$<LINK_LIBRARY:[^,>]+,([^>]+)>$")
                string(REPLACE "," ";" wrapped "${CMAKE_MATCH_1}")
                list(APPEND todo ${wrapped})
            elseif(NOT link MATCHES "^::@" AND NOT link MATCHES "\\$<")
                list(APPEND todo ${link})
            endif()
        endforeach()
    endwhile()
    list(SORT modules)
    list(REMOVE_DUPLICATES modules)
    string(REPLACE ";" "_" key "core;${modules}")
    string(REGEX REPLACE "_$" "" key "${key}")
    string(TOLOWER ${key} key)
    set(donor ozl_test_pch_${key})
    if(NOT TARGET ${donor})
        set(main ${CMAKE_BINARY_DIR}/tests/pch/${donor}.cpp)
        if(NOT EXISTS ${main})
            file(WRITE ${main} "int main() { return 0; }\n")
        endif()
        add_executable(${donor} EXCLUDE_FROM_ALL ${main})
        set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
        list(TRANSFORM modules PREPEND Qt6::)
        target_link_libraries(${donor} PRIVATE Qt6::Test ${modules})
        target_precompile_headers(${donor} PRIVATE <QTest>)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${donor})
    # moc's file of a test is empty unless one of its headers has a
    # Q_OBJECT: loading the precompiled headers would cost more than it.
    get_target_property(moc ${name} AUTOMOC)
    if(moc)
        get_target_property(binary_dir ${name} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${name}_autogen/mocs_compilation.cpp
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()
