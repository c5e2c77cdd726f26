# Unity (jumbo) build of the libraries and programs: CMake compiles the
# sources of each target in batches, each batch one compiler run that
# includes its sources one after the other, so the Qt and project headers are
# parsed once per batch instead of once per source. The compile flags stay
# the same. The benchmarks are left out, and of the tests only the targets of
# several sources are combined, each into one batch (ozl_test_unity_build in
# OzlHelpers.cmake); the top-level CMakeLists.txt switches the default off
# before them.
#
# Sources combined this way share one translation unit: two sources of the
# same target must not define the same file-local name (a function or
# constant in an anonymous namespace, a static function) with different
# meanings, and a source must not leave a macro or a using-directive behind
# that changes the sources after it. Give file-local helpers names of their
# own; a source that cannot be combined gets
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# with a comment why. -DOZL_UNITY_BUILD=OFF compiles every source on its own;
# -DOZL_UNITY_BATCH_SIZE=0 puts all sources of a target in one batch, which
# finds every clash in one go.

option(OZL_UNITY_BUILD "Compile the sources of the libraries and programs in unity batches" ON)
set(OZL_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch (0: all sources of a target in one)")

if(OZL_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${OZL_UNITY_BATCH_SIZE})
else()
    set(CMAKE_UNITY_BUILD OFF)
endif()
message(STATUS "Unity build of the libraries and programs: ${OZL_UNITY_BUILD} (batch size ${OZL_UNITY_BATCH_SIZE})")
