# The movie opener and decoder on arbitrary bytes. Seeds: corpus/movie_fuzz/.
if(TARGET platform_ffmpeg)
    kv_add_fuzzer(movie_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_fuzz.cpp
                  LIBS platform_ffmpeg platform_null)
endif()
