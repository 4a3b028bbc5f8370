# The file dialog's 'FIL' type lists on arbitrary bytes.
# Seeds: corpus/file_types_fuzz/.
kv_add_fuzzer(file_types_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_types_fuzz.cpp
              LIBS lab_rovar)
