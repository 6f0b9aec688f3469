/*
 * Checks TIniFile: a value written and saved with UpdateFile must load back unchanged; section and
 * key names match regardless of case, non-ASCII included, while their first spelling and order are
 * kept; malformed lines load without error and survive a rewrite; and names that would break a
 * line are refused. Tests that need no disk use SetText and Text on a path that is never written.
 */
#include <gtest/gtest.h>

#include "TestNames.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>

#include "TempDir.h"
#include "platform/Errors.h"
#include "settings/IniFile.h"
#include "settings/SafeFileWriter.h"

namespace quenby {
namespace {

using test::ReadAll;
using test::TTempDir;
using test::WriteAll;

struct TValueCase {
  std::string Name;
  std::string Value;
};

class IniFileValue : public ::testing::TestWithParam<TValueCase> {};

// Every value survives a save and a fresh load unchanged.
TEST_P(IniFileValue, RoundTripsThroughTheFile) {
  // The writer lives in an inner scope so it is destroyed before the file is loaded again. The
  // second key, written after the tested one, shows whether the value spilled past its own line.
  TTempDir dir;
  {
    TIniFile file(dir / "v.ini");
    file.WriteString("S", "key", GetParam().Value);
    file.WriteString("S", "after", "next");
    file.UpdateFile();
  }
  TIniFile again(dir / "v.ini");
  EXPECT_EQ(again.ReadString("S", "key"), GetParam().Value);
  EXPECT_EQ(again.ReadString("S", "after"), "next");  // nothing spilled into the next line
  EXPECT_EQ(again.ReadSections(), std::vector<std::string>{"S"});
}

// The values hit what could break a line-based file: edge blanks, quotes, line breaks, a forged
// section header, backslashes, a leading semicolon, a 5000-character value and UTF-8 text.
INSTANTIATE_TEST_SUITE_P(
    Values, IniFileValue,
    ::testing::Values(TValueCase{"Plain", "hello world"}, TValueCase{"Empty", ""},
                      TValueCase{"EdgeBlanks", "  padded\t "}, TValueCase{"Quoted", "\"quoted\""},
                      TValueCase{"OneQuote", "\""}, TValueCase{"QuoteInside", "say \"hi\" now"},
                      TValueCase{"LineBreaks", "one\r\ntwo\nthree\r"},
                      TValueCase{"Injection", "x\n[Other]\nkey=stolen"},
                      TValueCase{"BackslashesInQuotes", " C:\\new\\ "},
                      TValueCase{"Path", "C:\\new\\x"}, TValueCase{"EscapesLiteral", "\"a\\nb\""},
                      TValueCase{"Semicolon", ";not a comment"},
                      TValueCase{"Long", std::string(5000, 'z')}, TValueCase{"Utf8", "Входящие"}),
    test::ByName());

// Writing "B" to the existing "b" keeps the spelling "b", and the new "C" goes to the end of the
// section. The text comes back with LF line ends, the comment kept, and a blank line added before
// the next section.
TEST(IniFile, SectionsAndKeysIgnoreCaseAndKeepOrderAndSpelling) {
  TIniFile file("unused.ini");
  file.SetText("[TaskForm\\ 0]\r\nLeft=1\r\n; kept comment\r\n[Options]\nb=2\na=1\n");
  EXPECT_EQ(file.ReadInteger("taskform\\ 0", "LEFT", -1), 1);
  file.WriteString("OPTIONS", "C", "3");
  file.WriteString("options", "B", "two");
  EXPECT_EQ(file.ReadSection("Options"), (std::vector<std::string>{"b", "a", "C"}));
  EXPECT_EQ(file.Text(), "[TaskForm\\ 0]\nLeft=1\n; kept comment\n\n[Options]\nb=two\na=1\nC=3\n");
  file.WriteString("Ünicode", "Ключ", "v");
  EXPECT_EQ(file.ReadString("üNICODE", "кЛЮЧ"), "v");
}

// Besides the values read here, a section header missing its closing bracket still opens a
// section, and a line before any section is not a value.
TEST(IniFile, HostileLinesLoadWithoutHarm) {
  TIniFile file(QUENBY_TEST_DATA "/ini/hostile.ini");
  EXPECT_EQ(file.ReadSections(), (std::vector<std::string>{"Good", "unterminated", "a]b"}));
  EXPECT_EQ(file.ReadString("good", "key"), "value");
  EXPECT_EQ(file.ReadString("good", "later"), "a duplicate section is merged");
  EXPECT_EQ(file.ReadString("Good", ""), "value of the empty key");
  EXPECT_EQ(file.ReadString("unterminated", "inside"), "unterminated");
  EXPECT_EQ(file.ReadString("a]b", "k"), "bracket inside the name");
  EXPECT_EQ(file.ReadString("Good", "long").size(), 5000u);
  EXPECT_EQ(file.ReadString("Good", "nul"), std::string("a\0b", 3));
  EXPECT_EQ(file.ReadString("Good", "quoted"), "  kept blanks  ");
  EXPECT_EQ(file.ReadString("Good", "path"), "C:\\Program Files\\new");
  EXPECT_EQ(file.ReadString("Good", "spaced"), "trimmed");
  EXPECT_EQ(file.ReadString("Good", "bad utf8"), "\xff\xfe");
  EXPECT_FALSE(file.ValueExists("Good", "preamble"));
  // Rewriting keeps every line it could not parse.
  TIniFile again("unused.ini");
  // Feeding the text back in must reproduce it exactly, including the line without an equals sign.
  again.SetText(file.Text());
  EXPECT_EQ(again.Text(), file.Text());
  EXPECT_NE(file.Text().find("no equals sign at all"), std::string::npos);
}

// Keys with an equals sign, a line break, a leading blank, or a leading semicolon or bracket are
// refused, as is a section name with a line break. Because every write is refused, the file stays
// unmodified.
TEST(IniFile, NamesThatWouldBreakTheFileAreRefused) {
  TIniFile file("unused.ini");
  for (const char* key : {"a=b", "a\nb", " lead", ";x", "[x"})
    EXPECT_THROW(file.WriteString("S", key, "v"), EStreamError) << key;
  EXPECT_THROW(file.WriteString("S\r\n[T]", "k", "v"), EStreamError);
  EXPECT_FALSE(file.Modified());
}

// Both calls match names regardless of case, and erasing section A leaves section B's values in
// place.
TEST(IniFile, DeleteAndErase) {
  TIniFile file("unused.ini");
  file.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
  file.DeleteKey("a", "X");
  file.EraseSection("A");
  EXPECT_FALSE(file.SectionExists("a"));
  EXPECT_EQ(file.ReadString("b", "z"), "3");
}

}  // namespace
}  // namespace quenby
