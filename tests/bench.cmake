# Start-up benchmark executables (run by scripts/bench.sh, not by ctest).
add_executable(startup_probe bench/startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE vornex_gui)
add_executable(minimal_window bench/minimal_window.cpp)
target_link_libraries(minimal_window PRIVATE Qt6::Widgets vornex_options)
add_executable(keyring_floor bench/keyring_floor.cpp)
target_link_libraries(keyring_floor PRIVATE vornex_core Qt6::Widgets)
set_target_properties(startup_probe minimal_window keyring_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(startup_probe vornex_assets)
