# Program code: freestanding C++ on platform/api.h and rt/, no exceptions or RTTI.
# nz_program_flags(target [TEXTS]) sets them; TEXTS also turns the UTF-8
# string literals of the target's sources into Shift-JIS (CP932) bytes:
# g++ does it with -fexec-charset; for clang (the fuzzing build) the sources
# are compiled from copies whose non-ASCII literals are octal escapes.
find_package(Python3 COMPONENTS Interpreter)

function(nz_program_flags target)
  cmake_parse_arguments(ARG "TEXTS" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  if(NOT ARG_TEXTS)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(converted "")
  foreach(src ${sources})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${source_dir})
    if(abs MATCHES "\\.(cpp|cc)$")
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
      set(out ${CMAKE_BINARY_DIR}/sjis/${rel})
      get_filename_component(abs_dir ${abs} DIRECTORY)
      add_custom_command(OUTPUT ${out}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/sjis_escape.py ${abs} ${out}
        DEPENDS ${abs} ${CMAKE_SOURCE_DIR}/cmake/sjis_escape.py VERBATIM)
      target_include_directories(${target} PRIVATE ${abs_dir})
      list(APPEND converted ${out})
    else()
      list(APPEND converted ${abs})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
  target_compile_options(${target} PRIVATE -Wno-invalid-source-encoding)
endfunction()

# nz_add_program(target SYMBOL kSomethingProgram SOURCES a.cpp b.cpp [LIBS ...]
#                [STACK bytes] [RESIDENT [PLACEMENT script.ld]])
# builds a program library whose sources define
#   extern const pc98::ProgramImage <SYMBOL>;
# (platform/program_image.h) and registers it, so that host/ puts it on drive A:.
# The real-mode build links it as <TARGET>.COM with a stack of STACK bytes
# (default 4096; it stays with the program when the program stays resident);
# RESIDENT, for a program that stays resident, keeps its start-up code out of
# what it keeps, PLACEMENT says where its image puts its own code (see
# nz_add_com).
function(nz_add_program target)
  cmake_parse_arguments(ARG "RESIDENT" "SYMBOL;STACK;PLACEMENT" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  nz_program_flags(${target} TEXTS)
  target_link_libraries(${target} PUBLIC nz_rt ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY NZ_PROGRAM_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY NZ_PROGRAM_SYMBOLS ${ARG_SYMBOL})
  if(NZ_REAL_MODE)
    set(resident "")
    if(ARG_RESIDENT)
      set(resident RESIDENT)
    endif()
    if(ARG_PLACEMENT)
      get_filename_component(placement ${ARG_PLACEMENT} ABSOLUTE)
      list(APPEND resident PLACEMENT ${placement})
    endif()
    nz_add_com(${target} SYMBOL ${ARG_SYMBOL} STACK ${ARG_STACK} ${resident})
  endif()
endfunction()
