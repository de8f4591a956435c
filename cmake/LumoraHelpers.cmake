# lum_object_library(NAME DIR [EXCLUDE regex])
# An OBJECT library of every .cpp below DIR. Object libraries keep each translation unit in the
# final link, so static registration objects (self-tests, benchmarks, class factories) survive.
function(lum_object_library name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT srcs)
    set(srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} OBJECT ${srcs})
  target_link_libraries(${name} PUBLIC lum_build_settings)
endfunction()

# lum_test_build_settings(TARGET)
# Test code is compiled for a quick build rather than top speed: the code under test keeps its
# own optimisation, the test bodies take -O1, and the headers every test includes are
# precompiled once per program.
function(lum_test_build_settings target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    # At -O1 g++ 12 reports string concatenations as out of bounds (-Warray-bounds, a known false
    # report of that version's inliner), so that check is left to the optimised program code.
    target_compile_options(${target} PRIVATE -O1 -Wno-array-bounds)
  endif()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <functional> <limits> <memory>
    <random> <stdexcept> <string> <vector>)
endfunction()

# lum_layer(NAME DIR [BELOW layer...] [LIBS lib...] [EXCLUDE regex])
# One layer of the application: the OBJECT library lum_NAME_objects of every .cpp below DIR, and
# the link interface lum_NAME, which carries those objects and the objects of every layer below.
# A program that links lum_NAME holds exactly that much of the application, with its static
# registrations, so a call from the layer into one above it fails to link. LIBS are outside
# libraries the layer uses (their usage requirements reach the layers above too).
function(lum_layer name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "BELOW;LIBS" ${ARGN})
  if(ARG_EXCLUDE)
    lum_object_library(lum_${name}_objects ${dir} EXCLUDE "${ARG_EXCLUDE}")
  else()
    lum_object_library(lum_${name}_objects ${dir})
  endif()
  add_library(lum_${name} INTERFACE)
  target_sources(lum_${name} INTERFACE $<TARGET_OBJECTS:lum_${name}_objects>)
  target_link_libraries(lum_${name} INTERFACE lum_build_settings ${ARG_LIBS})
  target_link_libraries(lum_${name}_objects PUBLIC ${ARG_LIBS})
  foreach(below ${ARG_BELOW})
    # Object libraries pass on only usage requirements to each other; the objects themselves
    # travel through the interfaces.
    target_link_libraries(lum_${name}_objects PUBLIC lum_${below}_objects)
    target_link_libraries(lum_${name} INTERFACE lum_${below})
  endforeach()
endfunction()

# lum_test_program(EXE DIR [LIBS lib...])
# One GoogleTest program of every .cpp below DIR; it links LIBS (the layer it tests, which brings
# every layer below it with their registrations), or the whole application (lumora_app). A test
# finds its area's committed data through LUM_TEST_DATA_DIR (<area>/data, relative to the
# checkout, the folder the tests run in) and its area's own headers by plain name.
function(lum_test_program exe dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT ARG_LIBS)
    set(ARG_LIBS lumora_app)
  endif()
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT tsrcs)
    return()
  endif()
  file(GLOB support_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/core/tests/support/*.cpp")
  add_executable(${exe} ${tsrcs} ${support_srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  lum_test_build_settings(${exe})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/core/tests/support)
  foreach(src ${tsrcs})
    get_filename_component(area ${src} DIRECTORY)
    # Relative to the checkout, where the tests run: no absolute path reaches the compiler's
    # command line, so the compiler cache serves a clone in another folder.
    file(RELATIVE_PATH rel_area ${PROJECT_SOURCE_DIR} ${area})
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS LUM_TEST_DATA_DIR="${rel_area}/data")
    set_property(SOURCE ${src} APPEND PROPERTY INCLUDE_DIRECTORIES ${area})
  endforeach()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTIES ENVIRONMENT "LUM_IN_TEST=1")
endfunction()

# lum_test_dirs(PARENT_DIR [LIBS lib...])
# One test program per subsystem folder below PARENT_DIR (test_runtime, test_numerics, …),
# holding the tests of all its areas. A folder named for a layer links that layer (lum_runtime,
# …), so its tests run without the layers above; any other links LIBS or the whole application.
function(lum_test_dirs parent)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB subsystems LIST_DIRECTORIES true "${parent}/*")
  foreach(subsystem ${subsystems})
    if(IS_DIRECTORY ${subsystem})
      get_filename_component(leaf ${subsystem} NAME)
      if(TARGET lum_${leaf})
        lum_test_program(test_${leaf} ${subsystem} LIBS lum_${leaf})
      else()
        lum_test_program(test_${leaf} ${subsystem} LIBS ${ARG_LIBS})
      endif()
    endif()
  endforeach()
endfunction()

# lum_fuzz_target(NAME SOURCES src... [LIBS lib...] [SEEDS dir])
# A libFuzzer target over one reader of outside input (its sources define
# LLVMFuzzerTestOneInput). With LUM_FUZZ (clang) it becomes fuzz_NAME, built by the target
# fuzz_all and run by tools/fuzz/run-fuzzers.sh from its committed seeds (SEEDS, relative to the
# checkout). In every other build the same entry point replays the seeds as the test
# Fuzz.NAME, so a target that no longer builds, or a seed that crashes, fails the suite.
# LIBS names the layer the reader lives in (lum_runtime, lum_numerics, …: it brings the layers
# below it), so a fuzzing build compiles and links no more than that; it defaults to the whole
# application.
function(lum_fuzz_target name)
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LIBS)
    set(ARG_LIBS lumora_app)
  endif()
  if(NOT ARG_SEEDS)
    message(FATAL_ERROR "lum_fuzz_target(${name}): SEEDS is required")
  endif()
  if(LUM_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_all fuzz_${name})
  else()
    add_executable(fuzz_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME Fuzz.${name} COMMAND fuzz_${name} ${ARG_SEEDS}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  endif()
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY LUM_FUZZ_TARGETS "$<TARGET_FILE:fuzz_${name}> ${ARG_SEEDS}")
endfunction()
