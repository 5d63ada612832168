# Self-update: pure rules, the service against a loopback update host, the prompt in a real
# window, and the real executable installing an update end to end.
vornex_add_test(tst_update_rules SOURCES tst_update_rules.cpp)
target_compile_definitions(tst_update_rules PRIVATE VORNEX_VERSION_RC="${VORNEX_VERSION_RC}"
    VORNEX_BUILD_NUMBER=${VORNEX_BUILD_NUMBER})
vornex_add_test(tst_update_service SOURCES tst_update_service.cpp)
vornex_add_test(tst_update_prompt SOURCES tst_update_prompt.cpp TIMEOUT 240)
vornex_add_test(tst_update_install SOURCES tst_update_install.cpp)
target_compile_definitions(tst_update_install PRIVATE VORNEX_DASHBOARD_EXE="$<TARGET_FILE:vornex_dashboard>"
    VORNEX_DEFERRED_LIBRARY="$<TARGET_FILE:vornex_deferred>" VORNEX_BUILD_NUMBER=${VORNEX_BUILD_NUMBER})
add_dependencies(tst_update_install vornex_dashboard)
