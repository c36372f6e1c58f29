# Cross-builds the Windows (x86-64) programs with Debian's MinGW-w64: posix threads, static runtime.
# Usage: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTOLMAR_BUILD_WINDOWS=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLMAR_MINGW_TRIPLE x86_64-w64-mingw32)
# The -posix compilers use winpthreads, which std::thread, std::mutex and std::call_once need.
set(CMAKE_C_COMPILER ${TOLMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLMAR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLMAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe per program: libgcc, libstdc++ and winpthreads linked in, so no
# MinGW DLL has to be shipped beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows cannot start its programs here; tests run under Wine when it is there.
find_program(TOLMAR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TOLMAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLMAR_WINE})
endif()

# Test discovery would start every test program under Wine while building; list the tests
# when CTest runs instead.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
