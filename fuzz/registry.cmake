# The registry store's file on arbitrary bytes. Seeds: corpus/registry_fuzz/.
kv_add_fuzzer(registry_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_fuzz.cpp LIBS platform_core)
