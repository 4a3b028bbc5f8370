# 'SPR' item reader of the sprites on arbitrary bytes. Seeds: corpus/spr_fuzz/.
kv_add_fuzzer(spr_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/spr_fuzz.cpp LIBS engine_media)
