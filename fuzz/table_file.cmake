# A table file picked in the open dialog, built and traced on the shipped
# content of a data folder built before (KV_FUZZ_DATA_DIR).
# Seeds: corpus/table_file_fuzz/.
if(KV_FUZZ_DATA_DIR)
    kv_add_fuzzer(table_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_file_fuzz.cpp
                  LIBS lab_rovar platform_null)
    target_compile_definitions(table_file_fuzz PRIVATE KV_DATA_DIR="${KV_FUZZ_DATA_DIR}")
endif()
