# The console as drawn, read back from pixels: contrast on fixed-colour cards in each theme, the
# current tab, drop-down arrows, legend faces, chart ticks, and what a closed panel leaves behind.
vornex_add_test(tst_look SOURCES tst_look.cpp TIMEOUT 240)
