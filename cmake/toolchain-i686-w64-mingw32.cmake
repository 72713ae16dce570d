# Cross-compiles the Win32 program on Debian: i686, one static .exe that runs on Windows XP SP3 to 11.
#   cmake -S . -B build-windows --toolchain cmake/toolchain-i686-w64-mingw32.cmake
# The "-win32" compilers use Windows' own thread primitives, not winpthread, so nothing but system DLLs
# is imported; scripts/check-xp-imports checks that every import exists on XP SP3.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 5.1)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(DIALTRIM_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${DIALTRIM_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${DIALTRIM_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${DIALTRIM_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${DIALTRIM_MINGW_TRIPLE}-gcc-ar-win32 CACHE FILEPATH "")
set(CMAKE_RANLIB ${DIALTRIM_MINGW_TRIPLE}-gcc-ranlib-win32 CACHE FILEPATH "")

# Headers declare only what XP has (the mingw-w64 default is Windows 10), and every Win32 call that
# takes text is its W form.
set(_dialtrim_win_defines "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DUNICODE -D_UNICODE")
set(CMAKE_C_FLAGS_INIT "${_dialtrim_win_defines}")
set(CMAKE_CXX_FLAGS_INIT "${_dialtrim_win_defines}")
set(CMAKE_RC_FLAGS_INIT "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DUNICODE -D_UNICODE")
# libgcc and libstdc++ linked in: the .exe needs no DLL beside it. The subsystem version 5.1 is the
# highest XP's loader accepts.
set(_dialtrim_win_link "-static -Wl,--major-subsystem-version,5,--minor-subsystem-version,1")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_dialtrim_win_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_dialtrim_win_link}")

# Libraries and headers come from the mingw-w64 sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DIALTRIM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test() and try_run() start the programs under Wine (the tests set WINEPREFIX). Without Wine the
# programs still build; only running them needs it.
find_program(DIALTRIM_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(DIALTRIM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${DIALTRIM_WINE}")
endif()
