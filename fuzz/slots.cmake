# The lab's saved-work slots on an arbitrary file, read and saved into, on the
# shipped content of a data folder built before (KV_FUZZ_DATA_DIR).
# Seeds: corpus/slots_fuzz/.
if(KV_FUZZ_DATA_DIR)
    kv_add_fuzzer(slots_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/slots_fuzz.cpp
                  LIBS lab_rovar platform_null)
    target_compile_definitions(slots_fuzz PRIVATE KV_DATA_DIR="${KV_FUZZ_DATA_DIR}")
endif()
