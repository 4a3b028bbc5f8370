# Engine resource files (.res): open arbitrary bytes, look up and read every
# entry, plain and compressed. Seeds: corpus/resfile_fuzz/.
kv_add_fuzzer(resfile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/resfile_fuzz.cpp LIBS engine_media)
