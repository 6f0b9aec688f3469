# The MIME reader, header decoding and the search index's text extraction
# over outside bytes. Those libraries are instrumented too, so that the
# fuzzer is guided by the code it tests.
target_compile_options(quenby_text PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
target_compile_options(quenby_search PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
quenby_fuzz_target(mime_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeFuzz.cpp LIBS quenby_search)
