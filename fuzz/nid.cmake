# Simulator sequence files on arbitrary text: a parse that succeeds must write
# back to text that parses to the same program.
kv_add_fuzzer(nid_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/nid_fuzz.cpp LIBS simulator_core)
