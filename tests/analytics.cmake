# The analytics screen: its pure rules, the screen against a loopback backend, and building its pages.
vornex_add_test(tst_analytics_rules SOURCES tst_analytics_rules.cpp)
vornex_add_test(tst_analytics_screen SOURCES tst_analytics_screen.cpp TIMEOUT 240)
# Runs each benchmark once under ctest; run the executable directly (Release) for real figures.
vornex_add_test(bench_analytics SOURCES bench_analytics.cpp ENV VORNEX_BENCH_ONCE=1)
