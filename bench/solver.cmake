# Solver benchmark: solves many random games and prints the rate and the press counts.
add_executable(solver_bench ${CMAKE_CURRENT_LIST_DIR}/solver_bench.cpp)
target_link_libraries(solver_bench PRIVATE tavra_solver tavra_warnings)
