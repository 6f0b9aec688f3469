# The HTML-to-text converter over outside text, as the body reader hands it
# over (quenby_text is instrumented by mime.cmake).
quenby_fuzz_target(html_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/HtmlFuzz.cpp LIBS quenby_text)
