/*
 * Checks how dragged messages get file names and how a selection becomes files offered to other
 * programs. UniqueDragNames adds ".eml", numbers a repeated name from 002 on while skipping any
 * numbered name already in the set, compares ignoring case, and cuts long names at a UTF-8
 * character boundary. PrepareDrag clears the sink and hands it one TDragFile per selected row that
 * exists, without reading the message yet; RenderDragFile then fills the stream and size, and
 * WriteDragFiles saves the rendered files into a folder under their names and times.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "TestMesgItems.h"
#include "TestNames.h"
#include "model/mail/MesgDrag.h"
#include "model/mail/MesgItems.h"
#include "platform/Errors.h"

namespace quenby {
namespace {

using test::TTextMesgItem;
using Names = std::vector<std::string>;

// In holds the names given and Out the file names expected in the same order.
struct TNamesCase {
  std::string Name;
  Names In, Out;
};

class DragNames : public ::testing::TestWithParam<TNamesCase> {};

TEST_P(DragNames, AreUniqueIgnoringCase) {
  EXPECT_EQ(UniqueDragNames(GetParam().In), GetParam().Out);
}

// NumberAlreadyTaken and TakenLaterInTheSet show that a name of the form "Hello002" is reserved
// wherever it stands in the set, so the second repeat of "Hello" takes 003.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragNames,
    ::testing::Values(
        TNamesCase{"ThreeEqual",
                   {"Hello", "Hello", "Hello"},
                   {"Hello.eml", "Hello002.eml", "Hello003.eml"}},
        TNamesCase{"EqualIgnoringCase", {"hello", "HELLO"}, {"hello.eml", "HELLO002.eml"}},
        TNamesCase{"NumberAlreadyTaken",
                   {"Hello002", "Hello", "Hello"},
                   {"Hello002.eml", "Hello.eml", "Hello003.eml"}},
        TNamesCase{"TakenLaterInTheSet",
                   {"Hello", "Hello", "hello002"},
                   {"Hello.eml", "Hello003.eml", "hello002.eml"}},
        TNamesCase{"CaselessCyrillic", {"Привет", "ПРИВЕТ"}, {"Привет.eml", "ПРИВЕТ002.eml"}},
        TNamesCase{"EmptyNames", {"", ""}, {"no subject.eml", "no subject002.eml"}}),
    test::ByName());

TEST(DragNames, LongNamesAreCutAtACharacterBoundary) {
  std::string cyrillic;
  for (int i = 0; i < 150; ++i) cyrillic += "Ж";  // 300 bytes
  const Names out = UniqueDragNames({cyrillic, cyrillic});
  const std::string base = cyrillic.substr(0, kMaxDragBaseBytes);
  EXPECT_EQ(out[0], base + ".eml");
  EXPECT_EQ(out[1], base + "002.eml");
  // The numbered name must stay within 255 bytes with its suffix and extension.
  EXPECT_LE(out[1].size(), 255u);
  // An odd cut would split a letter: 201 bytes keep 100 letters.
  const Names odd = UniqueDragNames({"x" + cyrillic});
  EXPECT_EQ(odd[0], "x" + cyrillic.substr(0, 198) + ".eml");
}

// Records every file added and counts the clears; Clear uses the comma operator to do both in one
// statement.
class TRecordingSink : public IMesgDragSink {
 public:
  void Clear() override { Files.clear(), ++Clears; }
  void AddFile(TDragFile file) override { Files.push_back(std::move(file)); }
  std::vector<TDragFile> Files;
  int Clears = 0;
};

TEST(PrepareDrag, GivesTheSelectedMessagesWithNamesTimesAndSizes) {
  TMesgItems items;
  const char* subjects[] = {"Same", "other", "Same", ""};
  for (const char* s : subjects) {
    auto* item = new TTextMesgItem(&items, std::string("Subject: ") + s + "\r\n\r\nbody\r\n");
    item->SetSubject(s);
    items.Add(item);
  }
  items.ItemAt(0)->DateSent = 36526.5;       // 2000-01-01 12:00 local
  items.ItemAt(0)->DateReceived = 36527.25;  // 2000-01-02 06:00 local
  items.ItemAt(2)->DateSent = -700000;       // before any file time: now

  TRecordingSink sink;
  // Rows are given as selected; row 9 is past the four items, so only three files come out.
  items.PrepareDrag({0, 2, 3, 9}, sink);  // row 9 is gone
  ASSERT_EQ(sink.Files.size(), 3u);
  EXPECT_EQ(sink.Clears, 1);
  Names names;
  for (const TDragFile& f : sink.Files) names.push_back(f.Name);
  // Both "Same" subjects share a base, so the second gets 002, and the empty subject becomes "no
  // subject".
  EXPECT_EQ(names, (Names{"Same.eml", "Same002.eml", "no subject.eml"}));
  TDragFile& first = sink.Files[0];
  EXPECT_EQ(first.Item, items.ItemAt(0));
  // The stream stays null until RenderDragFile reads the message.
  EXPECT_EQ(first.Stream, nullptr);  // read when it is wanted
  RenderDragFile(first);
  // A rendered stream starts at position 0, so a reader gets the whole message.
  EXPECT_EQ(first.Stream->Position(), 0);
  EXPECT_EQ(first.Stream->ToString(), "Subject: Same\r\n\r\nbody\r\n");
  EXPECT_EQ(first.Size, first.Stream->Size());
  // The creation time comes from the date sent and the last write time from the date received.
  EXPECT_EQ(FileTimeToDateTime(first.Creation), 36526.5);
  EXPECT_EQ(FileTimeToDateTime(first.LastWrite), 36527.25);
  // Unknown and unconvertible dates give the time of the drag.
  const TDateTime now = FileTimeToDateTime(sink.Files[1].Creation);
  EXPECT_GT(now, 45000.0);
  // Item 2 has a date sent that cannot be converted and no date received, so both of its times are
  // the same time of the drag.
  EXPECT_EQ(sink.Files[1].LastWrite, sink.Files[1].Creation);
}

// The files offered to other programs: exact bytes under the prepared
// names, dated by the message's receipt.
TEST(PrepareDrag, WritesTheFilesWithTheirNamesBytesAndTimes) {
  TMesgItems items;
  for (const char* body : {"one\r\n", "two\r\n"}) {
    auto* item = new TTextMesgItem(&items, std::string("Subject: Same\r\n\r\n") + body);
    item->SetSubject("Same");
    item->DateReceived = 36527.25;
    items.Add(item);
  }
  TRecordingSink sink;
  // Row 1 is selected first, so it takes the plain name and row 0 the numbered one.
  items.PrepareDrag({1, 0}, sink);
  for (TDragFile& file : sink.Files) RenderDragFile(file);
  test::TTempDir folder;
  const Names paths = WriteDragFiles(sink.Files, folder.Path());
  EXPECT_EQ(paths, (Names{folder / "Same.eml", folder / "Same002.eml"}));
  EXPECT_EQ(test::ReadAll(paths[0]), "Subject: Same\r\n\r\ntwo\r\n");
  EXPECT_EQ(test::ReadAll(paths[1]), "Subject: Same\r\n\r\none\r\n");
  struct stat st {};
  // The file's modification time on disk must equal the prepared last write time.
  ASSERT_EQ(::stat(paths[1].c_str(), &st), 0);
  EXPECT_EQ(FileTimeFromTimespec(st.st_mtim), sink.Files[1].LastWrite);
  // A target folder that does not exist makes the write throw EStreamError.
  EXPECT_THROW(WriteDragFiles(sink.Files, folder / "missing"), EStreamError);
}

}  // namespace
}  // namespace quenby
