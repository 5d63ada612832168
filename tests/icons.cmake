# The console's own icons: compiled-in resources, tinted, with no font installed.
vornex_add_test(tst_icons SOURCES tst_icons.cpp)
