# Links with lld when the compiler can use it (Debian package lld, see
# tools/bootstrap.sh), else with gold, else with the default linker. The
# linker only changes how fast programs and libraries are linked, not what
# they do; -DOZL_LINKER=default keeps the compiler's own choice.

set(OZL_LINKER "auto" CACHE STRING "Linker: auto (lld, then gold), lld, gold or default")
set_property(CACHE OZL_LINKER PROPERTY STRINGS auto lld gold default)

include(CheckCXXSourceCompiles)
set(ozl_linker_candidates)
if(OZL_LINKER STREQUAL "auto")
    set(ozl_linker_candidates lld gold)
elseif(NOT OZL_LINKER STREQUAL "default")
    set(ozl_linker_candidates ${OZL_LINKER})
endif()
set(ozl_linker_used default)
foreach(linker IN LISTS ozl_linker_candidates)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${linker})
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("int main() { return 0; }" OZL_HAVE_LINKER_${linker})
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_QUIET)
    if(OZL_HAVE_LINKER_${linker})
        add_link_options(-fuse-ld=${linker})
        set(ozl_linker_used ${linker})
        break()
    endif()
endforeach()
if(NOT OZL_LINKER STREQUAL "auto" AND NOT OZL_LINKER STREQUAL "default"
   AND NOT ozl_linker_used STREQUAL OZL_LINKER)
    message(FATAL_ERROR "OZL_LINKER=${OZL_LINKER}: the compiler cannot link with it")
endif()
message(STATUS "Linker: ${ozl_linker_used}")

# Calls and function addresses within one of our shared libraries bind to
# the library's own functions when it is linked, as in Qt's libraries: the
# loader resolves far fewer symbols when a program starts, and a call into
# the library's own code no longer goes through its procedure linkage table
# (nor through the loader at its first call). The programs and tests are
# compiled as position-independent code (-fPIC, which Qt requires), so a
# function's address is the same inside and outside the library.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
