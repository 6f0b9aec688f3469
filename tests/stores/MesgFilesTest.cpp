// The message-file folder over real temporary folders, watched through the
// real inotify hub. The trash is a fake: the user's is never touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "FakeTrash.h"
#include "QuietItemsView.h"
#include "TempDir.h"
#include "model/FastMemoryStream.h"
#include "model/MultiReadSync.h"
#include "platform/Errors.h"
#include "platform/Shell.h"
#include "settings/GlobStrings.h"
#include "stores/MesgFiles.h"
#include "text/CharsetConvert.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

// TMesgFileItems lists the message files of a real temporary folder, and its loads and rescans run
// asynchronously. The tests therefore poll with Eventually, which checks the condition every 5 ms
// until the limit and returns false if it never holds. TLoadCounter counts WM_ITEMS_RESELECT
// notifications as finished loads and WM_ITEMS_STATUS as status changes. Open waits for a load
// that ends after SetPath is called. Most tests construct the list with a duration (50 ms, 100 ms
// or 1000 ms), then change files and wait for the shown list to match. Shown also checks that
// every row's DisplayIndex and IndexOf agree with its position.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Counts finished loads; a sent notification is handled at once.
class TLoadCounter : public test::TQuietItemsView {
 public:
  // The view is attached to the notifier for exactly its own lifetime.
  explicit TLoadCounter(TViewNotifier& notifier) : Notifier_(notifier) { Notifier_.Attach(this); }
  ~TLoadCounter() override { Notifier_.Detach(); }
  // The counters are atomic because the test thread reads them while polling, while loads post
  // notifications.
  void PostNotification(int code) override {
    if (code == WM_ITEMS_RESELECT) Loads.fetch_add(1);
    if (code == WM_ITEMS_STATUS) Statuses.fetch_add(1);
  }

  std::atomic<int> Loads{0};
  std::atomic<int> Statuses{0};

 private:
  TViewNotifier& Notifier_;
};

// Display in subject order, so that repositioning shows.
class TBySubject : public TMesgFileItems {
 public:
  using TMesgFileItems::TMesgFileItems;
  // Subject order instead of the default lets a changed subject visibly move an item.
  int CompareItems(const TSyncItem* a, const TSyncItem* b) const override {
    return static_cast<const TMesgItem*>(a)->Subject().compare(
        static_cast<const TMesgItem*>(b)->Subject());
  }
};

std::string Message(const std::string& subject, const std::string& body = "body\r\n") {
  return "From: Ann <ann@example.org>\r\nSubject: " + subject + "\r\n\r\n" + body;
}

// Sets access and modification times alike. Flag 0 follows symlinks.
void SetWriteTime(const std::string& path, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class MesgFiles : public ::testing::Test {
 protected:
  // The status texts compared below come from this language file.
  void SetUp() override { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }

  // Sets the path and waits for the load (and every load before it).
  void Open(TMesgFileItems& items, TLoadCounter& view, const std::string& path) {
    // The count is taken before SetPath so that an earlier load cannot satisfy the wait.
    const int before = view.Loads.load();
    items.SetPath(path);
    ASSERT_TRUE(Eventually([&] { return view.Loads.load() > before; }));
  }

  // Key -> subject, and every shown item's DisplayIndex equal to its row.
  static std::map<std::string, std::string> Shown(TMesgFileItems& items) {
    // The read lock keeps a rescan from changing or freeing items while they are walked.
    TReadLock read(items.Lock());
    std::map<std::string, std::string> shown;
    for (std::int32_t i = 0; i < items.Count(); ++i) {
      const auto* item = static_cast<const TMesgFileItem*>(items.ItemAt(i));
      EXPECT_EQ(item->DisplayIndex, i) << item->FileName();
      EXPECT_EQ(items.IndexOf(item), i) << item->FileName();
      shown[item->GetKey()] = item->Subject();
    }
    return shown;
  }

  // The only item's subject, read under the lock: a rescan may free items.
  static std::string OnlySubject(TMesgFileItems& items) {
    TReadLock read(items.Lock());
    return items.Count() == 1 ? std::string(items.ItemAt(0)->Subject()) : std::string();
  }

  static std::string Saved(const TMesgItem& item) {
    // The stream already holds "stale", so appending instead of replacing would show up in the
    // result.
    TFastMemoryStream stream(4096);
    stream.WriteBuffer("stale", 5);
    item.SaveToStream(stream);
    return stream.ToString();
  }

  test::TTempDir Dir;
};

TEST_F(MesgFiles, ListsMessageFilesOfAnyCaseUnderTheirOwnNames) {
  test::WriteAll(Dir / "a.eml", Message("lower"));
  test::WriteAll(Dir / "A.EML", Message("upper"));
  test::WriteAll(Dir / "B.Eml", Message("mixed"));
  test::WriteAll(Dir / "c.msg", Message("msg"));
  test::WriteAll(Dir / ".hidden.eml", Message("hidden"));
  test::WriteAll(Dir / "empty.eml", "");
  test::WriteAll(Dir / "notes.txt", Message("not a message file"));
  std::filesystem::create_directory(Dir / "folder.eml");
  // One symlink points at a real file and one at nothing. A directory and a FIFO also carry
  // message-file names.
  std::filesystem::create_symlink(Dir / "a.eml", Dir / "link.eml");
  std::filesystem::create_symlink(Dir / "missing", Dir / "broken.eml");
  ::mkfifo((Dir / "pipe.eml").c_str(), 0600);
  // An 8-byte signature followed by zero bytes, under a .msg name.
  test::WriteAll(Dir / "outlook.msg",
                 std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));

  TMesgFileItems items;
  TLoadCounter view(items.View());
  std::vector<std::string> leftOut;
  items.OnFileError = [&](const EStreamError& e) { leftOut.push_back(e.Path()); };
  Open(items, view, Dir.Path());

  const std::map<std::string, std::string> expected = {
      {".hidden.eml", "hidden"}, {"A.EML", "upper"}, {"B.Eml", "mixed"},
      {"a.eml", "lower"},        {"c.msg", "msg"},   {"link.eml", "lower"}};
  // Hidden files and the symlink to a file are listed, and names match the extension in any case.
  // The directory, FIFO, broken link, empty file and .txt file are not listed.
  EXPECT_EQ(Shown(items), expected);
  EXPECT_EQ(items.IndexOfKey("A.EML"), items.IndexOf(items.ItemAt(items.IndexOfKey("A.EML"))));
  // Keys are the file names, so names that differ only in case are separate items.
  EXPECT_NE(items.IndexOfKey("a.eml"), items.IndexOfKey("A.EML"));
  // Path() has no trailing separator, while Dir.Path() has one.
  EXPECT_EQ(items.Path() + "/", Dir.Path());

  // Each item reads its own file, exactly, replacing what the stream held.
  EXPECT_EQ(Saved(*items.ItemAt(items.IndexOfKey("A.EML"))), Message("upper"));
  EXPECT_EQ(Saved(*items.ItemAt(items.IndexOfKey("a.eml"))), Message("lower"));
  // The compound document is left out with the "damaged or of another kind" text.
  EXPECT_EQ(WideToUtf8(items.StatusText()), WideToUtf8(SectionText(0, TLangSection::Error)));
  EXPECT_GE(view.Statuses.load(), 1);
  // Only the compound file is reported as a file error. The empty file is dropped without a
  // report.
  EXPECT_EQ(leftOut, std::vector<std::string>{Dir / "outlook.msg"});
  const auto* item = static_cast<const TMesgFileItem*>(items.ItemAt(items.IndexOfKey("a.eml")));
  EXPECT_EQ(item->Size, static_cast<std::int64_t>(Message("lower").size()));
  EXPECT_NE(item->DateReceived, 0);
  // GetFileName gives the name without its extension.
  EXPECT_EQ(item->GetFileName(), "a");
}

// A file that cannot be read as a message (an Outlook compound document)
// is reported once, not again at every rescan of its folder; once it
// changes into a message, it is shown.
TEST_F(MesgFiles, AnUnreadableFileIsReportedOnceNotAtEveryRescan) {
  const std::string compound =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
  test::WriteAll(Dir / "outlook.msg", compound);
  test::WriteAll(Dir / "a.eml", Message("a"));
  TMesgFileItems items(50ms);
  TLoadCounter view(items.View());
  std::atomic<int> reports{0};
  items.OnFileError = [&](const EStreamError&) { ++reports; };
  Open(items, view, Dir.Path());
  // One report after the first load.
  EXPECT_EQ(reports.load(), 1);

  test::WriteAll(Dir / "b.eml", Message("b"));
  ASSERT_TRUE(Eventually([&] { return items.Count() == 2; }));
  const int loads = view.Loads.load();
  // Refresh forces another rescan, and the unchanged unreadable file must not be reported again.
  items.Refresh();
  ASSERT_TRUE(Eventually([&] { return view.Loads.load() > loads; }));
  EXPECT_EQ(reports.load(), 1);

  // Once the file holds a message, it appears under its own name with no new report.
  test::WriteAll(Dir / "outlook.msg", Message("converted"));
  const std::map<std::string, std::string> expected = {
      {"a.eml", "a"}, {"b.eml", "b"}, {"outlook.msg", "converted"}};
  ASSERT_TRUE(Eventually([&] { return Shown(items) == expected; }));
  EXPECT_EQ(reports.load(), 1);
}

TEST_F(MesgFiles, FollowsFilesCreatedChangedRenamedAndRemoved) {
  for (const char* name : {"one.eml", "two.eml", "three.eml", "four.eml"})
    test::WriteAll(Dir / name, Message(std::string("s-") + name));
  // A fixed write time, so that the rewrite below can keep the same time.
  SetWriteTime(Dir / "two.eml", 1'600'000'000);
  TBySubject items(100ms);
  TLoadCounter view(items.View());
  Open(items, view, Dir.Path());
  ASSERT_EQ(items.Count(), 4);

  // Same size and write time: the listing shows no change, so the file is
  // not parsed again and keeps its old subject.
  test::WriteAll(Dir / "two.eml", Message("s-TWO.eml"));
  SetWriteTime(Dir / "two.eml", 1'600'000'000);
  // A new write time: parsed again and moved to its place.
  test::WriteAll(Dir / "one.eml", Message("a-first"));
  // The renamed file keeps the subject it was written with, under its new name as key.
  std::filesystem::rename(Dir / "three.eml", Dir / "renamed.eml");
  std::filesystem::remove(Dir / "four.eml");
  test::WriteAll(Dir / "five.eml", Message("s-five.eml"));

  const std::map<std::string, std::string> expected = {{"five.eml", "s-five.eml"},
                                                       {"one.eml", "a-first"},
                                                       {"renamed.eml", "s-three.eml"},
                                                       {"two.eml", "s-two.eml"}};
  ASSERT_TRUE(Eventually([&] { return Shown(items) == expected; })) << items.Count();
  // "a-first" sorts before the "s-" subjects, so the rewritten file moves to row 0, and
  // "s-two.eml" ends at row 3.
  EXPECT_EQ(items.ItemAt(0)->Subject(), "a-first");
  EXPECT_EQ(items.ItemAt(3)->Subject(), "s-two.eml");
}

TEST_F(MesgFiles, ABurstOfFilesGivesOneRescanAndACompleteList) {
  // A 1000 ms duration, so a burst of writes should fall into a single rescan.
  TMesgFileItems items(1000ms);
  TLoadCounter view(items.View());
  Open(items, view, Dir.Path());
  constexpr int kFiles = 1000;
  for (int i = 0; i < kFiles; ++i)
    test::WriteAll(Dir / ("m" + std::to_string(i) + ".eml"), Message(std::to_string(i)));
  ASSERT_TRUE(Eventually([&] { return items.Count() == kFiles; }, 60s)) << items.Count();
  // Waits past the duration, so a second rescan would have time to show in the count.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(view.Loads.load(), 2);  // the load and one rescan
  EXPECT_EQ(items.Count(), kFiles);
  // Shown in merged batches: every row in order and numbered.
  EXPECT_EQ(Shown(items).size(), static_cast<std::size_t>(kFiles));
  TReadLock read(items.Lock());
  // Adjacent rows must follow CompareItems order after batches were merged in.
  for (std::int32_t i = 1; i < items.Count(); ++i)
    EXPECT_LE(items.CompareItems(items.ItemAt(i - 1), items.ItemAt(i)), 0) << i;
}

TEST_F(MesgFiles, AVanishedFileIsAnErrorAndItsRemovedItemHasNoRow) {
  test::WriteAll(Dir / "gone.eml", Message("gone"));
  test::WriteAll(Dir / "kept.eml", Message("kept"));
  TMesgFileItems items(100ms);
  TLoadCounter view(items.View());
  Open(items, view, Dir.Path());
  // The TItemRef holds the item, so it stays valid after a rescan removes it from the list.
  TItemRef<TMesgFileItem> gone(
      static_cast<TMesgFileItem*>(items.AcquireItemAt(items.IndexOfKey("gone.eml"))));
  ASSERT_TRUE(gone);

  std::filesystem::remove(Dir / "gone.eml");
  // Never an empty message for an export or a drag.
  try {
    TFastMemoryStream stream;
    // The file is gone, so saving must throw CannotOpen naming the path instead of writing an
    // empty text.
    gone->SaveToStream(stream);
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Kind(), TStreamErrorKind::CannotOpen);
    EXPECT_EQ(e.Path(), Dir / "gone.eml");
  }

  ASSERT_TRUE(Eventually([&] { return items.Count() == 1; }));
  // A held item that left the display answers no row, never another's.
  EXPECT_EQ(gone->DisplayIndex, -1);
  // IndexOf must not return the row now taken by another item.
  EXPECT_EQ(items.IndexOf(gone.get()), -1);
  EXPECT_EQ(items.ItemAt(0)->Subject(), "kept");
}

TEST_F(MesgFiles, FilesDroppedWhileSuspendedComeWithOneRescan) {
  TMesgFileItems items(100ms);
  TLoadCounter view(items.View());
  Open(items, view, Dir.Path());
  // While refresh is suspended, new files must not trigger a rescan.
  items.SuspendRefresh();
  for (const char* name : {"x.eml", "y.eml", "z.eml"}) test::WriteAll(Dir / name, Message(name));
  std::this_thread::sleep_for(600ms);
  // After 600 ms nothing is listed and only the first load has been counted.
  EXPECT_EQ(items.Count(), 0);
  EXPECT_EQ(view.Loads.load(), 1);
  // Resuming brings all three files in with one rescan.
  items.ResumeRefresh();
  ASSERT_TRUE(Eventually([&] { return items.Count() == 3; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(view.Loads.load(), 2);
  // The drop target points at the listed folder, again without a trailing separator.
  EXPECT_EQ(items.QueryDropTarget().Folder + "/", Dir.Path());
}

using test::TFakeTrash;

TEST_F(MesgFiles, DeleteMovesTheFileToTheTrashAndReportsAFailedMove) {
  TFakeTrash trash;
  // The fake trash replaces the shell, and TRestore clears it again whenever this scope ends,
  // including an early return on a failed assertion.
  SetShell(&trash);
  struct TRestore {
    ~TRestore() { SetShell(nullptr); }
  } restore;
  test::WriteAll(Dir / "A.EML", Message("upper"));
  test::WriteAll(Dir / "a.eml", Message("lower"));
  TMesgFileItems items(100ms);
  TLoadCounter view(items.View());
  Open(items, view, Dir.Path());

  // With the move failing, the file is still sent to the trash, the item stays, and the status
  // text names the path, posted once.
  trash.Works = false;
  items.DeleteMessage(items.IndexOfKey("a.eml"));
  EXPECT_EQ(trash.Trashed, std::vector<std::string>{Dir / "a.eml"});
  const std::string status = WideToUtf8(items.StatusText());
  EXPECT_NE(status.find(Dir / "a.eml"), std::string::npos) << status;
  EXPECT_EQ(view.Statuses.load(), 1);

  trash.Works = true;
  // The same key is still valid, because the failed delete removed nothing.
  items.DeleteMessage(items.IndexOfKey("a.eml"));
  EXPECT_EQ(trash.Trashed.back(), Dir / "a.eml");
  ASSERT_TRUE(Eventually([&] { return items.Count() == 1; }));
  // Only the file of the other case remains, both as an item and on disk.
  EXPECT_EQ(items.ItemAt(0)->GetKey(), "A.EML");
  EXPECT_TRUE(std::filesystem::exists(Dir / "A.EML"));
}

TEST_F(MesgFiles, AMissingOrVanishedFolderGivesWayToItsNearestExistingParent) {
  test::WriteAll(Dir / "top.eml", Message("top"));
  std::filesystem::create_directories(Dir / "sub/deeper");
  test::WriteAll(Dir / "sub/deeper/low.eml", Message("low"));
  TMesgFileItems items(100ms);
  TLoadCounter view(items.View());

  // Two levels are missing, so the list settles on "sub", the nearest existing folder.
  Open(items, view, Dir / "sub/missing/further");
  EXPECT_EQ(items.Path(), Dir / "sub");
  EXPECT_EQ(items.Count(), 0);

  Open(items, view, Dir / "sub/deeper");
  ASSERT_EQ(items.Count(), 1);
  // The shown folder disappears with its parent, and the list moves up to Dir and lists its file.
  std::filesystem::remove_all(Dir / "sub");
  ASSERT_TRUE(Eventually([&] { return items.Path() + "/" == Dir.Path(); }));
  ASSERT_TRUE(Eventually([&] { return OnlySubject(items) == "top"; }));
}

TEST_F(MesgFiles, AFolderReplacedUnderItsNameIsWatchedAgain) {
  std::filesystem::create_directory(Dir / "box");
  test::WriteAll(Dir / "box/old.eml", Message("old"));
  TMesgFileItems items(100ms);
  TLoadCounter view(items.View());
  Open(items, view, Dir / "box");
  // Another folder takes the name at once, as a tool replacing it would.
  std::filesystem::create_directory(Dir / "new-box");
  test::WriteAll(Dir / "new-box/first.eml", Message("first"));
  std::filesystem::remove_all(Dir / "box");
  std::filesystem::rename(Dir / "new-box", Dir / "box");
  ASSERT_TRUE(Eventually([&] { return OnlySubject(items) == "first"; }));
  // The list keeps the same path and shows the new folder's file.
  EXPECT_EQ(items.Path(), Dir / "box");
  // A file added afterwards is seen, so the folder that now has the name is watched.
  test::WriteAll(Dir / "box/second.eml", Message("second"));
  EXPECT_TRUE(Eventually([&] { return items.Count() == 2; }));
}

}  // namespace
}  // namespace quenby
