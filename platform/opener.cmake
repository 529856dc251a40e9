# The desktop opener: hands addresses to xdg-open; POSIX only, no SDL.
add_library(tavra_opener STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop_opener.cpp)
target_include_directories(tavra_opener PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tavra_opener PRIVATE tavra_warnings Threads::Threads)
