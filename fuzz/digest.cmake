# The digest splitter (all three layouts) over a message of outside bytes.
# Its source is compiled into the target so that libFuzzer sees its coverage.
quenby_fuzz_target(digest_fuzz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DigestFuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/stores/DigestParser.cpp
  LIBS quenby_text)
target_include_directories(digest_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src)
