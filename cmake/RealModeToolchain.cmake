# The system's g++ as a compiler for 16-bit real-mode code (386 and later):
# freestanding, nothing from the hosted C or C++ libraries.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(NZ_REAL_MODE ON CACHE BOOL "Build the programs as real-mode .COM files" FORCE)
