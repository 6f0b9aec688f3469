/*
 * Tests TMesgOeItems, the message list built from one folder file, and TOEFile's headers-only
 * read. The folders are written by TDbxFileBuilder into a temporary directory, and two sample
 * files are also used. ReadFile loads synchronously and throws on a file it cannot open. SetFile
 * starts a background load, which the tests follow through Loading(), Count() and the keys read
 * under the list's read lock, polling with WaitUntil. Items taken with AcquireItem can outlive a
 * folder switch or the list itself: they must still copy text from their own file, or throw
 * EStreamError once that file has changed on disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "DbxFixture.h"
#include "TestNames.h"
#include "model/FastMemoryStream.h"
#include "model/RecordingView.h"
#include "platform/FileTimes.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "stores/MesgOeItems.h"

namespace quenby::test {
namespace {

// One record for TDbxFileBuilder: the record index, which the list turns into the item key, the
// raw message text, and the raw folder flags and received time, both passed to the builder as they
// stand.
struct TMessage {
  std::uint32_t Index;
  std::string Text;
  std::uint32_t Flags = 0;
  std::uint64_t Received = 0;
};

// Builds a message whose headers set every field the tests check: sender name and address,
// recipient, a subject of "Note " plus the index (for example "Note 3"), and a Date header so the
// sent time is set.
std::string TextOf(std::uint32_t index, const std::string& body = "body\r\n") {
  return "From: Ann Lee <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Note " +
         std::to_string(index) + "\r\nDate: Tue, 07 Jun 2005 08:09:10 +0000\r\n\r\n" + body;
}

// Writes the records in the given order and finishes the file; an empty vector gives a folder with
// no messages.
void WriteFolder(const std::string& path, const std::vector<TMessage>& messages) {
  TDbxFileBuilder builder(path);
  for (const auto& m : messages) builder.AddMessage(m.Index, m.Text, m.Flags, m.Received);
  builder.Finish();
}

// Writes count records numbered from first, each with a 2000-byte body; the tests use 3000 of them
// so that the background load is still running after its first items appear.
void WriteNumbered(const std::string& path, std::uint32_t first, std::uint32_t count) {
  TDbxFileBuilder builder(path);
  for (std::uint32_t i = first; i < first + count; ++i)
    builder.AddMessage(i, TextOf(i, std::string(2000, 'x') + "\r\n"), 0, 0);
  builder.Finish();
}

// The read lock keeps a background load from changing Count() or the items between the loop's
// steps.
std::set<std::string> Keys(TMesgItems& items) {
  TReadLock read(items.Lock());
  std::set<std::string> keys;
  for (std::int32_t i = 0; i < items.Count(); ++i) keys.insert(items.ItemAt(i)->GetKey());
  return keys;
}

// Returns what SaveToStream copies for the item, which is the message text read from its own
// folder file.
std::string SavedText(const TMesgItem& item) {
  TFastMemoryStream stream;
  item.SaveToStream(stream);
  return stream.ToString();
}

// Polls the condition every 2 ms and gives up after 20 seconds, returning false so that an ASSERT
// fails instead of the test hanging.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class MesgOeItemsTest : public ::testing::Test {
 protected:
  // Status texts come from the language file, so it is loaded once before any test in the suite
  // compares them with LangText.
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  TTempDir Dir;
};

TEST_F(MesgOeItemsTest, EveryRecordBecomesAnItemFromItsHeaders) {
  const std::uint64_t received = 127680965500000000ull;  // 2005-08-10
  const std::vector<TMessage> messages{
      {7, TextOf(7), 0x4080, received}, {8, TextOf(8), 0x20, 0}, {9, TextOf(9), 0, received}};
  WriteFolder(Dir.Path() + "f.dbx", messages);
  TMesgOeItems items;
  items.ReadFile(Dir.Path() + "f.dbx");
  ASSERT_EQ(items.Count(), 3);
  EXPECT_TRUE(items.StatusText().empty());
  // Expected flags per key after conversion from the raw values above: 0x4080 gives seen plus
  // attachment, 0x20 gives flagged, and 0 gives none. Records written with a zero received time
  // must leave DateReceived at zero.
  const struct {
    std::string Key;
    TMesgFlags Flags;
    bool HasReceived;
  } expected[] = {{"7", mfSeen | mfAttachment, true}, {"8", mfFlagged, false}, {"9", 0, true}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Key);
    // Items are looked up by key, so the checks do not depend on the order the load left them in.
    const auto* item = static_cast<TMesgOeItem*>(items.ItemAt(items.IndexOfKey(e.Key)));
    ASSERT_NE(item, nullptr);
    // Keys 7 to 9 map back to positions 0 to 2 of messages; for example, key "8" gives 8 − 7 = 1.
    const TMessage& m = messages[std::size_t(std::stoi(e.Key) - 7)];
    EXPECT_EQ(item->Flags, e.Flags);
    EXPECT_EQ(item->Subject(), "Note " + e.Key);
    EXPECT_EQ(item->FromRealName(), "Ann Lee");
    EXPECT_EQ(item->FromEMail(), "ann@example.org");
    EXPECT_EQ(item->ToEmail(), "bob@example.org");
    EXPECT_NE(item->DateSent, 0);
    EXPECT_EQ(item->DateReceived != 0, e.HasReceived);
    EXPECT_EQ(item->Size, std::int64_t(m.Text.size()));
    // The expected file name is the subject followed by the key, for example "Note 77" for key 7.
    EXPECT_EQ(item->GetFileName(), "Note " + e.Key + e.Key);
    EXPECT_EQ(SavedText(*item), m.Text);
  }
  // Only key 7 carries mfSeen, so two of the three items count as unseen.
  EXPECT_EQ(items.FlagCount(TFlagCounter::Unseen), 2);
}

TEST_F(MesgOeItemsTest, FailingRecordIsLeftOutWithItsStatusText) {
  // Record 2 has empty text: the load leaves it out, keeps records 1 and 3, and sets a status
  // text.
  WriteFolder(Dir.Path() + "f.dbx", {{1, TextOf(1)}, {2, ""}, {3, TextOf(3)}});
  TMesgOeItems items;
  items.ReadFile(Dir.Path() + "f.dbx");
  EXPECT_EQ(Keys(items), (std::set<std::string>{"1", "3"}));
  EXPECT_FALSE(items.StatusText().empty());
}

TEST_F(MesgOeItemsTest, EmptyFolderAndMissingFile) {
  WriteFolder(Dir.Path() + "empty.dbx", {});
  TMesgOeItems items;
  items.ReadFile(Dir.Path() + "empty.dbx");
  EXPECT_EQ(items.Count(), 0);
  EXPECT_TRUE(items.StatusText().empty());
  // ReadFile reports a file it cannot open by throwing EStreamError, and the list must not stay
  // marked as loading afterwards.
  EXPECT_THROW(items.ReadFile(Dir.Path() + "missing.dbx"), EStreamError);
  EXPECT_FALSE(items.Loading());
}

TEST_F(MesgOeItemsTest, HeadersOnlyReadStopsAtTheBlankLine) {
  // Blocks hold 512 bytes: the blank line may straddle two of them.
  const std::string pad = "X-Pad: " + std::string(500, 'p') + "\r\n";
  const struct {
    std::string Name;
    std::string Text;
    std::size_t HeaderLength;
  } cases[] = {
      {"crlf", "Subject: a\r\n\r\nbody", 14},
      {"lf", "Subject: a\n\nbody\n\nmore", 12},
      {"straddling", pad + "Subject: a\r\n\r\n" + std::string(3000, 'b'), pad.size() + 14},
      {"noBlankLine", "Subject: a\r\n", 12},
      {"noHeaders", "\r\nbody", 2},
  };
  std::vector<TMessage> messages;
  // Record indexes start at 1, so read.Messages[i] below matches cases[i] only if the walk keeps
  // the order of writing.
  for (std::uint32_t i = 0; i < std::size(cases); ++i) messages.push_back({i + 1, cases[i].Text});
  WriteFolder(Dir.Path() + "f.dbx", messages);
  TOEFile file;
  file.OpenFile(Dir.Path() + "f.dbx");
  const TDbxRead read = ReadAll(file);
  ASSERT_EQ(read.Messages.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    TFastMemoryStream stream;
    // The true argument asks for the headers only. The copy stops after the first empty line: the
    // lf case keeps just "Subject: a\n\n" although the body holds another blank line. With no
    // empty line the whole text comes back, and a text that starts with one yields just those two
    // bytes.
    file.ReadMessage(read.Messages[i].BodyOffset, &stream, true);
    // In the straddling case pad is 7 + 500 + 2 = 509 bytes, so the expected header is 509 + 14 =
    // 523 bytes long and runs past the first 512-byte block.
    EXPECT_EQ(stream.ToString(), cases[i].Text.substr(0, cases[i].HeaderLength));
  }
}

TEST_F(MesgOeItemsTest, RealInboxLoads) {
  TMesgOeItems items;
  // Stored sample folder: its single message has key "2" and the seen flag, and its recorded size
  // equals the number of bytes SaveToStream copies.
  items.ReadFile(std::string(QUENBY_TEST_DATA) + "/dbx/Inbox.dbx");
  ASSERT_EQ(items.Count(), 1);
  const TMesgItem* item = items.ItemAt(0);
  EXPECT_EQ(item->GetKey(), "2");
  EXPECT_EQ(item->Subject(), "Welcome to Outlook Express 6");
  EXPECT_TRUE(item->Flags & mfSeen);
  EXPECT_EQ(std::int64_t(SavedText(*item).size()), item->Size);
  // A second ReadFile replaces the list; this sample folder holds no messages, so nothing from the
  // first file remains.
  items.ReadFile(std::string(QUENBY_TEST_DATA) + "/dbx/Outbox.dbx");
  EXPECT_EQ(items.Count(), 0);
}

TEST_F(MesgOeItemsTest, AnotherFileDuringALoadEndsWithExactlyItsMessages) {
  WriteNumbered(Dir.Path() + "big.dbx", 1, 3000);
  WriteFolder(Dir.Path() + "small.dbx", {{9001, TextOf(9001)}, {9002, TextOf(9002)}});
  TMesgOeItems items;
  TRecordingView view(items.View());
  items.SetFile(Dir.Path() + "big.dbx");
  // Waits until the big folder has produced some items, so the switch below lands while its load
  // is still running.
  ASSERT_TRUE(WaitUntil([&] { return items.Count() > 10; }));
  items.SetFile(Dir.Path() + "small.dbx");
  const std::set<std::string> small{"9001", "9002"};
  ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && Keys(items) == small; }));
  // The pause gives any item still coming from the abandoned load time to appear; the second check
  // then shows none was added after the wait succeeded.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Keys(items), small);
  EXPECT_EQ(items.FileName(), Dir.Path() + "small.dbx");
}

TEST_F(MesgOeItemsTest, ItemReadsItsOwnFileWhileAnotherLoads) {
  WriteFolder(Dir.Path() + "a.dbx", {{1, TextOf(1, "first folder\r\n")}});
  WriteNumbered(Dir.Path() + "big.dbx", 1, 3000);
  TMesgOeItems items;
  items.ReadFile(Dir.Path() + "a.dbx");
  // Held as a drag or the message pane holds it, across the switch.
  TItemRef<TSyncItem> held(items.AcquireItem(0));
  ASSERT_TRUE(held);
  // The held item came from a.dbx; after the switch its text must still come from a.dbx, not from
  // the record with the same key in big.dbx.
  items.SetFile(Dir.Path() + "big.dbx");
  ASSERT_TRUE(WaitUntil([&] { return items.Count() > 0; }));
  EXPECT_EQ(SavedText(*static_cast<TMesgOeItem*>(held.get())), TextOf(1, "first folder\r\n"));
  // The same key in the new folder reads the new folder's text.
  ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && items.Count() == 3000; }));
  const auto* fresh = items.ItemAt(items.IndexOfKey("1"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(SavedText(*fresh), TextOf(1, std::string(2000, 'x') + "\r\n"));
}

// The mail program compacts the folder file, or a newer copy replaces it,
// while its messages are shown: no item reads another message's text; the
// folder is read again and the status text says why.
TEST_F(MesgOeItemsTest, FolderFileChangedOnDiskIsReadAgain) {
  const std::string path = Dir.Path() + "f.dbx";
  const std::vector<TMessage> compacted{{2, TextOf(2)}, {3, TextOf(3)}, {4, TextOf(4)}};
  // Runs twice: once overwriting the file under the same name, and once renaming a freshly written
  // file over it, which swaps the file behind the name.
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced by another file");
    WriteFolder(path, {{1, TextOf(1)}, {2, TextOf(2)}});
    TMesgOeItems items;
    TRecordingView view(items.View());
    items.SetFile(path);
    ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && items.Count() == 2; }));
    // Key 1 exists only in the first version of the file.
    TItemRef<TSyncItem> held(items.AcquireItem(items.IndexOfKey("1")));
    ASSERT_TRUE(held);
    if (inPlace) {
      WriteFolder(path, compacted);
    } else {
      WriteFolder(Dir.Path() + "new.dbx", compacted);
      std::filesystem::rename(Dir.Path() + "new.dbx", path);
    }
    TFastMemoryStream stream;
    // Reading the held item detects the change and throws before writing anything, which the size
    // check confirms.
    EXPECT_THROW(static_cast<TMesgOeItem*>(held.get())->SaveToStream(stream), EStreamError);
    EXPECT_EQ(stream.Size(), 0);
    const std::set<std::string> keys{"2", "3", "4"};
    // The change also starts a new load of the same path, so the list ends up with the keys of the
    // rewritten file and the status text set.
    ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && Keys(items) == keys; }));
    EXPECT_EQ(items.StatusText(), LangText(lang::error::FolderFileChanged));
    EXPECT_EQ(SavedText(*items.ItemAt(items.IndexOfKey("3"))), TextOf(3));
  }
}

// A message window keeps its message after the folder's list was closed:
// a change of the file is still refused, with nobody left to tell.
TEST_F(MesgOeItemsTest, FolderFileChangedAfterItsListIsGone) {
  const std::string path = Dir.Path() + "f.dbx";
  WriteFolder(path, {{1, TextOf(1)}});
  auto items = std::make_unique<TMesgOeItems>();
  items->ReadFile(path);
  TItemRef<TSyncItem> held(items->AcquireItem(0));
  ASSERT_TRUE(held);
  // The list is destroyed while the item is still held; the item's read must still detect the
  // rewrite.
  items.reset();
  WriteFolder(path, {{2, TextOf(2)}});
  TFastMemoryStream stream;
  EXPECT_THROW(static_cast<TMesgOeItem*>(held.get())->SaveToStream(stream), EStreamError);
}

TEST_F(MesgOeItemsTest, DestroyedInTheMiddleOfALoad) {
  WriteNumbered(Dir.Path() + "big.dbx", 1, 3000);
  auto items = std::make_unique<TMesgOeItems>();
  items->SetFile(Dir.Path() + "big.dbx");
  ASSERT_TRUE(WaitUntil([&] { return items->Count() > 10; }));
  // Destroying the list while its background load runs must return; the test passes if this
  // neither crashes nor hangs.
  items.reset();
}

TEST_F(MesgOeItemsTest, MissingFileChangesNothingAndUnreadableFileSaysWhy) {
  WriteFolder(Dir.Path() + "a.dbx", {{1, TextOf(1)}});
  TMesgOeItems items;
  TRecordingView view(items.View());
  items.SetFile(Dir.Path() + "a.dbx");
  ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && items.Count() == 1; }));
  // SetFile on a missing file leaves the current items and file name as they were, without
  // throwing.
  items.SetFile(Dir.Path() + "missing.dbx");
  EXPECT_EQ(items.Count(), 1);
  EXPECT_EQ(items.FileName(), Dir.Path() + "a.dbx");
  // Not a folder file at all: the load ends with the status text.
  {
    std::FILE* f = std::fopen((Dir.Path() + "junk.dbx").c_str(), "wb");
    std::fputs("not a folder file", f);
    std::fclose(f);
  }
  items.SetFile(Dir.Path() + "junk.dbx");
  // Both the status text and the end of the load are awaited before the count is checked.
  ASSERT_TRUE(WaitUntil([&] { return !items.StatusText().empty(); }));
  ASSERT_TRUE(WaitUntil([&] { return !items.Loading(); }));
  EXPECT_EQ(items.Count(), 0);
}

TEST_F(MesgOeItemsTest, ALoadThatSkippedDamageSaysWhereInTheFile) {
  WriteFolder(Dir.Path() + "a.dbx", {{1, TextOf(1)}});
  TMesgOeItems items;
  items.SetFile(Dir.Path() + "a.dbx");
  ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && items.Count() == 1; }));
  // LoadFailure is null after a load that met no damage.
  EXPECT_FALSE(items.LoadFailure()) << "an intact file";

  // Both pointers to the index tree's root cleared: no message can be found.
  WriteFolder(Dir.Path() + "b.dbx", {{1, TextOf(1)}, {2, TextOf(2)}});
  {
    std::FILE* f = std::fopen((Dir.Path() + "b.dbx").c_str(), "r+b");
    // Zeroes the two four-byte root pointers at 0x30 and 0xE4, so the walk has no root to start
    // from.
    for (const long at : {0x30L, 0xE4L}) {
      std::fseek(f, at, SEEK_SET);
      std::fwrite("\0\0\0\0", 1, 4, f);
    }
    std::fclose(f);
  }
  items.SetFile(Dir.Path() + "b.dbx");
  ASSERT_TRUE(WaitUntil([&] { return !items.Loading() && items.LoadFailure(); }));
  EXPECT_EQ(items.Count(), 0);
  EXPECT_EQ(items.LoadFailure()->Path(), Dir.Path() + "b.dbx");
  // The failure names the file and the first root pointer's offset, 0x30, where the walk gave up.
  EXPECT_EQ(items.LoadFailure()->Offset(), 0x30);
  EXPECT_NE(items.LoadFailure()->Detail().find("no index tree root"), std::string::npos);
  EXPECT_FALSE(items.StatusText().empty());
}

}  // namespace
}  // namespace quenby::test
