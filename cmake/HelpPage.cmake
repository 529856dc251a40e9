# The project's home page, and the help page every build ships in case there is none to link to.
#
#   -DTAVRA_HOME_PAGE=https://example.net/tavra/   the game's link, the .deb's Homepage, the
#                                                  metainfo's homepage, the copyright's Source
#
# Empty (the default): no build names a site; the game's link opens the help page shipped with
# it, and the package metadata leaves the home page out.
set(TAVRA_HOME_PAGE "" CACHE STRING "The project's home page (http or https), or empty for none")

# Only the characters an address needs: the value lands in a C++ string, XML, HTML and a control
# file, none of which then needs more escaping than the ampersand's.
set(TAVRA_HOME_PAGE_HOST "")
if(NOT TAVRA_HOME_PAGE STREQUAL "")
  if(NOT TAVRA_HOME_PAGE MATCHES "^https?://([A-Za-z0-9.-]+)(:[0-9]+)?(/[-A-Za-z0-9._~:/?#@!$&()*+,;=%]*)?$")
    message(FATAL_ERROR "TAVRA_HOME_PAGE is not an http or https address of plain characters: "
                        "\"${TAVRA_HOME_PAGE}\" (e.g. https://example.net/tavra/)")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" TAVRA_HOME_PAGE_HOST)
endif()
string(REPLACE "&" "&amp;" home_page_markup "${TAVRA_HOME_PAGE}")

# The help page's name, and its folder as seen from the executable's.
set(TAVRA_HELP_PAGE_NAME help.html)
if(EMSCRIPTEN)
  set(TAVRA_HELP_FOLDER ".")  # beside index.html, addressed relative to the page
elseif(WIN32)
  set(TAVRA_HELP_FOLDER ".")  # beside tavra.exe, in the zip and the install folder
else()
  include(GNUInstallDirs)
  # A game's binary goes where the distributions keep games (/usr/games on Debian).
  set(TAVRA_INSTALL_BINDIR games CACHE STRING "Where the game's executable is installed, under the prefix")
  # Under share/, not share/doc/: the game needs the page, and systems that drop documentation
  # (container images, path-exclude) would take it away.
  set(TAVRA_HELP_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/tavra")
  # Relative to a common root, so that the answer holds under any prefix, the package's too.
  foreach(help_dir IN ITEMS TAVRA_INSTALL_BINDIR TAVRA_HELP_INSTALL_DIR)
    set(help_full_${help_dir} "${${help_dir}}")
    if(NOT IS_ABSOLUTE "${help_full_${help_dir}}")
      set(help_full_${help_dir} "/prefix/${help_full_${help_dir}}")
    endif()
  endforeach()
  file(RELATIVE_PATH TAVRA_HELP_FOLDER "${help_full_TAVRA_INSTALL_BINDIR}"
       "${help_full_TAVRA_HELP_INSTALL_DIR}")
endif()

# Where the game's files live, said in the help page for the build it ships with.
if(EMSCRIPTEN)
  set(help_files "<p>The game is a handful of files of this web site: the page, the program
(<code>tavra.js</code> and <code>tavra.wasm</code>), this help page and the icons. After your
first visit your browser keeps a copy of them, so the game starts and plays without a network
too; a new version replaces the copy on your next visit after it is published. Removing the
site's data in your browser's settings removes the copy.</p>")
elseif(WIN32)
  set(help_files "<p>Everything is in one folder: the one you unpacked the zip into, or the one
the installer put it in (by default <code>%LOCALAPPDATA%\\Programs\\Tavra</code>). It holds the
game, <code>tavra.exe</code>, with its pictures and sounds inside it; this page,
<code>help.html</code>; <code>README.txt</code>; and the <code>licenses</code> folder. The
installer adds a Start-menu entry and an uninstaller, which removes what it put there.</p>")
else()
  set(help_files "<p>From the Debian package, the game is <code>/usr/games/tavra</code>, with its
pictures and sounds inside it; this page is <code>/usr/share/tavra/help.html</code>; the
manual page is <code>tavra(6)</code>; the desktop entry, the icons and the software centre's
description are in <code>/usr/share/applications</code>, <code>/usr/share/icons</code> and
<code>/usr/share/metainfo</code>; the copyright notice and the changes are in
<code>/usr/share/doc/tavra</code>.</p>")
endif()
if(TAVRA_HOME_PAGE STREQUAL "")
  set(help_home "")
else()
  set(help_home "<p>The project's home page: <a href=\"${home_page_markup}\">${home_page_markup}</a></p>")
endif()
set(TAVRA_HELP_PAGE "${PROJECT_BINARY_DIR}/help/${TAVRA_HELP_PAGE_NAME}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/help.html.in" "${TAVRA_HELP_PAGE}" @ONLY)
