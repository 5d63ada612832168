# The feedback list, its order-details sheet and the win-back dialog.
vornex_add_test(tst_feedback_format SOURCES tst_feedback_format.cpp)
vornex_add_test(tst_feedback_list SOURCES tst_feedback_list.cpp TIMEOUT 240)
# Runs each benchmark once under ctest; run the executable directly for real figures.
vornex_add_test(bench_feedback_list SOURCES bench_feedback_list.cpp ENV VORNEX_BENCH_ONCE=1)
