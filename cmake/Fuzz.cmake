# Fuzzing build.  With NZ_FUZZ=ON and clang, everything is compiled with
# coverage for libFuzzer and with the address and undefined-behaviour
# sanitizers, and each harness of tests/fuzz/ becomes a libFuzzer executable.
# With NZ_FUZZ=OFF a harness is built as a plain executable that replays
# every file of its seed corpus, and runs as a unit test.
option(NZ_FUZZ "Build the fuzz harnesses with libFuzzer (clang only)" OFF)

if(NZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NZ_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# nz_add_fuzzer(name SOURCES a.cpp ... [LIBS lib ...] CORPUS dir)
# The sources define LLVMFuzzerTestOneInput (and may define
# LLVMFuzzerInitialize).
function(nz_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NZ_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name}_corpus PROPERTIES LABELS unit)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT TARGET nz_fuzzers)
    add_custom_target(nz_fuzzers)
  endif()
  add_dependencies(nz_fuzzers ${name})
endfunction()
