# Cross-compiling the Windows programs on Debian with MinGW-w64 (64-bit). The POSIX threads
# variant of the compiler: it has std::thread, std::mutex and std::condition_variable (used by
# the tests that race two runs for one output, and by any writer thread the programs may have
# again), which the win32 threads variant of g++ 12 does not; its winpthreads runtime is linked
# in statically, like everything else. The programs are linked
# statically, so a working folder on a PC needs nothing but the .exe files. Tests and tools that
# a build runs go through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, the C++ and thread runtimes included: no DLL beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine in a prefix of the build folder, through the launcher the tests
# use for the programs (Wine says nothing of itself and asks for nothing).
find_program(WINE_PROGRAM NAMES wine wine64)
find_program(PYTHON3_PROGRAM NAMES python3)
if(WINE_PROGRAM AND PYTHON3_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PYTHON3_PROGRAM}
      ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine_run.py ${CMAKE_BINARY_DIR}/wineprefix)
endif()
