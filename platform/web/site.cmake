# Puts the page, its icons, manifest and service worker beside the program in the site, the
# worker naming the build after the files' content:
#   cmake -DSITE=<site> -DPAGE=<platform/web> [-DASSETS=<generated assets> -DHELP=<help page>]
#         -P site.cmake
# Without ASSETS it only names the files already in SITE anew (for a site changed by hand).
if(DEFINED ASSETS)
  file(COPY "${PAGE}/index.html" "${PAGE}/tavra.webmanifest" "${HELP}" DESTINATION "${SITE}")
  file(COPY_FILE "${ASSETS}/MAINICON.ico" "${SITE}/tavra.ico" ONLY_IF_DIFFERENT)
  foreach(size 192 512)
    file(COPY_FILE "${ASSETS}/tavra-${size}.png" "${SITE}/tavra-${size}.png" ONLY_IF_DIFFERENT)
  endforeach()
endif()

set(files index.html tavra.js tavra.wasm tavra.ico tavra.webmanifest tavra-192.png tavra-512.png
          help.html)
set(entries "")
set(all "")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" sum)
  list(APPEND entries "\"${name}\": \"${sum}\"")
  string(APPEND all "${name} ${sum}\n")
endforeach()
list(JOIN entries ", " entries)
string(SHA256 build "${all}")
string(SUBSTRING "${build}" 0 16 build)
file(READ "${PAGE}/service_worker.js" worker)
string(REPLACE "@BUILD@" "${build}" worker "${worker}")
string(REPLACE "@FILES@" "{${entries}}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
