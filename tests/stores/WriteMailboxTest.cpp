// Writing a list as a mailbox, and reading it back.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "TempDir.h"
#include "model/FastMemoryStream.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "stores/UnixMesgItems.h"

namespace quenby::test {
namespace {

// Each call adds one message whose text is the given string.
void Drop(TMemMesgItems& items, const std::string& text) {
  TFastMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  items.AddFromStream(stream);
}

// Texts in file order.
std::vector<std::string> ReadBack(const std::string& path, TMemMesgItems& items) {
  // Keys are parsed as numbers and compared as numbers, so the pairs sort into file order; as
  // strings, "100" would come before "20".
  LoadMailbox(items, path);
  std::vector<std::pair<long long, std::string>> texts;
  for (std::int32_t i = 0; i < items.Count(); ++i)
    texts.emplace_back(std::stoll(items.ItemAt(i)->GetKey()),
                       static_cast<TMemMesgItem*>(items.ItemAt(i))->Stream.ToString());
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> result;
  for (auto& [key, text] : texts) result.push_back(std::move(text));
  return result;
}

TEST(WriteMailbox, RoundTripKeepsEveryMessageWhole) {
  TMemMesgItems items;
  // The body holds unquoted and quoted lines that start with "From". The expected text below
  // quotes the unquoted ones with ">", leaves ">From quoted" as it is, and ends the message with
  // an empty line.
  Drop(items,
       "From: Ana <ana@example.org>\r\nSubject: 1 one\r\n\r\nhello\r\n\r\nFrom the body\r\n"
       ">From quoted\r\nFrom - Tue Mar 05 14:03:07 2002\r\n");
  Drop(items, "Subject: 2 two\r\n\r\nno final line end");
  Drop(items, "Subject: 3 three\n\nends with its own empty line\n\n");
  for (std::int32_t i = 0; i < items.Count(); ++i)
    items.ItemAt(i)->DateSent = EncodeDateTime(2002, 3, 5, 14, 3, 7);
  TTempDir dir;
  WriteMailbox(items, dir / "out.mbox");
  const std::string file = ReadAll(dir / "out.mbox");
  EXPECT_EQ(file.substr(0, file.find('\n') + 1),
            "From ana@example.org Tue Mar  5 14:03:07 2002\r\n");
  // A message with no From header gets a separator with an empty address, hence the two spaces.
  EXPECT_NE(file.find("From  Tue Mar  5 14:03:07 2002\r\nSubject: 2 two"), std::string::npos);

  const std::map<std::string, std::string> bySubject = {
      {"1 one",
       "From: Ana <ana@example.org>\r\nSubject: 1 one\r\n\r\nhello\r\n\r\n>From the body\r\n"
       ">From quoted\r\n>From - Tue Mar 05 14:03:07 2002\r\n\r\n"},
      {"2 two", "Subject: 2 two\r\n\r\nno final line end\r\n\r\n"},
      {"3 three", "Subject: 3 three\r\n\r\nends with its own empty line\r\n\r\n"},
  };
  // Built in list order rather than the order of the Drop calls, since the list may hold its
  // messages in its own order.
  std::vector<std::string> expected;  // in list order
  for (std::int32_t i = 0; i < items.Count(); ++i)
    expected.push_back(bySubject.at(std::string(items.ItemAt(i)->Subject())));
  TMemMesgItems first;
  EXPECT_EQ(ReadBack(dir / "out.mbox", first), expected);

  // A second round changes nothing: no empty lines are added, and the
  // quoted line no longer separates.
  WriteMailbox(first, dir / "again.mbox");
  TMemMesgItems second;
  // (The order was checked above; this list has its own.)
  std::vector<std::string> again = ReadBack(dir / "again.mbox", second);
  // Both sides are sorted because the second list's order may differ from the first.
  std::sort(again.begin(), again.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(again, expected);
}

TEST(WriteMailbox, OldFileBecomesTheBackup) {
  TTempDir dir;
  WriteAll(dir / "out.mbox", "old text");
  TMemMesgItems items;
  Drop(items, "Subject: new\r\n\r\nx\r\n");
  WriteMailbox(items, dir / "out.mbox");
  // The previous content moves to BackupFileName's path, and the new mailbox takes the original
  // name.
  EXPECT_EQ(ReadAll(BackupFileName(dir / "out.mbox")), "old text");
  EXPECT_NE(ReadAll(dir / "out.mbox").find("Subject: new"), std::string::npos);
}

TEST(WriteMailbox, FailureNamesThePath) {
  TTempDir dir;
  // A regular file stands where a folder is needed, so the write fails. The error carries the full
  // target path, and the file is left unchanged.
  WriteAll(dir / "plain", "a file, not a folder");
  TMemMesgItems items;
  Drop(items, "Subject: x\r\n\r\nx\r\n");
  try {
    WriteMailbox(items, dir / "plain/out.mbox");
    FAIL() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Path(), dir / "plain/out.mbox");
  }
  EXPECT_EQ(ReadAll(dir / "plain"), "a file, not a folder");
}

// A message held past its list's end (the folder was left meanwhile) is
// still written.
TEST(WriteMailbox, AMessageOutlivingItsListIsWritten) {
  auto items = std::make_unique<TMemMesgItems>();
  Drop(*items, "Subject: kept\r\n\r\nx\r\n");
  // The reference taken before the list is destroyed keeps the message alive, so the list overload
  // can still write it.
  TItemRef<TMesgItem> held(static_cast<TMesgItem*>(items->AcquireItem(0)));
  items.reset();
  TTempDir dir;
  WriteMailbox({held.get()}, dir / "out.mbox");
  EXPECT_NE(ReadAll(dir / "out.mbox").find("Subject: kept"), std::string::npos);
}

// The mailbox is written message by message; a message that cannot be read
// half-way through leaves the old mailbox as it was.
TEST(WriteMailbox, AnUnreadableMessageLeavesTheOldMailbox) {
  class TUnreadable : public TMesgItem {
   public:
    using TMesgItem::TMesgItem;
    void SaveToStream(TStream&) const override {
      throw EStreamError(TStreamErrorKind::Read, "/gone/2.eml");
    }
  };
  TTempDir dir;
  WriteAll(dir / "out.mbox", "old text");
  TMemMesgItems items;
  // A message of about 3 MiB goes first, so writing is well under way when the second message
  // throws from SaveToStream.
  const std::string big = "Subject: big\r\n\r\n" + std::string(3 << 20, 'x') + "\r\n";
  Drop(items, big);
  TUnreadable unreadable(&items);
  EXPECT_THROW(WriteMailbox({items.ItemAt(0), &unreadable}, dir / "out.mbox"), EStreamError);
  EXPECT_EQ(ReadAll(dir / "out.mbox"), "old text");
}

}  // namespace
}  // namespace quenby::test
