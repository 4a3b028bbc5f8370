# PCX reader of the surfaces on arbitrary bytes. Seeds: corpus/pcx_fuzz/.
kv_add_fuzzer(pcx_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/pcx_fuzz.cpp LIBS engine_media)
