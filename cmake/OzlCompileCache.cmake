# Compiles through ccache when it is there, so that a second checkout of the
# project (another worktree, CI's clone in another folder) reuses what the
# first one compiled.
#
# ccache hashes the compile command. Absolute paths below its base folder are
# rewritten relative to the build folder, and the working folder is left out
# of the hash, so that two checkouts at different places hash alike. The base
# folder is the parent of the source root (the build folder and ../shared are
# inside it); the precompiled headers need the pch_defines and time_macros
# sloppiness. The settings travel in the environment of each compile, so they
# hold for every build of this tree, whatever ccache.conf says.
#
# A path of the checkout in a -D value or in a generated header defeats
# this: the tests get such paths at run time (tests/support/testpaths.h).

option(OZL_CCACHE "Compile through ccache when it is installed" ON)

if(OZL_CCACHE)
    find_program(CCACHE_PROGRAM ccache)
endif()
if(OZL_CCACHE AND CCACHE_PROGRAM)
    get_filename_component(ozl_ccache_base "${CMAKE_SOURCE_DIR}/.." ABSOLUTE)
    if(ozl_ccache_base STREQUAL "/")
        set(ozl_ccache_base "${CMAKE_SOURCE_DIR}")
    endif()
    set(ozl_ccache_launcher "${CCACHE_PROGRAM}")
    find_program(OZL_ENV_PROGRAM env)
    if(OZL_ENV_PROGRAM)
        set(ozl_ccache_launcher
            "${OZL_ENV_PROGRAM}"
            "CCACHE_BASEDIR=${ozl_ccache_base}"
            "CCACHE_NOHASHDIR=true"
            "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
            "${CCACHE_PROGRAM}")
    endif()
    set(CMAKE_C_COMPILER_LAUNCHER ${ozl_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ozl_ccache_launcher})
    message(STATUS "Compiler cache: ${CCACHE_PROGRAM} (base folder ${ozl_ccache_base})")
endif()

# Qt's test library defines the test's source and build folders for every
# file of a test (QFINDTESTDATA). No test looks files up that way, and the
# paths would make each test's compile command differ between checkouts.
if(TARGET Qt6::Test)
    get_target_property(ozl_qttest_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    if(ozl_qttest_defs)
        list(FILTER ozl_qttest_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
        set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS "${ozl_qttest_defs}")
    endif()
endif()
