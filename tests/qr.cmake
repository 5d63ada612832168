# Table QR codes: the pure rules, the screen driven against loopback backends, the card benchmark.
find_package(ZXing REQUIRED)
vornex_add_test(tst_qr_rules SOURCES tst_qr_rules.cpp)
vornex_add_test(tst_qr_screen SOURCES tst_qr_screen.cpp TIMEOUT 240)
# The exported PNG is read back with a real QR decoder.
target_link_libraries(tst_qr_screen PRIVATE ZXing::ZXing)
target_compile_definitions(tst_qr_screen PRIVATE ZX_USE_UTF8)
# Runs each benchmark once under ctest; run the executable directly for real figures.
vornex_add_test(bench_qr_card SOURCES bench_qr_card.cpp ENV VORNEX_BENCH_ONCE=1)
vornex_add_test(tst_qr_card SOURCES tst_qr_card.cpp)
