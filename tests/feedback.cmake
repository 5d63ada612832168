# The feedback list, its order-details sheet and the win-back dialog.
vornex_add_test(tst_feedback_format SOURCES tst_feedback_format.cpp)
vornex_add_test(tst_feedback_list SOURCES tst_feedback_list.cpp TIMEOUT 240)
