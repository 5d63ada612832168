# Finding feedback by text, chips and period, and how fast a typed query narrows a long list.
vornex_add_test(tst_feedback_search SOURCES tst_feedback_search.cpp)
# Runs each benchmark once under ctest; run the executable directly for real figures.
vornex_add_test(bench_feedback_search SOURCES bench_feedback_search.cpp ENV VORNEX_BENCH_ONCE=1)
vornex_add_test(tst_feedback_filters SOURCES tst_feedback_filters.cpp TIMEOUT 240)
