# Program code: freestanding C++ on platform/api.h and rt/, no exceptions or RTTI.
# nz_program_flags(target [TEXTS]) sets them; TEXTS also turns the UTF-8
# string literals of the target's sources into Shift-JIS (CP932) bytes.
function(nz_program_flags target)
  cmake_parse_arguments(ARG "TEXTS" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  if(ARG_TEXTS)
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
  endif()
endfunction()

# nz_add_program(target SYMBOL kSomethingProgram SOURCES a.cpp b.cpp [LIBS ...])
# builds a program library whose sources define
#   extern const pc98::ProgramImage <SYMBOL>;
# (platform/program_image.h) and registers it, so that host/ puts it on drive A:.
function(nz_add_program target)
  cmake_parse_arguments(ARG "" "SYMBOL" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  nz_program_flags(${target} TEXTS)
  target_link_libraries(${target} PUBLIC nz_rt ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY NZ_PROGRAM_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY NZ_PROGRAM_SYMBOLS ${ARG_SYMBOL})
endfunction()
