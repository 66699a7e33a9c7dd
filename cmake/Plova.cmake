# plova_library(<name> [DEPS ...]): one static library per source folder,
# holding every .cpp of that folder.
function(plova_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs AND NOT ARG_EXTRA_SOURCES)
    return()  # a folder whose first sources have not arrived yet
  endif()
  add_library(plova_${name} STATIC ${srcs} ${ARG_EXTRA_SOURCES})
  target_include_directories(plova_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(plova_${name} PUBLIC ${ARG_DEPS})
endfunction()

# plova_gtest(<name> DEPS ...): one GoogleTest binary holding every .cpp of the
# folder; each test runs in its own process with private HOME and XDG folders
# (set up by the shared test main).
function(plova_gtest name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;LABELS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE plova_testmain ${ARG_DEPS})
  # The source and build folders reach the tests compiled in (TestHelpers);
  # the private HOME/XDG folders come from the shared test main.
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# plova_fuzz_target(<name> SOURCES ... CORPUS <dir>... [LIBS ...]): one target
# per parser of outside input. With PLOVA_FUZZ (clang) it is the libFuzzer
# binary fuzz_<name>; otherwise the same LLVMFuzzerTestOneInput links into a
# replay program, and the ctest fuzz_replay_<name> runs it over the corpus
# folders, so every seed stays a regression test of the normal build.
function(plova_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;CORPUS;LIBS" ${ARGN})
  if(PLOVA_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE plova_base ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(replay_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(replay_${name} PRIVATE plova_base ${ARG_LIBS})
    add_test(NAME fuzz_replay_${name} COMMAND replay_${name} ${ARG_CORPUS})
  endif()
endfunction()
