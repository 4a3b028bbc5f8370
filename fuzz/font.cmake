# The font file reader on arbitrary bytes. Seeds: corpus/font_fuzz/.
if(TARGET platform_freetype)
    kv_add_fuzzer(font_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_fuzz.cpp LIBS platform_freetype)
endif()
