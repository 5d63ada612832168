# Feedback entries as CSV: the pure writer, read back by the test's own RFC 4180 reader, and the
# export from the feedback screen into a temporary Downloads folder.
vornex_add_test(tst_feedback_csv SOURCES tst_feedback_csv.cpp)
vornex_add_test(tst_feedback_csv_export SOURCES tst_feedback_csv_export.cpp TIMEOUT 240)
