# The desktop opener: hands addresses to xdg-open; POSIX only, no SDL.
add_library(tavra_opener STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop_opener.cpp)
tavra_include_root(tavra_opener PUBLIC platform/desktop_opener.h)
target_link_libraries(tavra_opener PRIVATE tavra_warnings Threads::Threads)
