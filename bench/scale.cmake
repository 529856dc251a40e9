# HiDPI bench: the cost of drawing the frame at 2x and 3x.
add_executable(scale_bench ${CMAKE_CURRENT_LIST_DIR}/scale_bench.cpp)
target_link_libraries(scale_bench PRIVATE tavra_platform_common tavra_warnings)
