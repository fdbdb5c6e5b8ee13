# Shared helpers of the build: every top-level folder is one static library
# whose sources are all the .cpp/.h files below it; every folder of tests/ is
# one GoogleTest executable registered with CTest.

set(KESTRUNE_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/pch.h")
# With clang, cmake/pch-build.h: cmake/pch.h and more (see there). Not with
# gcc, which, given boost.signals2 precompiled, warns in boost::function
# (-Wmaybe-uninitialized) where the same headers included as they stand do
# not. (The generated header that includes it gets the file times of its
# first file: a header added to cmake/pch-build.h changes them, and the
# precompiled headers of a build folder are made again.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KESTRUNE_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/pch-build.h")
endif()

# Unity builds: the sources of each library and test executable are compiled
# in batches, so the Qt, Boost and GoogleTest headers are parsed once per
# batch instead of once per file. File-local helpers therefore need names
# that are unique within their library.
option(KESTRUNE_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KESTRUNE_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per unity batch")
# The libraries' batches are larger: each batch compiles its own copy of
# every inline function and template its sources use, and the build with
# AddressSanitizer and coverage spends most of its time optimising and
# instrumenting them (two batches of 12 compiled as one take about a tenth
# less time).
set(KESTRUNE_LIBRARY_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per unity batch of a library")

# How long one test program may run. A sanitizer's build runs the long
# single-threaded comparisons many times slower than a plain one (the stage's
# fresh-stage comparisons take about a minute plain, twenty under the
# thread sanitizer), so such builds get a limit of their own: the limit is
# there to end a program that hangs, not to time it.
set(KESTRUNE_TEST_TIMEOUT 0 CACHE STRING
  "Seconds a test program may run before CTest stops it (0: 900, or 3600 in a sanitizer's build)")
string(TOUPPER "${CMAKE_BUILD_TYPE}" _kestrune_build_type)
set(_kestrune_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_kestrune_build_type}} ${CMAKE_EXE_LINKER_FLAGS}")
if(KESTRUNE_TEST_TIMEOUT GREATER 0)
  set(_kestrune_timeout "${KESTRUNE_TEST_TIMEOUT}")
elseif(KESTRUNE_FUZZ OR _kestrune_flags MATCHES "-fsanitize=")
  set(_kestrune_timeout 3600)
else()
  set(_kestrune_timeout 900)
endif()

function(kestrune_common_options target)
  if(KESTRUNE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTRUNE_UNITY_BATCH_SIZE})
    # A test fixture in an anonymous namespace of a batched file is reported
    # as used from another file; it is not.
    target_compile_options(${target} PRIVATE
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
  if(KESTRUNE_USE_PCH)
    # One precompiled header for every target compiled with the same
    # options (see kestrune_add_pch below).
    target_precompile_headers(${target} REUSE_FROM ${KESTRUNE_PCH_TARGET})
  endif()
endfunction()

# kestrune_add_pch(<name> [HEADERS <header>...] [LIBRARIES <target>...]): the
# small target that builds the precompiled header once, with the compile
# options of the calling folder, for every library, test and benchmark below
# it (KESTRUNE_PCH_TARGET names it); HEADERS are precompiled after
# KESTRUNE_PCH_HEADER, with the include folders of LIBRARIES (a build
# folder sees a header added to HEADERS alone only after the next change of
# KESTRUNE_PCH_HEADER's file). A target made by kestrune_library or kestrune_tests, or given
# kestrune_common_options, uses it.
function(kestrune_add_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBRARIES" ${ARGN})
  set(pch_source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(WRITE "${pch_source}" "// Carrier of the shared precompiled header.\n")
  add_library(${name} OBJECT "${pch_source}")
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBRARIES})
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
  target_compile_options(${name} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
  set(headers "${KESTRUNE_PCH_HEADER}" ${ARG_HEADERS})
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

if(KESTRUNE_USE_PCH)
  kestrune_add_pch(kestrune_pch)
  set(KESTRUNE_PCH_TARGET kestrune_pch)
endif()

# AUTOMOC of an existing build folder does not notice a header that a new
# checkout adds to a target (the moc step depends only on the headers it saw
# last time). The target's source list is kept in a file; when the list
# changes, the moc step's stamp is removed so that it runs again.
function(kestrune_autogen_follows_sources target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  string(JOIN "\n" content ${ARGN})
  set(previous "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# kestrune_library(<name> [EXCLUDE <regex>...] DEPENDS <targets...>)
# Sources: every .cpp and .h below the calling folder.
function(kestrune_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE;SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  # A folder whose parts have not landed yet still gives a library.
  set(has_source FALSE)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|c)$")
      set(has_source TRUE)
    endif()
  endforeach()
  if(NOT has_source)
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp")
    file(WRITE "${placeholder}" "// No sources yet.\n")
    list(APPEND sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources} ${ARG_SOURCES})
  kestrune_autogen_follows_sources(${name} ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  kestrune_common_options(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${KESTRUNE_LIBRARY_UNITY_BATCH_SIZE})
endfunction()

# kestrune_tests(<name> [DIR <subfolder>] [GUI] [SHARDS <n> | PARTS <n>]
#                [ALONE <test>...] [PARTED <test> <n>...] [OPTIMISED <source>...]
#                [COST <seconds>]
#                [EXCLUDE <regex>...] DEPENDS <targets...>)
# One test executable from every .cpp below the calling folder (or below the
# given subfolder of it, leaving out the paths matching EXCLUDE), with the
# shared test main (QCoreApplication, private standard paths). GUI tests
# (pixmaps, painting) get a QGuiApplication on the offscreen platform.
# SHARDS n runs the executable as n ctest tests, <name>_<i>of<n>, each
# running every n-th of its tests (GoogleTest's own sharding), so that ctest
# runs a long program's tests apart and on several processors. PARTS n
# does the same for a program whose one test is long: each of the n ctest
# tests runs the whole program with KESTRUNE_TEST_PART=<i>/<n> set, and the
# test takes its i-th share of its cases.
# ALONE names GoogleTest tests ("Suite.Name") long enough to be ctest tests
# of their own, <name>_<Suite.Name>; the shards (or the one program test)
# leave them out, so that no shard waits on one of them beside its share.
# PARTED does the same for a test whose cases are long, as n ctest tests
# <name>_<Suite.Name>_<i>of<n>, each with KESTRUNE_TEST_PART=<i>/<n> set,
# the share of the cases the test takes (TestSupport::inTestPart).
# OPTIMISED names sources (relative to the calling folder) whose code runs
# long loops, the random testers and what they compare: in the build with
# AddressSanitizer, whose tests are otherwise compiled unoptimised, they
# are optimised like the product, each compiled on its own and without the
# precompiled header (which is built unoptimised).
# COST is the seconds the program's longest ctest test takes under the
# sanitizer on one processor: ctest starts the costliest tests first, so
# that a long one does not start last on a machine with few processors
# (a run's own timings, kept in the build folder, replace it from then on).
function(kestrune_tests name)
  cmake_parse_arguments(ARG "GUI" "DIR;SHARDS;PARTS;COST" "DEPENDS;EXCLUDE;ALONE;PARTED;OPTIMISED" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_DIR)
    set(dir "${dir}/${ARG_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return() # no tests in this folder yet
  endif()
  set(support testsupport)
  if(ARG_GUI)
    set(support testsupport_gui)
  endif()
  add_executable(${name} ${sources})
  kestrune_autogen_follows_sources(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} ${support} GTest::gtest GTest::gmock)
  kestrune_common_options(${name})
  target_compile_definitions(${name} PRIVATE
    KESTRUNE_TEST_CORPUS_DIR="${CMAKE_SOURCE_DIR}/tests/corpus"
    KESTRUNE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(KESTRUNE_FUZZ AND ARG_OPTIMISED)
    list(TRANSFORM ARG_OPTIMISED PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set_source_files_properties(${ARG_OPTIMISED} TARGET_DIRECTORY ${name} PROPERTIES
      COMPILE_OPTIONS -O1 SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set(apart ${ARG_ALONE})
  set(parted "")
  while(ARG_PARTED)
    list(POP_FRONT ARG_PARTED test parts)
    list(APPEND apart ${test})
    list(APPEND parted "${test}=${parts}")
  endwhile()
  set(filter "")
  if(apart)
    string(JOIN ":" filter ${apart})
    set(filter "--gtest_filter=-${filter}")
  endif()
  set(tests "")
  if(ARG_PARTS AND ARG_PARTS GREATER 1)
    # The program splits its own work (a test whose cases are many): a test
    # for each part, told which by KESTRUNE_TEST_PART ("index/parts").
    foreach(number RANGE 1 ${ARG_PARTS})
      set(test "${name}_${number}of${ARG_PARTS}")
      add_test(NAME ${test} COMMAND ${name} ${filter})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRUNE_TEST_PART=${number}/${ARG_PARTS}"
        TIMEOUT ${_kestrune_timeout})
      list(APPEND tests ${test})
    endforeach()
  elseif(ARG_SHARDS AND ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test "${name}_${number}of${ARG_SHARDS}")
      add_test(NAME ${test} COMMAND ${name} ${filter})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT ${_kestrune_timeout})
      list(APPEND tests ${test})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} ${filter})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${_kestrune_timeout})
    list(APPEND tests ${name})
  endif()
  foreach(alone IN LISTS ARG_ALONE)
    set(test "${name}_${alone}")
    add_test(NAME ${test} COMMAND ${name} --gtest_filter=${alone})
    # A name that no longer names a test runs nothing: that fails.
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${_kestrune_timeout}
      FAIL_REGULAR_EXPRESSION "Running 0 tests from")
    list(APPEND tests ${test})
  endforeach()
  foreach(entry IN LISTS parted)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 alone)
    list(GET entry 1 parts)
    foreach(number RANGE 1 ${parts})
      set(test "${name}_${alone}_${number}of${parts}")
      add_test(NAME ${test} COMMAND ${name} --gtest_filter=${alone})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRUNE_TEST_PART=${number}/${parts}"
        TIMEOUT ${_kestrune_timeout} FAIL_REGULAR_EXPRESSION "Running 0 tests from")
      list(APPEND tests ${test})
    endforeach()
  endforeach()
  if(ARG_COST)
    set_tests_properties(${tests} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()
