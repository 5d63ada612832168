# The printed analytics report: its layout rules, and the report saved from the screen against a
# loopback backend, read back with poppler's pdftoppm and pdftotext.
vornex_add_test(tst_report_layout SOURCES tst_report_layout.cpp)
if(NOT WIN32)
    vornex_add_test(tst_analytics_report SOURCES tst_analytics_report.cpp TIMEOUT 300)
endif()
