# nz_add_scenario(NAME SCRIPT EXPECTED [FIXTURE dir] [OPTIONS run_script options...])
# adds a CTest test (label "scenario") that runs SCRIPT with the built pc98 on
# a fresh copy of the FIXTURE folder and compares standard output with
# EXPECTED.  Relative paths are taken from the calling folder.
#   include(${CMAKE_SOURCE_DIR}/tests/host/scenario.cmake)
function(nz_add_scenario name script expected)
  cmake_parse_arguments(ARG "" "FIXTURE" "OPTIONS" ${ARGN})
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
endfunction()
