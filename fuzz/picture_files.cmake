# Palette and sprite files read from disk, on arbitrary bytes.
# Seeds: corpus/picture_files_fuzz/.
kv_add_fuzzer(picture_files_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_files_fuzz.cpp
              LIBS engine_media)
