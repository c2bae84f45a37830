# The real-mode build of the programs (configured through
# cmake/RealModeToolchain.cmake by the `dos` target of the host build).
# Program code is compiled as 16-bit code for a 386 and linked, with no
# library but its own, as one .COM image per program into NZ_COM_DIR.  The
# rules of program code fail the build here: only <cstdint>, <cstddef> and
# <cstdarg> exist, floating point does not compile, new/delete, __cxa_*
# and 64-bit division helpers stay undefined at link time, and the linker
# script refuses vtables, type information and dynamic initialisation.
# Arguments go in registers (-mregparm=3), the stack is kept 4-byte aligned
# and no frame pointer is kept (for a 386 the compiler keeps one otherwise):
# smaller and faster code, all of it built alike.
set(NZ_COM_DIR ${CMAKE_BINARY_DIR}/com CACHE PATH "Where the .COM files go")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE NZ_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

add_compile_definitions(NZ_REAL_MODE)
add_compile_options(-m16 -march=i386 -Os -ffreestanding -fno-pic -fno-pie -fno-exceptions -fno-rtti
  -ffunction-sections -fdata-sections -fno-stack-protector -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -mgeneral-regs-only
  -nostdinc -nostdinc++ -mpreferred-stack-boundary=2 -mregparm=3 -fomit-frame-pointer)
# The compiler's own header folder is given as an option: CMake drops it from
# the include directories as one of the compiler's implicit ones.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/realmode/include)
add_compile_options(-isystem ${NZ_GCC_INCLUDE})
# platform/api.h with the inline half of its real-mode implementation.
add_compile_options(-include ${CMAKE_SOURCE_DIR}/platform/realmode/inline_access.h)
find_program(NZ_OBJCOPY NAMES objcopy REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Made by platform/realmode/: the assembly's constants and the layout that
# the linker scripts take in (realmode_layout.ld).
set(NZ_CONSTANTS_DIR ${CMAKE_BINARY_DIR}/realmode_constants)

# nz_add_com(target SYMBOL kSomethingProgram [STACK bytes] [RESIDENT
# [PLACEMENT script.ld]]) links the program library `target` as
# NZ_COM_DIR/<TARGET>.COM; RESIDENT places its start-up part past what it
# keeps resident (cmake/realmode_resident.ld), PLACEMENT adds the program's
# own placement, whose rules pick their input ahead of that script's.
function(nz_add_com target)
  cmake_parse_arguments(ARG "RESIDENT" "SYMBOL;STACK;PLACEMENT" "" ${ARGN})
  if(NOT ARG_STACK)
    set(ARG_STACK 4096)
  endif()
  set(script ${CMAKE_SOURCE_DIR}/cmake/realmode.ld)
  set(script_options -Wl,-T,${script})
  set(check "")
  if(ARG_RESIDENT)
    set(script ${CMAKE_SOURCE_DIR}/cmake/realmode_resident.ld)
    set(script_options -Wl,-T,${script})
    if(ARG_PLACEMENT)
      # The placement comes first, so that its rules pick their input first;
      # it INSERTs its sections into the layout of the other, then the
      # default script.
      set(script_options -Wl,-T,${ARG_PLACEMENT} -Wl,-dT,${script})
      list(APPEND script ${ARG_PLACEMENT})
    endif()
    # The kept part must never refer to the start-up part it drops.
    set(check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check_resident.py $<TARGET_FILE:${target}_com>)
  endif()
  string(TOUPPER ${target} name)
  set(entry ${CMAKE_CURRENT_BINARY_DIR}/${target}_image.cpp)
  file(CONFIGURE OUTPUT ${entry} CONTENT "// Generated: the program image that the start-up runs.
#include \"platform/program_image.h\"
extern const pc98::ProgramImage ${ARG_SYMBOL};
// Read by the start-up only.
extern \"C\" __attribute__((section(\".startup.rodata\"))) const pc98::ProgramImage* const nz_image = &${ARG_SYMBOL};
")
  add_executable(${target}_com ${entry})
  target_link_libraries(${target}_com PRIVATE ${target} nz_realmode)
  set_target_properties(${target}_com PROPERTIES OUTPUT_NAME ${name} SUFFIX .elf
    LINK_DEPENDS "${script};${NZ_CONSTANTS_DIR}/realmode_layout.ld")
  target_link_options(${target}_com PRIVATE -m16 -nostdlib -static -no-pie
    -Wl,-L,${NZ_CONSTANTS_DIR} ${script_options} -Wl,--defsym=__nz_stack_bytes=${ARG_STACK} -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none
    -Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map $<$<BOOL:${ARG_RESIDENT}>:-Wl,--emit-relocs>)
  add_custom_command(TARGET ${target}_com POST_BUILD
    ${check}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NZ_COM_DIR}
    COMMAND ${NZ_OBJCOPY} -O binary $<TARGET_FILE:${target}_com> ${NZ_COM_DIR}/${name}.COM
    VERBATIM)
endfunction()
