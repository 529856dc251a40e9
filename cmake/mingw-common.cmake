# Shared part of the mingw-w64 toolchain files: compilers, resource compiler, search roots.
set(CMAKE_C_COMPILER ${TAVRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRA_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Libraries built for this target (tools/windows/build-deps.sh) live under TAVRA_WINDOWS_DEPS;
# never pick up the build machine's Linux libraries.
set(TAVRA_WINDOWS_DEPS "" CACHE PATH "Prefix of the static libraries built for this target")
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRA_MINGW_TRIPLE} ${TAVRA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run through Wine on the build machine, under the loader that fits the architecture;
# where the machine runs no 32-bit programs, an i686 test reports itself skipped (status 77).
find_program(TAVRA_WINE wine)
if(TAVRA_WINE)
  get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine.sh ABSOLUTE)
endif()
