# The desktop opener: hands addresses to xdg-open; POSIX only, no SDL. With it, the addresses of
# the files the game ships, from the folder cmake/HelpPage.cmake placed them in.
add_library(tavra_opener STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop_opener.cpp
            ${CMAKE_CURRENT_LIST_DIR}/shipped_files.cpp)
tavra_include_root(tavra_opener PUBLIC platform/desktop_opener.h platform/shipped_files.h)
target_compile_definitions(tavra_opener PRIVATE "TAVRA_SHIPPED_FOLDER=\"${TAVRA_HELP_FOLDER}\"")
target_link_libraries(tavra_opener PRIVATE tavra_warnings Threads::Threads)
