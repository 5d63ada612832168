vornex_add_test(tst_env_file SOURCES tst_env_file.cpp)
