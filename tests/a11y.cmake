# What screen readers and keyboard users meet in the in-window dialogs.
vornex_add_test(tst_modal_accessibility SOURCES tst_modal_accessibility.cpp)
