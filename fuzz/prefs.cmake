# The preferences records (the engine's, the product's, the lab user's) on
# arbitrary bytes. Seeds: corpus/prefs_fuzz/.
kv_add_fuzzer(prefs_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/prefs_fuzz.cpp
              LIBS lab_rovar platform_null)
