# Windows resources. The icon and the two sounds are resources of each program that links the
# game's assets, found there by name by the system and by the assets' table alike; the game's
# executable adds its version and manifest.
enable_language(RC)

set(TAVRA_ASSET_DIR "${PROJECT_BINARY_DIR}/assets/generated")
set(TAVRA_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging/windows")
set(TAVRA_ASSETS_RC "${PROJECT_BINARY_DIR}/assets.rc")
configure_file("${TAVRA_PACKAGING_DIR}/assets.rc.in" "${TAVRA_ASSETS_RC}" @ONLY)

# The icon and the sounds as resources of <target>. Without them the program still runs: its
# sounds are not found, and the system plays its default sound instead.
function(tavra_windows_assets target)
  # A source file's properties belong to the folder of the target that compiles it.
  set_source_files_properties("${TAVRA_ASSETS_RC}" PROPERTIES OBJECT_DEPENDS
    "${TAVRA_ASSET_DIR}/MAINICON.ico;${TAVRA_ASSET_DIR}/MOVE.wav;${TAVRA_ASSET_DIR}/DONE.wav")
  target_sources(${target} PRIVATE "${TAVRA_ASSETS_RC}")
  add_dependencies(${target} tavra_assets_generated)
endfunction()

# The game's executable: its assets, version and manifest.
function(tavra_windows_resources target)
  tavra_windows_assets(${target})
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${TAVRA_PACKAGING_DIR}/tavra.rc.in" "${rc}" @ONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${TAVRA_PACKAGING_DIR}/tavra.manifest")
  target_sources(${target} PRIVATE "${rc}")
endfunction()
