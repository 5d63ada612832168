# Inside scripts/test.sh the suite runs with an unlocked gnome-keyring. Two more runs take the
# failure paths: no session bus at all, and a fresh bus whose keyring daemon, activated on
# demand, cannot be unlocked and never answers.
vornex_add_test(tst_keyring SOURCES tst_keyring.cpp)
add_test(NAME tst_keyring_without_bus COMMAND $<TARGET_FILE:tst_keyring>)
set_tests_properties(tst_keyring_without_bus PROPERTIES TIMEOUT 120 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;VORNEX_EXPECT_NO_SECRET_SERVICE=1;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vornex-bus")
add_test(NAME tst_keyring_unanswered COMMAND dbus-run-session -- $<TARGET_FILE:tst_keyring>)
set_tests_properties(tst_keyring_unanswered PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORNEX_EXPECT_NO_SECRET_SERVICE=1;VORNEX_STORE_HANGS=1")
