# Start-up benchmark executables (run by scripts/bench.sh, not by ctest).
add_executable(startup_probe bench/startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE vornex_gui)
add_executable(minimal_window bench/minimal_window.cpp)
target_link_libraries(minimal_window PRIVATE Qt6::Widgets vornex_options)
# The floor is built from the credential store's own sources, not the core library, so that it loads
# no library the reads do not need (the network stack, for one).
add_executable(keyring_floor bench/keyring_floor.cpp ${PROJECT_SOURCE_DIR}/src/core/secure_store.cpp
    ${PROJECT_SOURCE_DIR}/src/core/signal_wait.cpp ${PROJECT_SOURCE_DIR}/src/core/errors.cpp
    ${PROJECT_SOURCE_DIR}/src/ui/first_frame.cpp)
target_include_directories(keyring_floor PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(keyring_floor PRIVATE Qt6::Widgets Qt6::Concurrent QCoro6::Core qt6keychain vornex_options)
set_target_properties(startup_probe minimal_window keyring_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(startup_probe vornex_assets)
