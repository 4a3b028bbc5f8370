# The saved-table parser and the layout resources on arbitrary bytes.
# Seeds: corpus/saved_table_fuzz/.
kv_add_fuzzer(saved_table_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/saved_table_fuzz.cpp
              LIBS lab_rovar)
