# The child desktop's swap file and lists of children on arbitrary bytes.
# Seeds: corpus/launch_fuzz/.
kv_add_fuzzer(launch_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/launch_fuzz.cpp
              LIBS engine_runtime platform_null)
