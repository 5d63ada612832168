# The demo backend, started by its script as the README describes (a Linux tool: not on Windows).
if(NOT WIN32)
    vornex_add_test(tst_demo_backend SOURCES tst_demo_backend.cpp
        ENV "VORNEX_DEMO_BACKEND=$<TARGET_FILE:demo_backend>")
    add_dependencies(tst_demo_backend demo_backend)
endif()
