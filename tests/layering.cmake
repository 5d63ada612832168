# Which layer of src/ may include which.
vornex_add_test(tst_layering SOURCES tst_layering.cpp)
