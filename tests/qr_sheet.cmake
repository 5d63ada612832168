# Sheets of table QR cards: the table-list rule, the dialog driven against a loopback backend with
# the PDF rasterised and every code read back, and the sheet benchmark.
vornex_add_test(tst_table_list SOURCES tst_table_list.cpp)
if(NOT WIN32)
    # Reads the PDF back through poppler's pdftoppm, a Linux tool.
    if(NOT TARGET ZXing::ZXing)
        find_package(ZXing REQUIRED)
    endif()
    vornex_add_test(tst_qr_sheet SOURCES tst_qr_sheet.cpp TIMEOUT 240)
    target_link_libraries(tst_qr_sheet PRIVATE ZXing::ZXing)
    target_compile_definitions(tst_qr_sheet PRIVATE ZX_USE_UTF8)
endif()
# Runs once under ctest; run the executable directly (Release build) for real figures.
vornex_add_test(bench_qr_sheet SOURCES bench_qr_sheet.cpp ENV VORNEX_BENCH_ONCE=1)
