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

# ozl_add_test(<name> SOURCES ... [LIBS ...] [ENV VAR=value ...] [TIMEOUT seconds])
# Each test runs with its own HOME and XDG folders under the build tree, so
# it never reads or writes the user's real settings, and with the offscreen
# platform so that GUI tests need no display.
function(ozl_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        OZL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        OZL_BINARY_DIR="${CMAKE_BINARY_DIR}"
        OZL_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
        OZL_SHARED_FIXTURES="${CMAKE_SOURCE_DIR}/../shared/fixtures"
        OZL_STACK_STUB="${CMAKE_SOURCE_DIR}/tests/stack_stub")
    add_test(NAME ${name} COMMAND ${name})
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home})
    set(env
        QT_QPA_PLATFORM=offscreen
        HOME=${home}
        XDG_CONFIG_HOME=${home}/.config
        XDG_DATA_HOME=${home}/.local/share
        XDG_CACHE_HOME=${home}/.cache
        XDG_RUNTIME_DIR=${home}/runtime
        ${ARG_ENV})
    if(OZL_SANITIZE)
        list(APPEND env ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
                        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
    elseif(OZL_TSAN)
        # Tests start gcc through QProcess (a fork of a threaded program).
        list(APPEND env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${CMAKE_SOURCE_DIR}/tools/tsan.supp)
    endif()
    set(timeout 300)
    if(ARG_TIMEOUT)
        set(timeout ${ARG_TIMEOUT})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
endfunction()
