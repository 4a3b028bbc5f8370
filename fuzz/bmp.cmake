# BMP reader of the surfaces on arbitrary bytes. Seeds: corpus/bmp_fuzz/.
kv_add_fuzzer(bmp_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/bmp_fuzz.cpp LIBS engine_media)
