# The `dos` target: the programs as real DOS programs, build/dos/*.COM,
# compiled by the system's g++ in a build tree of their own (build/dos-build)
# with cmake/RealModeToolchain.cmake, whatever compiler the main build uses
# (the fuzzing build's harness of the two builds needs the files too).
option(NZ_DOS "Build the programs as real-mode .COM files (target dos)" ON)
set(NZ_DOS_PROGRAMS NEZMO NZMUT NCG NZMMK NZMDEC PAL98 HOOKVEC)
set(NZ_DOS_DIR ${CMAKE_BINARY_DIR}/dos)

if(NZ_DOS)
  include(ExternalProject)
  set(byproducts "")
  foreach(p ${NZ_DOS_PROGRAMS})
    list(APPEND byproducts ${NZ_DOS_DIR}/${p}.COM)
  endforeach()
  ExternalProject_Add(dos
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/dos-build
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/RealModeToolchain.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel -DNZ_COM_DIR=${NZ_DOS_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
endif()
