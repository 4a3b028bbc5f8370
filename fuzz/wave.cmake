# Wave file images (PCM and IMA ADPCM): header, decoding and mixing on
# arbitrary bytes. Seeds: corpus/wave_fuzz/.
kv_add_fuzzer(wave_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_fuzz.cpp LIBS platform_core)
