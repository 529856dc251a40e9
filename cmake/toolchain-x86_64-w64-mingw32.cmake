# Cross build for x86_64 Windows with Debian's mingw-w64, posix thread model (std::thread, std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TAVRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(TAVRA_WINDOWS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
