# The soak: the game on the headless backend under random input, its invariants checked after
# every event. `make soak` runs a million events on a new seed; the test suite runs a tenth of
# that on a fixed one.
add_executable(tavra_soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(tavra_soak PRIVATE tavra_blocker tavra_assets tavra_platform_headless tavra_solver tavra_warnings)
if(BUILD_TESTING)
  # Ten times fewer under the sanitizers, which run the same code some ten times slower.
  if(TAVRA_SANITIZE)
    set(TAVRA_SOAK_EVENTS 10000)
  else()
    set(TAVRA_SOAK_EVENTS 100000)
  endif()
  add_test(NAME soak COMMAND tavra_soak ${TAVRA_SOAK_EVENTS} 20261215)
  # Under Wine, 77 is the emulator's answer for a program this machine cannot run.
  set_tests_properties(soak PROPERTIES LABELS soak TIMEOUT 1800 SKIP_RETURN_CODE 77)
endif()
