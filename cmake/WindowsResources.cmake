# Windows resources of the game's executable: the icon and sounds the system looks up by
# name, the version and the manifest, compiled from packaging/windows/tavra.rc.in.
enable_language(RC)

function(tavra_windows_resources target)
  set(TAVRA_ASSET_DIR "${PROJECT_BINARY_DIR}/assets/generated")
  set(TAVRA_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging/windows")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${TAVRA_PACKAGING_DIR}/tavra.rc.in" "${rc}" @ONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS
    "${TAVRA_ASSET_DIR}/MAINICON.ico;${TAVRA_ASSET_DIR}/MOVE.wav;${TAVRA_ASSET_DIR}/DONE.wav;${TAVRA_PACKAGING_DIR}/tavra.manifest")
  target_sources(${target} PRIVATE "${rc}")
  add_dependencies(${target} tavra_assets_generated)
endfunction()
