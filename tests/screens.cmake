vornex_add_test(tst_session_screens SOURCES tst_session_screens.cpp)
vornex_add_test(tst_startup SOURCES tst_startup.cpp)
target_compile_definitions(tst_startup PRIVATE VORNEX_DASHBOARD_EXE="$<TARGET_FILE:vornex_dashboard>")
add_dependencies(tst_startup vornex_dashboard)
