# Loyalty programme, points redemption, feedback SMS and waiter accounts: rules and screens.
vornex_add_test(tst_loyalty_rules SOURCES tst_loyalty_rules.cpp)
vornex_add_test(tst_sms_rules SOURCES tst_sms_rules.cpp)
vornex_add_test(tst_loyalty_screen SOURCES tst_loyalty_screen.cpp)
# Runs each benchmark once under ctest; run the executable directly (Release) for real figures.
vornex_add_test(bench_loyalty SOURCES bench_loyalty.cpp ENV VORNEX_BENCH_ONCE=1)
vornex_add_test(tst_redeem_screen SOURCES tst_redeem_screen.cpp TIMEOUT 180)
vornex_add_test(tst_sms_screen SOURCES tst_sms_screen.cpp)
vornex_add_test(tst_waiter_screen SOURCES tst_waiter_screen.cpp)
