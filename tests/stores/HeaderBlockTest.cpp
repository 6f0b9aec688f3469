/*
 * Tests reading the start of a message file and matching file masks. ReadMessageStart must stop
 * after the first empty line of any line-end kind, read at least as many bytes as asked for, and
 * say whether it read the whole file. A compound-document file is a stream error, and a missing
 * path or a directory cannot be opened.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/Errors.h"
#include "stores/FileListing.h"
#include "stores/HeaderBlock.h"

namespace quenby {
namespace {

TEST(HeaderBlock, EndsAfterTheEmptyLineWhateverTheLineEnds) {
  // 8 + 16374 + 2 = 16384 bytes per line, so the empty line after one such line starts at byte
  // 16384.
  const std::string longHeader = "X-Long: " + std::string(16384 - 10, 'x') + "\r\n";
  std::string endless;
  while (endless.size() < 3 * std::size_t(kMaxHeaderBlock)) endless += longHeader;
  struct TCase {
    const char* Name;
    std::string File;
    std::string Headers;
  } cases[] = {
      {"lf", "A: 1\nB: 2\n\nbody\n\nmore", "A: 1\nB: 2\n\n"},
      {"crlf", "A: 1\r\n\r\nbody\r\n", "A: 1\r\n\r\n"},
      {"cr only", "A: 1\rB: 2\r\rbody\r", "A: 1\rB: 2\r\r"},
      {"no body", "A: 1\r\nB: 2\r\n", "A: 1\r\nB: 2\r\n"},
      // Mixed line ends: the first empty line of any kind ends the headers.
      {"lf before crlf", "A: 1\n\nbody\r\n\r\nmore", "A: 1\n\n"},
      {"crlf then lf", "A: 1\r\n\nbody\r\n\r\n", "A: 1\r\n\n"},
      {"cr before crlf", "A: 1\r\rbody\r\n\r\n", "A: 1\r\r"},
      {"crlf before lf and cr", "A: 1\r\n\r\nbody\n\n\r\r", "A: 1\r\n\r\n"},
      // The empty line straddles the first read.
      {"across reads", longHeader + "\r\nbody", longHeader + "\r\n"},
      // No end to the headers: reading stops at the bound.
      {"no empty line within the bound", endless + "\r\nbody",
       endless.substr(0, std::size_t(kMaxHeaderBlock))},
  };
  test::TTempDir dir;
  for (const TCase& c : cases) {
    test::WriteAll(dir / "m.eml", c.File);
    // Asking for more bytes than the headers hold changes nothing about them.
    for (const std::int64_t atLeast : {std::int64_t{0}, std::int64_t{20}, kMaxHeaderBlock + 1}) {
      SCOPED_TRACE(std::string(c.Name) + ", at least " + std::to_string(atLeast));
      const TMessageStart start = ReadMessageStart(dir / "m.eml", atLeast);
      EXPECT_EQ(start.Text.substr(0, start.HeaderSize), c.Headers);
      EXPECT_EQ(start.Text, c.File.substr(0, start.Text.size()));
      EXPECT_GE(start.Text.size(), std::min(c.File.size(), std::size_t(atLeast)));
      // Whole is true exactly when every byte of the file was read.
      EXPECT_EQ(start.Whole, start.Text.size() == c.File.size());
    }
  }
}

TEST(HeaderBlock, ACompoundDocumentOrAMissingFileIsAStreamError) {
  test::TTempDir dir;
  // Starts with the eight-byte compound-document signature; the "rest" is never read as headers.
  test::WriteAll(dir / "o.msg", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest");
  const std::pair<std::string, TStreamErrorKind> cases[] = {
      {dir / "o.msg", TStreamErrorKind::Stream},
      {dir / "missing.eml", TStreamErrorKind::CannotOpen},
      {dir.Path(), TStreamErrorKind::CannotOpen},
  };
  for (const auto& [path, kind] : cases) {
    try {
      ReadMessageStart(path, 0);
      ADD_FAILURE() << path;
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Kind(), kind) << path;
    }
  }
}

// Masks are separated by semicolons and must match the whole name: a longer suffix, a bare "eml"
// and an empty name all fail. A leading dot does not stop a match.
TEST(FileListing, MasksMatchIgnoringCase) {
  const std::pair<const char*, bool> cases[] = {
      {"a.eml", true},   {"B.EML", true}, {"c.Msg", true},      {".dot.eml", true},
      {"a.emlx", false}, {"eml", false},  {"a.eml.txt", false}, {"", false},
  };
  for (const auto& [name, match] : cases)
    EXPECT_EQ(MatchesMask(name, "*.eml;*.msg"), match) << name;
}

}  // namespace
}  // namespace quenby
