# A recorded sound and the item that names it, on arbitrary bytes.
# Seeds: corpus/recording_fuzz/.
kv_add_fuzzer(recording_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording_fuzz.cpp
              LIBS engine_media platform_null)
