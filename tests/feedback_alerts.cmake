# Background checks for unhappy guests: their rules, the watch, the alert and the dashboard badge.
vornex_add_test(tst_feedback_alert_rules SOURCES tst_feedback_alert_rules.cpp)
vornex_add_test(tst_feedback_alerts SOURCES tst_feedback_alerts.cpp TIMEOUT 180)
# The demo's live feedback, started by its script (a Linux tool: not on Windows).
if(NOT WIN32)
    vornex_add_test(tst_demo_live_feedback SOURCES tst_demo_live_feedback.cpp
        ENV "VORNEX_DEMO_BACKEND=$<TARGET_FILE:demo_backend>")
    add_dependencies(tst_demo_live_feedback demo_backend)
endif()
