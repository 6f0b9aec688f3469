# The rich text reader over outside bytes, and over the same bytes taken as
# decoded UTF-16 text (as a text control hands it over).
quenby_fuzz_target(rtf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/RtfFuzz.cpp LIBS quenby_text)
