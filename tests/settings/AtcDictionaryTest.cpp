// The advertisement dictionary's file: reading every encoding it may come
// in, writing without losing an entry, and the start-up copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeDialogs.h"
#include "TempDir.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "platform/Registry.h"
#include "settings/AtcDictionary.h"
#include "settings/Options.h"
#include "settings/WideText.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;

// Reads in binary so CR LF pairs and byte-order marks reach the comparisons exactly as stored.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Binary, so no newline translation is added. The temporary stream flushes and closes at the end
// of the statement, before the code under test reads the file.
void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Entries are turned into UTF-8 so they compare against narrow literals and a failure prints
// readable text.
std::vector<std::string> Utf8(const TAtcEntries& dictionary) {
  std::vector<std::string> entries;
  for (const auto& entry : dictionary) entries.push_back(Utf16ToUtf8(entry));
  return entries;
}

// Each test runs with windows-1251 as the legacy page. Resetting it to an empty value afterwards
// keeps it from leaking into other tests.
class AtcDictionary : public ::testing::Test {
 protected:
  void SetUp() override { SetLegacyCodePage("windows-1251"); }
  void TearDown() override { SetLegacyCodePage({}); }
  std::string File() const { return Dir / "atcdict.txt"; }
  test::TTempDir Dir;
};

// Every case rewrites the same file. Entries are trimmed of blanks and tabs, blank lines are
// dropped, and the rest is upper-cased. A file without a mark is read through the legacy page. The
// UTF-16 strings are built with explicit lengths because of their zero bytes: 12 is the 2-byte
// mark plus five 2-byte units, "a", " ", "b", CR and LF.
TEST_F(AtcDictionary, ReadsEveryEncodingTrimmedAndUpperCased) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Entries;
  };
  const TCase cases[] = {
      {"legacy page, CR LF",
       "  visit our shop  \r\n\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n",
       {"VISIT OUR SHOP", "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2"}},
      {"UTF-8 mark, LF and CR alone",
       "\xEF\xBB\xBF\xc3\xa9t\xc3\xa9\n\tone\rtwo\t",
       {"\xc3\x89T\xc3\x89", "ONE", "TWO"}},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "a\0 \0b\0\r\0\n\0",
                   12),
       {"A B"}},
      {"UTF-16BE", std::string("\xFE\xFF\0x\0\n\0y", 8), {"X", "Y"}},
      {"blank lines only", " \r\n\t\r\n", {}},
  };
  for (const TCase& c : cases) {
    WriteBytes(File(), c.Bytes);
    EXPECT_EQ(Utf8(ReadAtcDictionary(File())), c.Entries) << c.Name;
  }
  // A missing file throws rather than giving an empty dictionary.
  EXPECT_THROW(ReadAtcDictionary(Dir / "missing.txt"), EStreamError);
}

// When every entry fits the legacy page, the file is written in that page with CR LF, each of the
// three Cyrillic letters taking one byte. One entry the page cannot hold switches the whole file
// to UTF-8 with a mark.
TEST_F(AtcDictionary, WritesTheLegacyPageOrUtf8WhenThePageCannotHoldAnEntry) {
  const TAtcEntries cyrillic = {u"\u041F\u0420\u0418", u"SHOP"};
  SaveAtcDictionary(File(), cyrillic);
  EXPECT_EQ(ReadBytes(File()), "\xcf\xd0\xc8\r\nSHOP\r\n");

  // Greek has no byte in windows-1251: the entry must survive the save.
  const TAtcEntries greek = {u"\u03A9MEGA", u"SHOP"};
  SaveAtcDictionary(File(), greek);
  EXPECT_EQ(ReadBytes(File()).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(ReadAtcDictionary(File()), greek);
  // The file before is kept as the backup.
  EXPECT_EQ(ReadBytes(Dir / "atcdict.~txt"), "\xcf\xd0\xc8\r\nSHOP\r\n");
}

// On the first call there is no user file, so the shipped copy is written and loaded, and it must
// not be empty. On the second call the user's "mine" is loaded upper-cased, while its bytes on
// disk are left as written.
TEST_F(AtcDictionary, StartUpTakesTheUsersFileElseCopiesTheShippedOne) {
  TMemoryRegistry registry;
  test::TFakeDialogs dialogs;
  TOptions options(registry, dialogs);
  ASSERT_TRUE(options.LocateOptionsFolder(Dir / "options"));

  PrepareAtcDictionary(options);
  ASSERT_FALSE(options.Dictionary().Entries().empty());
  EXPECT_EQ(ReadAtcDictionary(options.DictionaryFile()), options.Dictionary().Entries());

  WriteBytes(options.DictionaryFile(), "mine\r\n");
  PrepareAtcDictionary(options);
  EXPECT_EQ(Utf8(options.Dictionary().Entries()), std::vector<std::string>{"MINE"});
  EXPECT_EQ(ReadBytes(options.DictionaryFile()), "mine\r\n");
}

// Starts each test with a one-entry file, so the dictionary holds "OLD". Options is declared after
// Registry and Dialogs because members are built in declaration order and it is constructed from
// those two.
class AtcDictionaryAdd : public AtcDictionary {
 protected:
  void SetUp() override {
    AtcDictionary::SetUp();
    ASSERT_TRUE(Options.LocateOptionsFolder(Dir / "options"));
    WriteBytes(Options.DictionaryFile(), "old\r\n");
    PrepareAtcDictionary(Options);
  }
  TMemoryRegistry Registry;
  test::TFakeDialogs Dialogs;
  TOptions Options{Registry, Dialogs};
};

// The entry is trimmed, upper-cased and appended, and the file is rewritten whole. The previous
// file's bytes, still lower-case "old", become atcdict.~txt. Text with only blanks and line breaks
// returns false and leaves both the list and the file as they were.
TEST_F(AtcDictionaryAdd, AppendsNormalisedAndRewritesTheFileKeepingTheOldAsBackup) {
  const auto before = Options.Dictionary().Snapshot();
  EXPECT_TRUE(AddAtcEntry(Options, u"  Visit our shop  "));
  EXPECT_EQ(Utf8(Options.Dictionary().Entries()),
            (std::vector<std::string>{"OLD", "VISIT OUR SHOP"}));
  EXPECT_EQ(ReadBytes(Options.DictionaryFile()), "OLD\r\nVISIT OUR SHOP\r\n");
  EXPECT_EQ(ReadBytes(Dir / "options/atcdict.~txt"), "old\r\n");
  // A reader's snapshot is never changed under it.
  EXPECT_EQ(Utf8(before->Entries()), std::vector<std::string>{"OLD"});

  EXPECT_FALSE(AddAtcEntry(Options, u" \t\r\n "));
  EXPECT_EQ(Options.Dictionary().Entries().size(), 2u);
  EXPECT_EQ(ReadBytes(Options.DictionaryFile()), "OLD\r\nVISIT OUR SHOP\r\n");
}

// The empty line between the two lines is dropped, and each remaining line is trimmed before it is
// upper-cased.
TEST_F(AtcDictionaryAdd, EachLineOfAMultiLineTextIsAnEntryOfItsOwn) {
  // Kept as one entry it would come back from the file as two.
  EXPECT_TRUE(AddAtcEntry(Options, u"Visit our shop\r\n\r\n  buy now\n"));
  EXPECT_EQ(Utf8(Options.Dictionary().Entries()),
            (std::vector<std::string>{"OLD", "VISIT OUR SHOP", "BUY NOW"}));
  EXPECT_EQ(ReadAtcDictionary(Options.DictionaryFile()), Options.Dictionary().Entries());
}

// The first non-blank line of the selection is taken, trimmed, even after leading blank lines. The
// clipboard is used only when the selection is blank, and two blank inputs give an empty proposal.
TEST(AtcDictionaryProposal, TheSelectionsFirstLineElseTheClipboards) {
  struct TCase {
    std::u16string Selected, Clipboard, Proposal;
  };
  const TCase cases[] = {
      {u"  Visit our shop \r\nmore", u"clip", u"Visit our shop"},
      {u" \r\n\t\nBuy now", u"clip", u"Buy now"},
      {u"", u"\n Clipped line \n", u"Clipped line"},
      {u"  ", u"", u""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Utf16ToUtf8(AtcEntryProposal(c.Selected, c.Clipboard)), Utf16ToUtf8(c.Proposal));
}

// Index 1 holds the Greek word because index 0 is "OLD". Upper-casing covers the accented final
// letter, and the supplementary character must come back from the file unchanged.
TEST_F(AtcDictionaryAdd, EntriesOutsideTheLegacyPageSurviveTheRoundTrip) {
  // Greek and a character beyond the BMP have no byte in windows-1251.
  ASSERT_TRUE(AddAtcEntry(Options, u"\u03C0\u03C1\u03BF\u03C3\u03C6\u03BF\u03C1\u03AC"));
  ASSERT_TRUE(AddAtcEntry(Options, u"shop \U0001F600 now"));
  EXPECT_EQ(ReadAtcDictionary(Options.DictionaryFile()), Options.Dictionary().Entries());
  EXPECT_EQ(Options.Dictionary().Entries()[1], u"\u03A0\u03A1\u039F\u03A3\u03A6\u039F\u03A1\u0386");
}

// With the options folder gone the write fails with EStreamError, and the in-memory list still
// holds only "OLD".
TEST_F(AtcDictionaryAdd, AFailedWriteChangesNothing) {
  fs::remove_all(Dir / "options");
  EXPECT_THROW(AddAtcEntry(Options, u"visit our shop"), EStreamError);
  EXPECT_EQ(Utf8(Options.Dictionary().Entries()), std::vector<std::string>{"OLD"});
}

}  // namespace
}  // namespace quenby
