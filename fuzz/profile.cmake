# Private-profile INI files on arbitrary bytes: list, read, write and delete
# keys of every section the bytes name. Seeds: corpus/profile_fuzz/.
kv_add_fuzzer(profile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp LIBS platform_core)
