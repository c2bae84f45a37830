# nz_add_scenario(NAME SCRIPT EXPECTED [FIXTURE dir] [OPTIONS run_script options...]
#                 [HOST_ONLY] [COM_PATCH diff])
# adds a CTest test (label "scenario") that runs SCRIPT with the built pc98 on
# a fresh copy of the FIXTURE folder and compares standard output with
# EXPECTED.  Relative paths are taken from the calling folder.  Where the
# programs are also built as real .COM files and the machine runs them, a
# second test NAME_com runs the same script with the .COM files on the drive
# and must give the same output, or the output COM_PATCH (a unified diff
# whose header says why) makes of EXPECTED; HOST_ONLY leaves it out.
#   include(${CMAKE_SOURCE_DIR}/tests/host/scenario.cmake)

# True when the scenarios get their twins on real program files.
set(NZ_COM_TWINS OFF)
if(TARGET dos AND EXISTS ${CMAKE_SOURCE_DIR}/platform/machine/cpu/cpu.h)
  set(NZ_COM_TWINS ON)
endif()

# nz_with_com_files(TARGET): where the twins run, TARGET finds the built
# program files in the folder NZ_DOS_DIR names and is built after them.
function(nz_with_com_files target)
  if(NZ_COM_TWINS)
    target_compile_definitions(${target} PRIVATE NZ_DOS_DIR="${NZ_DOS_DIR}")
    add_dependencies(${target} dos)
  endif()
endfunction()

# nz_com_options(VAR [NAMES...]) sets VAR to run_script.sh options that put
# the named .COM files (all seven when none is named) onto the drive.
function(nz_com_options var)
  set(names ${ARGN})
  if(NOT names)
    set(names ${NZ_DOS_PROGRAMS})
  endif()
  set(options "")
  foreach(n ${names})
    list(APPEND options --com ${NZ_DOS_DIR}/${n}.COM)
  endforeach()
  set(${var} ${options} PARENT_SCOPE)
endfunction()

function(nz_add_scenario name script expected)
  cmake_parse_arguments(ARG "HOST_ONLY" "FIXTURE;COM_PATCH" "OPTIONS" ${ARGN})
  if(NOT TARGET pc98)
    return()
  endif()
  get_filename_component(script ${script} ABSOLUTE)
  get_filename_component(expected ${expected} ABSOLUTE)
  set(fixture "")
  if(ARG_FIXTURE)
    get_filename_component(fixture ${ARG_FIXTURE} ABSOLUTE)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/host/run_script.sh --pc98 $<TARGET_FILE:pc98>
                   ${ARG_OPTIONS} ${script} ${expected} ${fixture})
  set_tests_properties(${name} PROPERTIES LABELS scenario)
  if(NZ_COM_TWINS AND NOT ARG_HOST_ONLY)
    nz_com_options(coms)
    if(ARG_COM_PATCH)
      get_filename_component(patch ${ARG_COM_PATCH} ABSOLUTE)
      list(APPEND coms --expect-patch ${patch})
    endif()
    add_test(NAME ${name}_com
             COMMAND ${CMAKE_SOURCE_DIR}/tests/host/run_script.sh --pc98 $<TARGET_FILE:pc98>
                     ${coms} ${ARG_OPTIONS} ${script} ${expected} ${fixture})
    set_tests_properties(${name}_com PROPERTIES LABELS scenario)
  endif()
endfunction()
