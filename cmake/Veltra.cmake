# Shared helpers for the unit CMakeLists files.

# Adds every direct subfolder of the current source folder that has a CMakeLists.txt.
function(veltra_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# veltra_test(NAME SOURCES src... LIBS lib... [LABELS l...])
# A GoogleTest executable registered with CTest.
function(veltra_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VELTRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VELTRA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()

# veltra_fuzz_target(NAME SOURCES src... LIBS lib... [CORPUS dir])
# With VELTRA_FUZZ the target is a libFuzzer binary and CTest runs it briefly;
# otherwise it is a plain program that replays the files given to it, and CTest
# replays the seed corpus through it.
function(veltra_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(VELTRA_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(F_CORPUS)
    set(corpus ${F_CORPUS})
  endif()
  if(VELTRA_FUZZ)
    set(work ${PROJECT_BINARY_DIR}/fuzz-work/${name})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -E env
        sh -c "mkdir -p '${work}' && cp -r '${corpus}'/. '${work}'/ 2>/dev/null; exec \"$0\" -max_total_time=${VELTRA_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 '${work}'"
        $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> ${corpus})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
set(VELTRA_FUZZ_SECONDS 15 CACHE STRING "Seconds each fuzz target runs under CTest")
