# Typed resource files (.rsc) on arbitrary bytes: read every record the map
# names, then change the file and check that it opens again. Seeds:
# corpus/rsc_fuzz/.
kv_add_fuzzer(rsc_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rsc_fuzz.cpp LIBS engine_runtime)
