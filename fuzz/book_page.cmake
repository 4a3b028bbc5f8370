# Book page records, page texts and contents tables on arbitrary bytes: every
# bound the readers promise holds.
kv_add_fuzzer(book_page_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/book_page_fuzz.cpp LIBS book_format)
