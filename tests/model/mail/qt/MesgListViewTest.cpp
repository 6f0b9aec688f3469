// The message list view on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <set>
#include <thread>

#include "FindDialogAnswer.h"
#include "QtWait.h"
#include "TempDir.h"
#include "TestMesgItems.h"
#include "controls/MessageForm.h"
#include "model/mail/qt/MesgEvents.h"
#include "model/mail/qt/MesgFind.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/GlobStrings.h"
#include "settings/IniFiler.h"

namespace quenby {
namespace {

using test::TTextMesgItem;
using test::WaitFor;

// Returns the subject as the key, so the view can find the same message again by subject after a
// sort, reload or deletion; the unkeyed cases of DeleteReselects use the plain base item instead.
class TKeyedItem : public TTextMesgItem {
 public:
  using TTextMesgItem::TTextMesgItem;
  std::string GetKey() const override { return std::string(Subject()); }
};

// A collection that counts the view's refresh brackets and publishes a
// folder path, as the stores' collections do.
class TRecordingItems : public TMesgItems, public TPersistent {
 public:
  // Registers one string property, "Path", so a filer that writes the view's properties also
  // writes and reads the collection's path; the settings round-trip test checks that it comes
  // back. The static local is built once, on the first call.
  static const TClassInfo& StaticInfo() {
    static const TClassInfo info = TClassBuilder<TRecordingItems>("TRecordingItems", nullptr)
                                       .String("Path", &TRecordingItems::Path)
                                       .Build();
    return info;
  }
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }
  // Defers to the base collection unless AcceptDrops is set, then only accepts; CanPaste in the
  // recording service reaches this through the view's DropTargetQuerry.
  TDropTarget QueryDropTarget() override {
    if (!AcceptDrops) return TMesgItems::QueryDropTarget();
    TDropTarget target;
    target.Accept = true;
    return target;
  }
  // Only counts and does not call the base, so the drop test can see exactly one refresh for one
  // WM_ITEMS_REFRESH notice.
  void Refresh() override { ++Refreshed; }
  // Counts and still sorts through the base, so the sort tests can check both the new row order
  // and how many sorts were run.
  void Resort() override {
    ++Resorted;
    TMesgItems::Resort();
  }
  // Runs OnSuspend synchronously inside the suspension; the deletion test uses this to hold the
  // deletion until the loader thread has inserted rows.
  void SuspendRefresh() override {
    ++Suspended;
    if (OnSuspend) OnSuspend();
  }
  void ResumeRefresh() override {
    ++Resumed;
    TMesgItems::ResumeRefresh();
  }
  // Keyed by subject, so the view can reselect by it; unkeyed as in a
  // mailbox.
  TMesgItem* AddMessage(const std::string& subject, TMesgFlags flags = mfSeen, TDateTime sent = 0,
                        bool keyed = true) {
    // The item gets the subject both through its constructor and through SetSubject. AddSorted
    // puts it in the collection's sort order; the view only shows it after SyncViewCount, a posted
    // notice or, as one test expects, the collection's own notice.
    auto* item = keyed ? new TKeyedItem(this, subject) : new TTextMesgItem(this, subject);
    item->SetSubject(subject);
    item->Flags = flags;
    item->DateSent = sent;
    AddSorted(item);
    return item;
  }

  // Empty by default, so a suspension is only counted.
  std::function<void()> OnSuspend;
  bool AcceptDrops = false;
  // These counters start at zero in each fixture; tests compare absolute values or reset them
  // first, as Resorted is reset before the sort-count test.
  int Refreshed = 0;
  int Resorted = 0;
  // Published through StaticInfo, so it travels with the view's settings.
  std::string Path;
  int Suspended = 0;
  int Resumed = 0;
};

// The drag-and-drop service stand-in: records what the view asks of it.
class TRecordingService : public IMesgDragService, public IMesgDragSink {
 public:
  // Idle set to false represents a drag under way; the edit test expects CanCopy to be refused
  // then.
  bool IsIdle() const override { return Idle; }
  // Returns this object, so files handed to the sink are recorded in Files of the same service.
  IMesgDragSink& DragSink() override { return *this; }
  void Clear() override { Files.clear(); }
  void AddFile(TDragFile file) override { Files.push_back(file.Name); }
  // Writes "files" or "virtual" plus "cut" or "copy", e.g. "files cut" for a cut from a
  // message-file store, so tests can compare one string per call.
  void CopyToClipboard(TMesgListView&, bool realFiles, bool move) override {
    Clipboard = std::string(realFiles ? "files" : "virtual") + (move ? " cut" : " copy");
  }
  // Overwrites Clipboard as well, so the drag test can tell a drag start from nothing having
  // happened yet.
  void StartDrag(TMesgListView&, bool realFiles) override {
    Clipboard = realFiles ? "drag files" : "drag virtual";
  }
  // Pasting needs both something on the clipboard and a collection that accepts drops; either one
  // alone is refused, as the edit test checks step by step.
  bool CanPaste(TMesgListView& target) override {
    return HasClip && target.DropTargetQuerry().Accept;
  }
  void Paste(TMesgListView&) override { ++Pastes; }
  void ClearDragData() override { ++Cleared; }
  void SetDropTarget(TMesgListView&, bool) override {}

  bool Idle = true;
  bool HasClip = false;
  std::vector<std::string> Files;
  std::string Clipboard;
  int Pastes = 0;
  int Cleared = 0;
};

class MesgListViewTest : public ::testing::Test {
 protected:
  // The English language file gives the header captions and the "not found" message the English
  // text the tests compare against; TearDownTestSuite clears the global strings again after the
  // suite.
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  static void TearDownTestSuite() { SetGlobStrings(nullptr); }
  // The fixture keeps a raw pointer after moving ownership into View; it stays valid as long as
  // View, which lives as long as the fixture. The size gives the rows a visible area for the mouse
  // test.
  void SetUp() override {
    auto items = std::make_unique<TRecordingItems>();
    Items = items.get();
    View.SetItems(std::move(items));
    View.resize(700, 400);
  }
  // Services are locals of the tests, so the global pointer is cleared before they go out of
  // scope.
  void TearDown() override { SetMesgDragService(nullptr); }

  // SyncViewCount brings the view's row count to the collection's, and processEvents delivers the
  // notices posted meanwhile.
  void Sync() {
    Items->SyncViewCount();
    QCoreApplication::processEvents();
  }
  // Reads through the model with the given role; a missing value becomes an empty QString.
  QString Cell(int row, int column, int role = Qt::DisplayRole) {
    return View.model()->data(View.model()->index(row, column), role).toString();
  }
  QString Header(int column) {
    return View.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  // Joins column 0 with a trailing comma after each row, e.g. "a,b," for two rows and "" for none.
  std::string Column0() {
    std::string out;
    for (int row = 0; row < View.Count(); ++row) out += Cell(row, 0).toStdString() + ",";
    return out;
  }
  // Each row is added as a one-cell range; the Rows flag widens them to whole rows, and
  // ClearAndSelect replaces any earlier selection.
  void Select(const std::vector<int>& rows) {
    QItemSelection selection;
    for (const int row : rows)
      selection.select(View.model()->index(row, 0), View.model()->index(row, 0));
    View.selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  TMesgListView View;
  TRecordingItems* Items = nullptr;
};

TEST_F(MesgListViewTest, HeaderCaptionsCellsAndFonts) {
  // The fatal tester checks the model's consistency on every change for the whole test.
  QAbstractItemModelTester tester(View.model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(Header(0), QStringLiteral("Subject"));
  EXPECT_EQ(Header(1), QStringLiteral("From"));
  EXPECT_EQ(Header(2), QStringLiteral("From address"));
  TMailColumnsList columns;
  // Two flag columns among the four show that flag columns have no header caption.
  for (const TMailColumnType type : {mcSubject, mcSeen, mcSize, mcDraft}) columns.AddColumn(type);
  View.SetColumns(columns);
  ASSERT_EQ(View.model()->columnCount(), 4);
  EXPECT_EQ(Header(1), QString());  // flag columns have no caption
  EXPECT_EQ(Header(2), QStringLiteral("Size"));
  EXPECT_EQ(Header(3), QString());

  Items->AddMessage("read", mfSeen)->Size = 1200;
  Items->AddMessage("unread", 0);
  Items->AddMessage("draft", mfSeen | mfDraft);
  Items->AddMessage("unread draft", mfDraft);
  Sync();
  // Rows come out by subject although they were added in another order, since the default sort is
  // by subject.
  ASSERT_EQ(Column0(), "draft,read,unread,unread draft,");
  EXPECT_EQ(Cell(1, 2), QStringLiteral("1200"));
  EXPECT_EQ(Cell(1, 1), QString());
  struct TFontRow {
    int Row;
    bool Bold, Italic;
  };
  // Going by the flags: the seen draft is italic, the seen message plain, the unread one bold and
  // the unread draft bold and italic.
  for (const TFontRow& r : {TFontRow{0, false, true}, TFontRow{1, false, false},
                            TFontRow{2, true, false}, TFontRow{3, true, true}}) {
    const QVariant font = View.model()->data(View.model()->index(r.Row, 0), Qt::FontRole);
    // An invalid font value means the view's own font is used, which is neither bold nor italic
    // here.
    const QFont f = font.isValid() ? font.value<QFont>() : View.font();
    EXPECT_EQ(f.bold(), r.Bold) << r.Row;
    EXPECT_EQ(f.italic(), r.Italic) << r.Row;
  }
}

TEST_F(MesgListViewTest, SortSettingsReorderTheRowsAndKeepTheSelection) {
  Items->AddMessage("b", mfSeen, 3);
  Items->AddMessage("c", mfSeen, 1);
  Items->AddMessage("a", mfSeen, 2);
  Sync();
  EXPECT_EQ(Column0(), "a,b,c,");
  View.SetItemIndex(0);  // "a"
  // By DateSent, c(1), a(2), b(3) give "c,a,b,"; inverting gives "b,a,c,". The selected "a" stays
  // selected through both sorts.
  View.SetMessageSort(msDateSent);
  EXPECT_EQ(Column0(), "c,a,b,");
  EXPECT_EQ(View.MesgName(), "a");
  View.SetInvertSort(true);
  EXPECT_EQ(Column0(), "b,a,c,");
  // msColumns follows the column list, the user's header order included.
  View.SetMessageSort(msColumns);
  // The default columns start with the subject, so msColumns sorts by subject, inverted: c, b, a.
  EXPECT_EQ(Column0(), "c,b,a,");  // inverted subject
  TMailColumnsList columns;
  columns.AddColumn(mcDateSent);
  columns.AddColumn(mcSubject);
  View.SetColumns(columns);
  const auto subjects = [&] {
    std::string out;
    for (int i = 0; i < Items->Count(); ++i) out += Items->ItemAt(i)->Subject();
    return out;
  };
  // With DateSent as the first column the order is by date, inverted: b(3), a(2), c(1), read from
  // the collection itself.
  EXPECT_EQ(subjects(), "bac");  // by DateSent first, inverted
  View.SetInvertSort(false);
  EXPECT_EQ(subjects(), "cab");
  View.SetDateTimeDetails(ddOnlyDate);
  // Column 0 now shows DateSent, and row 0 is "c" with DateSent 1, so its cell must equal the
  // date-only text of the value 1.
  EXPECT_EQ(Cell(0, 0), QString::fromStdU16String(MesgDateToStr(ddOnlyDate, 1)));
}

TEST_F(MesgListViewTest, AMessageAddedOutsideALoadOrADropIsShown) {
  Items->AddMessage("b");
  Sync();
  // A single add after the list is shown: only the list's own notice can
  // bring it to the view.
  Items->AddMessage("a");
  // No Sync here: WaitFor keeps processing events until the collection's notice has grown the view
  // to two rows.
  EXPECT_TRUE(WaitFor([&] { return View.Count() == 2; })) << View.Count();
  EXPECT_EQ(Column0(), "a,b,");
}

TEST_F(MesgListViewTest, BothSortSettingsTogetherSortOnce) {
  Items->AddMessage("b", mfSeen, 3);
  Items->AddMessage("a", mfSeen, 2);
  Sync();
  Items->Resorted = 0;
  // One call changes both the sort field and the direction yet runs one sort; the same settings
  // again run none, and flipping only the direction runs one more.
  View.SetSortOrder(msDateSent, true);
  EXPECT_EQ(Items->Resorted, 1);
  EXPECT_EQ(Column0(), "b,a,");
  View.SetSortOrder(msDateSent, true);
  EXPECT_EQ(Items->Resorted, 1) << "unchanged: no sort";
  View.SetSortOrder(msDateSent, false);
  EXPECT_EQ(Items->Resorted, 2);
}

// A list too long to sort between two events is sorted on a worker: the
// window goes on answering and shows the old order until the new one is
// swapped in, the same messages selected and focused; a header click takes
// the same way.
TEST_F(MesgListViewTest, ALongListSortsOnAWorkerAndKeepsTheSelection) {
  // The sort field is set before loading, so the loaded order is by date and differs from the
  // subject order the test then asks for.
  View.SetMessageSort(msDateSent);
  // More rows than kBackgroundSortFrom, so the collection must hand the sort to a worker.
  constexpr int kCount = TMesgItems::kBackgroundSortFrom + 2000;
  for (int i = 0; i < kCount; ++i) {
    auto item = std::make_unique<TKeyedItem>(Items, std::string());
    // The subject number is scrambled from the index, so the subject order differs from the date
    // order.
    item->SetSubject("m" + std::to_string(100000 + i * 7919 % kCount));
    item->DateSent = i;
    Items->AddLoaded(std::move(item));
  }
  // Items added with AddLoaded reach the collection only at FlushLoaded.
  Items->FlushLoaded();
  Sync();
  ASSERT_EQ(View.Count(), kCount);
  Select({5, 6, 900});
  // NoUpdate moves the focus to row 6 without touching the three selected rows.
  View.selectionModel()->setCurrentIndex(View.model()->index(6, 0), QItemSelectionModel::NoUpdate);
  const auto selected = [&] {
    std::set<std::string> subjects;
    for (int row = 0; row < View.Count(); ++row)
      if (View.IsSelected(row)) subjects.insert(Cell(row, 0).toStdString());
    return subjects;
  };
  const std::set<std::string> before = selected();
  const QString focused = Cell(6, 0), first = Cell(0, 0);
  int ticks = 0;
  QTimer tick;
  // The timer only counts ticks while a sort is pending, so a nonzero count proves the event loop
  // ran during the worker's sort.
  QObject::connect(&tick, &QTimer::timeout, [&] { ticks += Items->SortPending() ? 1 : 0; });
  tick.start(1);

  // Inverted subject sort: the highest subject must come first once the worker is done.
  View.SetSortOrder(msSubject, true);
  EXPECT_TRUE(Items->SortPending());
  EXPECT_EQ(Cell(0, 0), first) << "the old order shows meanwhile";
  // The timeout of 120000 ms allows for slow machines; the selection and focus are compared by
  // subject, not by row.
  ASSERT_TRUE(WaitFor([&] { return !Items->SortPending(); }, 120000));
  EXPECT_GT(ticks, 0) << "events were handled while the worker sorted";
  EXPECT_EQ(Cell(0, 0), QString::fromStdString("m" + std::to_string(100000 + kCount - 1)));
  EXPECT_EQ(selected(), before);
  EXPECT_EQ(Cell(View.currentIndex().row(), 0), focused);

  // Clicking the subject header flips the direction to ascending, so the sort from index 0,
  // "m100000", comes first.
  View.ClickHeader(0);  // by subject, now ascending
  EXPECT_TRUE(Items->SortPending());
  ASSERT_TRUE(WaitFor([&] { return !Items->SortPending(); }, 120000));
  EXPECT_EQ(Cell(0, 0), QStringLiteral("m100000"));
  EXPECT_EQ(selected(), before);
  EXPECT_EQ(Cell(View.currentIndex().row(), 0), focused);
}

TEST_F(MesgListViewTest, AHeaderDraggedByTheUserReordersTheColumnsAndTheirSort) {
  Items->AddMessage("b")->SetFromEMail("x@a");
  Items->AddMessage("a")->SetFromEMail("y@a");
  Sync();
  View.SetMessageSort(msColumns);
  EXPECT_EQ(Column0(), "a,b,");
  // Moves the visual section, not the model column: the column list follows the visual order, so
  // msColumns now sorts by address first, and "x@a" puts "b" before "a".
  View.horizontalHeader()->moveSection(2, 0);  // the address first
  EXPECT_EQ(View.Columns().Types(), (std::vector{mcFromEmail, mcSubject, mcFromRealName}));
  EXPECT_EQ(Column0(), "b,a,");  // logical column 0 is still the subject
  // Header captions are looked up by logical column, so column 2 keeps its caption after the move.
  EXPECT_EQ(Header(2), QStringLiteral("From address"));
}

TEST_F(MesgListViewTest, EditOperationsNeedTheServiceAndAWritableStore) {
  Items->AddMessage("a");
  Items->AddMessage("b");
  Sync();
  // Row 1 is "b"; deleting and selecting all need no drag service.
  View.SetItemIndex(1);
  EXPECT_TRUE(View.CanDelete());
  EXPECT_TRUE(View.CanSelectAll());
  // No service: nothing that needs one is offered.
  EXPECT_FALSE(View.CanCopy());
  EXPECT_FALSE(View.CanCut());
  EXPECT_FALSE(View.CanPaste());

  TRecordingService service;
  SetMesgDragService(&service);
  EXPECT_TRUE(View.CanCopy());
  EXPECT_TRUE(View.CanCut());
  EXPECT_FALSE(View.CanPaste());  // nothing on the clipboard
  service.HasClip = true;
  EXPECT_FALSE(View.CanPaste());  // the collection refuses drops
  // A message-file store offers real files, so the cut is recorded as "files cut" and the selected
  // message is handed over as "b.eml".
  View.StoreKind = TMesgListView::kMessageFiles;
  View.Cut();
  EXPECT_EQ(service.Clipboard, "files cut");
  EXPECT_EQ(service.Files, std::vector<std::string>{"b.eml"});
  ASSERT_EQ(View.DragList().size(), 1u);
  EXPECT_EQ(View.DragList()[0]->Subject(), "b");

  service.Idle = false;  // a drag under way
  EXPECT_FALSE(View.CanCopy());
  service.Idle = true;
  // With this store kind only copying is offered: the copy goes out as virtual files, and
  // DeleteSelection leaves both messages.
  View.StoreKind = TMesgListView::kOutlookExpress;
  EXPECT_TRUE(View.CanCopy());
  EXPECT_FALSE(View.CanCut());
  EXPECT_FALSE(View.CanDelete());
  View.Copy();
  EXPECT_EQ(service.Clipboard, "virtual copy");
  View.DeleteSelection();
  EXPECT_EQ(Items->Count(), 2);

  // A memory store whose collection accepts drops, with something on the clipboard, makes paste
  // possible, and Paste reaches the service once.
  View.StoreKind = TMesgListView::kMemoryStore;
  Items->AcceptDrops = true;
  EXPECT_TRUE(View.CanPaste());
  View.Paste();
  EXPECT_EQ(service.Pastes, 1);
}

TEST_F(MesgListViewTest, ADragStartsThroughTheServiceOnceTheMouseMovesFarEnough) {
  TRecordingService service;
  SetMesgDragService(&service);
  Items->AddMessage("a");
  Items->AddMessage("b");
  Sync();
  // The view is shown, so visualRect gives real coordinates for the mouse events.
  View.show();
  const QPoint row1 = View.visualRect(View.model()->index(1, 0)).center();
  QTest::mousePress(View.viewport(), Qt::LeftButton, Qt::NoModifier, row1);
  // One pixel is less than the start-drag distance, so no drag starts yet.
  QTest::mouseMove(View.viewport(), row1 + QPoint(1, 0));
  EXPECT_EQ(service.Clipboard, "");  // not yet a drag
  // Moving past QApplication::startDragDistance starts the drag through the service; with the
  // default store kind the test expects virtual files holding the pressed row "b".
  QTest::mouseMove(View.viewport(), row1 + QPoint(QApplication::startDragDistance() + 2, 0));
  EXPECT_EQ(service.Clipboard, "drag virtual");
  ASSERT_EQ(View.DragList().size(), 1u);
  EXPECT_EQ(View.DragList()[0]->Subject(), "b");
  // Releasing ends the press left open by the test.
  QTest::mouseRelease(View.viewport(), Qt::LeftButton, Qt::NoModifier, row1);
}

// A loader inserts rows before the selected ones while they are deleted:
// exactly the selected messages must go, although their rows shift.
TEST_F(MesgListViewTest, DeleteWhileALoaderInsertsRemovesExactlyTheSelection) {
  constexpr int kItems = 2000;
  char name[16];
  for (int i = 0; i < kItems; ++i) {
    std::snprintf(name, sizeof name, "m%04d", i);
    Items->AddMessage(name);
  }
  Sync();
  std::vector<int> rows;
  std::set<std::string> selected;
  // Rows 5, 15, ..., 1995: 200 rows, recorded by subject since their rows will shift.
  for (int row = 5; row < kItems; row += 10) {
    rows.push_back(row);
    selected.emplace(Items->ItemAt(row)->Subject());
  }
  Select(rows);
  ASSERT_EQ(View.SelCount(), static_cast<int>(rows.size()));

  // The deletion suspends refreshes once the selection is resolved; from
  // there on the loader inserts, a hundred rows before the first deletion.
  std::atomic<bool> go{false}, stop{false};
  std::atomic<int> inserted{0};
  // Runs on the main thread inside DeleteSelection: it lets the loader start and spins until 100
  // rows are inserted before any deletion happens.
  Items->OnSuspend = [&] {
    go = true;
    while (inserted < 100) std::this_thread::yield();
  };
  // Each "a" subject sorts before every "m" row, so each insertion shifts all selected rows down
  // by one.
  std::thread loader([&] {
    while (!go) std::this_thread::yield();
    char early[16];
    for (int i = 0; !stop; ++i) {
      std::snprintf(early, sizeof early, "a%06d", i);
      Items->AddMessage(early);  // sorts before every "m" row
      ++inserted;
    }
  });
  // The loader keeps inserting until the deletion returns, so rows may arrive during the deletion
  // as well.
  View.DeleteSelection();
  stop = true;
  loader.join();

  // 2000 - 200 + inserted, e.g. 1800 + 150 if 150 rows were inserted in all.
  EXPECT_EQ(Items->Count(), kItems - static_cast<int>(rows.size()) + inserted);
  int left = 0;
  for (int i = 0; i < Items->Count(); ++i) {
    const std::string_view subject = Items->ItemAt(i)->Subject();
    EXPECT_EQ(selected.count(std::string(subject)), 0u) << subject;
    if (subject[0] == 'm') ++left;
  }
  // Only the 1800 unselected "m" rows are left, however many "a" rows arrived.
  EXPECT_EQ(left, kItems - static_cast<int>(rows.size()));
  EXPECT_EQ(Items->Suspended, 1);
  EXPECT_EQ(Items->Resumed, 1);
}

TEST_F(MesgListViewTest, DropBracketsAndAMovedDragDeleteTheDraggedMessages) {
  TRecordingService service;
  SetMesgDragService(&service);
  Items->AddMessage("b");
  Items->AddMessage("c");
  Items->AddMessage("d");
  Sync();
  View.SetItemIndex(1);  // "c"
  // Copy fills the drag list with the selected "c", which a later move must delete.
  View.Copy();
  ASSERT_EQ(View.DragList().size(), 1u);

  // The test expects one suspension for WM_DROP_STARTED and no resume until WM_DROP_FINISHED
  // arrives.
  QCoreApplication::postEvent(&View, new TMesgNotifyEvent(WM_DROP_STARTED));
  QCoreApplication::processEvents();
  EXPECT_EQ(Items->Suspended, 1);
  EXPECT_EQ(Items->Resumed, 0);
  QCoreApplication::postEvent(&View, new TMesgNotifyEvent(WM_DROP_FINISHED));
  QCoreApplication::postEvent(&View, new TMesgNotifyEvent(WM_ITEMS_REFRESH));
  QCoreApplication::processEvents();
  EXPECT_EQ(Items->Resumed, 1);
  EXPECT_EQ(Items->Refreshed, 1);

  // A copy: nothing happens, not even the clearing.
  QCoreApplication::postEvent(&View, new TMesgNotifyEvent(WM_DRAG_DONE, 0, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(Items->Count(), 3);
  EXPECT_EQ(service.Cleared, 0);
  // Rows arrive before the dragged one; the move still deletes "c" only.
  Items->AddMessage("a");
  // "a" now sorts before "c", so the dragged message's row has shifted; WaitFor processes this
  // notice until the count is back to 3.
  QCoreApplication::postEvent(&View, new TMesgNotifyEvent(WM_DRAG_DONE, 0x101, 1));
  ASSERT_TRUE(WaitFor([&] { return Items->Count() == 3; }));
  EXPECT_EQ(Column0(), "a,b,d,");
  EXPECT_EQ(service.Cleared, 1);
  // After the move the test expects the service's drag data cleared once and the view's drag list
  // empty.
  EXPECT_TRUE(View.DragList().empty());
}

TEST_F(MesgListViewTest, SettingsRoundTripThroughTheWindowsSection) {
  test::TTempDir dir;
  Items->AddMessage("x");
  Items->AddMessage("y");
  Items->Path = "/mail/inbox";
  Sync();
  View.SetItemIndex(1);
  View.SetMessageSort(msFrom);
  View.SetInvertSort(true);
  View.SetDateTimeDetails(ddOnlyTime);
  TMailColumnsList columns;
  columns.AddColumn(mcSize);
  columns.AddColumn(mcSubject);
  View.SetColumns(columns);
  {
    // The filer is scoped so the file is written and closed before a second filer reads it.
    TIniFiler filer(dir / "o.ini");
    filer.SetSection("TaskForm 0");
    filer.WriteProperties(&View);
    filer.UpdateFile();
  }
  // A fresh view with its own recording collection, so every value checked below can only come
  // from the file.
  TMesgListView back;
  auto items = std::make_unique<TRecordingItems>();
  TRecordingItems* backItems = items.get();
  back.SetItems(std::move(items));
  TIniFiler filer(dir / "o.ini");
  filer.SetSection("TaskForm 0");
  filer.ReadProperties(&back);
  EXPECT_EQ(back.MessageSort(), msFrom);
  EXPECT_TRUE(back.InvertSort());
  EXPECT_EQ(back.DateTimeDetails(), ddOnlyTime);
  EXPECT_EQ(back.Columns().Types(), (std::vector{mcSize, mcSubject}));
  EXPECT_EQ(backItems->Path, "/mail/inbox");
  // The sort setting reaches the new collection's sort order, not only the view.
  EXPECT_EQ(backItems->SortOrder().MessageSort, msFrom);
  // The key waits for the reload.
  backItems->AddMessage("x");
  // Adds the message the first view had selected; the view reselects it by key once
  // WM_ITEMS_RESELECT is handled.
  backItems->AddMessage(View.MesgName());
  backItems->SyncViewCount();
  QCoreApplication::processEvents();
  backItems->PostToView(WM_ITEMS_RESELECT);
  ASSERT_TRUE(WaitFor([&] { return back.MesgName() == View.MesgName(); }));
}

TEST_F(MesgListViewTest, SelectingAndOpeningAnnounceTheMessage) {
  Items->AddMessage("one");
  Items->AddMessage("two");
  Sync();
  std::string selected, opened;
  View.OnSelectMesg = [&](TMesgListView* sender, TMesgItem* item) {
    EXPECT_EQ(sender, &View);
    selected = item->Subject();
  };
  View.OnOpenMesg = [&](TMesgListView*, TMesgItem* item) { opened = item->Subject(); };
  // Selecting by index announces the message through OnSelectMesg at once.
  View.SetItemIndex(1);
  EXPECT_EQ(selected, "two");
  View.setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the Return key synchronously, so OnOpenMesg has run when the check follows.
  QCoreApplication::sendEvent(&View, &enter);
  EXPECT_EQ(opened, "two");
}

// One deletion case: its test name, whether the items are keyed, the row deleted and the subject
// expected selected afterwards.
struct TDeleteCase {
  const char* Name;
  bool Keyed;
  int Row;
  const char* Selected;  // the message selected and announced afterwards
};

class DeleteReselects : public MesgListViewTest,
                        public ::testing::WithParamInterface<TDeleteCase> {};

// The row that took the deleted message's place is selected and announced,
// so the pane follows; after the last row, the new last row.
TEST_P(DeleteReselects, TheRowThatTookItsPlace) {
  const TDeleteCase& c = GetParam();
  // Four messages a to d; the mailbox store kind allows deleting.
  for (const char* subject : {"a", "b", "c", "d"}) Items->AddMessage(subject, mfSeen, 0, c.Keyed);
  Sync();
  std::string announced;
  View.OnSelectMesg = [&](TMesgListView*, TMesgItem* item) { announced = item->Subject(); };
  View.StoreKind = TMesgListView::kMailboxStore;
  View.SetItemIndex(c.Row);
  View.Delete();
  EXPECT_EQ(Items->Count(), 3);
  EXPECT_EQ(View.Count(), 3);
  // Keyed middle: deleting "b" selects "c"; deleting the last "d" selects the new last "c";
  // unkeyed, deleting "c" at row 2 selects "d", the row that took its place.
  ASSERT_GE(View.ItemIndex(), 0);
  EXPECT_EQ(Cell(View.ItemIndex(), 0).toStdString(), c.Selected);
  EXPECT_EQ(announced, c.Selected);
  EXPECT_EQ(View.SelCount(), 1);
}

// The last argument names each instance after its Name field, e.g.
// "Rows/DeleteReselects.TheRowThatTookItsPlace/Middle".
INSTANTIATE_TEST_SUITE_P(Rows, DeleteReselects,
                         ::testing::Values(TDeleteCase{"Middle", true, 1, "c"},
                                           TDeleteCase{"Last", true, 3, "c"},
                                           TDeleteCase{"First", true, 0, "b"},
                                           TDeleteCase{"UnkeyedMiddle", false, 2, "d"},
                                           TDeleteCase{"UnkeyedLast", false, 3, "c"}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(MesgFind, TheNextRowAfterTheSelectedOneWrapsOnce) {
  // Builds a row predicate that matches only the listed rows.
  const auto rows = [](std::vector<int> matching) {
    return [matching](std::int32_t row) {
      return std::find(matching.begin(), matching.end(), row) != matching.end();
    };
  };
  // The arguments are the row count, the selected row and the predicate; the search starts after
  // the selected row and wraps to the top once.
  EXPECT_EQ(FindNextMesgRow(5, 1, rows({1, 3})), 3);
  EXPECT_EQ(FindNextMesgRow(5, 3, rows({1, 3})), 1) << "wraps to the top";
  // The selected row itself is checked last, so it is found when it is the only match.
  EXPECT_EQ(FindNextMesgRow(5, 3, rows({3})), 3) << "back to the selected row itself";
  EXPECT_EQ(FindNextMesgRow(5, -1, rows({0})), 0) << "nothing selected: from the top";
  EXPECT_EQ(FindNextMesgRow(5, 4, rows({0})), 0);
  EXPECT_EQ(FindNextMesgRow(5, 2, rows({})), -1);
  // With no rows there is nothing to search, even for a predicate that matches row 0.
  EXPECT_EQ(FindNextMesgRow(0, -1, rows({0})), -1);
}

TEST_F(MesgListViewTest, FindSearchesTheVisibleFieldsAndSaysWhenNothingMatches) {
  // Each message is added through AddMessage, then its other fields are set under the collection's
  // write lock.
  const auto add = [&](const char* subject, const char* from, const char* address, const char* to) {
    TMesgItem* item = Items->AddMessage(subject);
    TWriteLock write(Items->Lock());
    item->SetFromRealName(from);
    item->SetFromEMail(address);
    item->SetToRealName(to);
  };
  add("a Report", "Ann", "ann@x.org", "Bob");
  add("b lunch", "Carl", "carl@report.net", "Dora");
  add("c Привет", "Eve", "eve@x.org", "Reporters");
  add("d other", "Fay", "fay@x.org", "Gus");
  Sync();
  QStringList shown;
  // Records each message box's text and answers with its default result, so no box waits for a
  // user.
  SetMessageBoxAnswerer([&](const TTntMessageForm& box) {
    shown.push_back(box.MessageLabel()->text());
    return box.DefaultResult();
  });
  int asked = 0;
  test::AnswerFindDialog([&](QString& text, TFindOptions& options) {
    ++asked;
    text = QStringLiteral("REPORT");
    options.MatchCase = false;
    return true;
  });
  // Clears both answerers when the test's scope ends, so later tests see no recorded answers.
  struct TRestore {
    ~TRestore() {
      SetDialogAnswerer({});
      SetMessageBoxAnswerer({});
    }
  } restore;

  EXPECT_TRUE(View.CanSearch());
  View.SetItemIndex(0);
  View.FindNext();  // before any search: the dialog
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(View.ItemIndex(), 1) << "the sender's address";
  View.FindNext();
  EXPECT_EQ(View.ItemIndex(), 2) << "the recipient's name";
  View.FindNext();
  // From row 2, row 3 does not match, so the search wraps and finds "a Report" at row 0.
  EXPECT_EQ(View.ItemIndex(), 0) << "wrapped to the subject";
  EXPECT_EQ(asked, 1);

  EXPECT_TRUE(View.FindString(QStringLiteral("привет")));
  EXPECT_EQ(View.ItemIndex(), 2) << "caseless beyond ASCII";

  test::AnswerFindDialog([&](QString& text, TFindOptions& options) {
    text = QStringLiteral("Report");
    options.MatchCase = true;
    return true;
  });
  View.Find();
  // Find starts after the selected row 2: row 3 does not match and the wrap reaches "a Report" at
  // row 0 before row 2's "Reporters".
  EXPECT_EQ(View.ItemIndex(), 0) << "case as the option says: only the subject";
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_FALSE(View.FindString(QStringLiteral("nowhere")));
  EXPECT_EQ(View.ItemIndex(), 0) << "the selection stays";
  // A failed search shows one message box quoting the text and leaves the selection where it was.
  EXPECT_EQ(shown, QStringList{QStringLiteral("\"nowhere\" was not found.")});
}

TEST_F(MesgListViewTest, SelectAllSelectsEveryRowWithoutCheckingThem) {
  for (const char* subject : {"a", "b", "c", "d", "e"}) Items->AddMessage(subject);
  Sync();
  View.SetItemIndex(1);
  ASSERT_TRUE(View.CanSelectAll());
  View.SelectAll();
  EXPECT_EQ(View.SelCount(), 5);
  View.SetItemIndex(0);
  View.setFocus();
  // Ctrl+A goes to Qt's own select all and, like SelectAll, selects all five rows.
  QTest::keyClick(&View, Qt::Key_A, Qt::ControlModifier);  // Qt's own select all
  EXPECT_EQ(View.SelCount(), 5);
  const auto checked = [&] {
    int n = 0;
    for (int i = 0; i < Items->Count(); ++i) n += Items->ItemAt(i)->Checked() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(checked(), 0);
  // A range the user selects still checks its items.
  View.ClearSelection();
  // A range selected through the selection model checks rows 1 to 3, unlike both kinds of select
  // all.
  View.selectionModel()->select(
      QItemSelection(View.model()->index(1, 0), View.model()->index(3, 0)),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(checked(), 3);
}

}  // namespace
}  // namespace quenby
