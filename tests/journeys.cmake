# Whole-console journeys against the demo backend, started by its script as the demo does (a Linux
# tool: not on Windows). The credential store is the real keyring of the test run.
if(NOT WIN32)
    vornex_add_test(tst_journeys SOURCES tst_journeys.cpp
        ENV "VORNEX_DEMO_BACKEND=$<TARGET_FILE:demo_backend>")
    add_dependencies(tst_journeys demo_backend)
endif()
