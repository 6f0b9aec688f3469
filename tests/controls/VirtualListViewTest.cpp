// The list view on the offscreen platform, over a collection that a
// loader thread fills.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>
#include <atomic>
#include <thread>

#include "QtWait.h"
#include "controls/IndexListModel.h"
#include "controls/ItemsEvents.h"
#include "controls/VirtualListView.h"
#include "model/MultiReadSync.h"
#include "model/TestItems.h"

namespace quenby {
namespace {

using test::TIntItem;
using test::TIntItems;
using test::WaitFor;

// Test double over an integer collection. It swaps the beep for a counter, fixes the view at 600
// by 300 pixels so the viewport and visible rows are stable, and counts two things: published
// column measurements and ItemText calls.
class TIntView : public TVirtualListView {
 public:
  TIntView() : TVirtualListView(std::make_unique<TIntItems>()) {
    // Key tests count boundary beeps through Beeps rather than making a sound.
    Beep = [this] { ++Beeps; };
    resize(600, 300);
  }
  // Measuring is stopped here, while this class's ItemText override and TextCalls are still alive.
  // The measurement test shows that a measuring pass calls ItemText.
  ~TIntView() override { StopMeasuring(); }
  // The cast holds because the constructor hands the base a TIntItems. It stops holding once
  // SetItems installs another kind of collection.
  TIntItems& Ints() { return static_cast<TIntItems&>(Items()); }
  QAbstractItemModel* ItemModel() { return model(); }

  int Beeps = 0;
  // Atomic because WaitFor polls these counts while measurement passes are running.
  std::atomic<int> Published{0};
  std::atomic<int> TextCalls{0};

 protected:
  QString ItemText(const TVirtItem* item, std::int32_t column) const override {
    // ItemText is const but must count calls, and TextCalls is not mutable, so the const is cast
    // away.
    const_cast<std::atomic<int>&>(TextCalls)++;
    const auto* i = static_cast<const TIntItem*>(item);
    // Column 0 shows the key and any other column shows the value in decimal. For example, the
    // item at index 5 loaded by LoadOnWorker shows "k5" and "5".
    return column == 0 ? QString::fromStdString(i->Key) : QString::number(i->Value);
  }
  void customEvent(QEvent* event) override {
    // Counted before the base handles the event, so Published rises once per finished pass that
    // reaches the view.
    if (event->type() == EventType(WM_COLUMNS_MEASURED)) ++Published;
    TVirtualListView::customEvent(event);
  }
};

void AddColumns(TIndexListView& view, int n) {
  // Captions restart at c0 on each call. AddColumns(view, 1) followed by AddColumns(view, 2) gives
  // c0, c0, c1.
  for (int i = 0; i < n; ++i) view.Columns().Add().SetCaption(QStringLiteral("c%1").arg(i));
}

// Fills the collection from a worker in batches, as a store loader does.
void LoadOnWorker(TIntItems& items, const std::vector<std::string>& keys, int batch) {
  // The thread is joined, so every batch is in the collection on return. The view's Count only
  // catches up once the posted WM_ITEMS_CHANGED events are handled, which is why callers wait with
  // WaitFor. The by-reference capture is sound only because of the join.
  std::thread([&] {
    for (std::size_t i = 0; i < keys.size();) {
      items.BeginUpdate();
      // Each batch holds at most `batch` items, and an item's value is its index. For example,
      // 1000 keys in batches of 129 make seven full brackets plus one of 97, since 7 × 129 = 903.
      for (int b = 0; b < batch && i < keys.size(); ++b, ++i)
        items.AddValue(static_cast<int>(i))->Key = keys[i];
      items.EndUpdate();  // posts WM_ITEMS_CHANGED
    }
  }).join();
}

std::string MakeKey(const char* prefix, int i) {
  return prefix + std::to_string(i);
}

// Keys(n) gives "k0" up to "k{n-1}", so Keys(50)[20] is "k20".
std::vector<std::string> Keys(int n, const char* prefix = "k") {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back(MakeKey(prefix, i));
  return keys;
}

TEST(VirtualListView, RowsArriveFromALoaderThreadInBatches) {
  TIntView view;
  // With the Fatal mode, any inconsistent row notification during the batched inserts aborts the
  // test.
  QAbstractItemModelTester tester(view.ItemModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  AddColumns(view, 2);
  view.show();
  LoadOnWorker(view.Ints(), Keys(1000), 129);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 1000; }));
  EXPECT_EQ(view.RowText(999, 0), QStringLiteral("k999"));
  EXPECT_EQ(view.RowText(5, 1), QStringLiteral("5"));
}

TEST(VirtualListView, SelectionSurvivesAReloadByKey) {
  TIntView view;
  AddColumns(view, 2);
  view.show();
  LoadOnWorker(view.Ints(), Keys(50), 10);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 50; }));
  TVirtItem* announced = nullptr;
  view.OnSelectItem = [&](TVirtItem* item) { announced = item; };
  view.SetItemIndex(20);
  ASSERT_NE(announced, nullptr);
  EXPECT_EQ(view.SelectedKey(), "k20");
  // Reload in another order: the remembered item is gone, its key is not.
  view.Ints().Clear();
  std::vector<std::string> reversed = Keys(50);
  std::reverse(reversed.begin(), reversed.end());
  LoadOnWorker(view.Ints(), reversed, 10);
  // The reselect request is posted only after the reload has finished. The view then looks the
  // remembered key up in the new collection.
  view.Items().PostToView(WM_ITEMS_RESELECT);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 50 && view.SelectedKey() == "k20"; }));
  // With 50 keys reversed, "k20" sits at index 50 − 1 − 20 = 29.
  EXPECT_EQ(view.ItemIndex(), 29);
}

TEST(VirtualListView, PendingKeyWinsOverTheRememberedItem) {
  TIntView view;
  AddColumns(view, 1);
  LoadOnWorker(view.Ints(), Keys(10), 10);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 10; }));
  view.SetItemIndex(2);
  // The pending key and the reselect post come from a worker thread. The view applies them only
  // when it handles the event, so the test waits for the index.
  std::thread([&] {
    view.SetPendingKey("K7");  // keys match ignoring case
    view.Items().PostToView(WM_ITEMS_RESELECT);
  }).join();
  // Row 7 replaces row 2, which was selected before the pending key arrived.
  ASSERT_TRUE(WaitFor([&] { return view.ItemIndex() == 7; }));
}

TEST(VirtualListView, AStaleRowRequestCorrectsTheCount) {
  TIntView view;
  AddColumns(view, 1);
  LoadOnWorker(view.Ints(), Keys(10), 10);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 10; }));
  // The view still counts 10 rows while the collection holds 5.
  for (int i = 0; i < 5; ++i) view.Ints().Delete(0);  // no notification
  // Row 8 no longer exists, so the request yields an empty string. Per the test's name, it is this
  // request that brings the view's count down to 5.
  EXPECT_EQ(view.RowText(8, 0), QString());
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 5; }));
}

TEST(VirtualListView, ARangeSelectionChecksItsRows) {
  TIntView view;
  AddColumns(view, 1);
  view.SetMultiSelect(true);
  view.show();
  LoadOnWorker(view.Ints(), Keys(10), 10);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 10; }));
  // The anchor is row 1. The Shift-click on row 4 then selects rows 1 to 4.
  view.SetItemIndex(1);
  const QRect row4 = view.visualRect(view.ItemModel()->index(4, 0));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, row4.center());
  EXPECT_EQ(view.SelCount(), 4);
  // Rows 2 to 4 were newly selected together; row 1 was selected before.
  EXPECT_EQ(view.Items().Recount(), 3);
}

TEST(VirtualListView, KeysBeepAtTheEndsAndOnParentRows) {
  TIntView view;
  AddColumns(view, 1);
  view.show();
  std::vector<std::string> keys{"..", "a", "b"};
  LoadOnWorker(view.Ints(), keys, 3);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 3; }));
  // Row 0 is the parent entry "..". Space beeps there and checks nothing. Up from the top row
  // beeps too.
  view.SetItemIndex(0);
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_EQ(view.Beeps, 1);
  EXPECT_EQ(view.Items().Recount(), 0);
  QTest::keyClick(&view, Qt::Key_Up);
  EXPECT_EQ(view.Beeps, 2);
  view.SetItemIndex(2);
  // Space on an ordinary row checks it. Down from the last row beeps and leaves the index at 2.
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_EQ(view.Items().Recount(), 1);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(view.Beeps, 3);
  EXPECT_EQ(view.ItemIndex(), 2);
}

TEST(VirtualListView, StatusAndSentNotificationsReachTheView) {
  TIntView view;
  AddColumns(view, 1);
  LoadOnWorker(view.Ints(), Keys(5), 5);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 5; }));
  QString status;
  view.OnStatusText = [&](const QString& text) { status = text; };
  int announced = 0;
  view.OnSelectItem = [&](TVirtItem*) { ++announced; };
  view.SetItemIndex(3);
  ASSERT_EQ(announced, 1);
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    view.Items().SetStatusText(u"Read error");
    view.Items().PostToView(WM_ITEMS_STATUS);
    // SendToView waits for the GUI thread to handle the message. The GUI thread therefore has to
    // keep processing events in WaitFor before it joins the worker; joining first would wait on a
    // worker that is itself waiting on the GUI thread.
    sent = view.Items().SendToView(WM_ITEMS_SELECT_CURRENT);  // blocks until handled
  });
  ASSERT_TRUE(WaitFor([&] { return sent.load(); }));
  worker.join();
  EXPECT_EQ(status, QStringLiteral("Read error"));
  // Handling WM_ITEMS_SELECT_CURRENT announces the current item a second time.
  EXPECT_EQ(announced, 2);
}

TEST(VirtualListView, TheViewBracketHoldsRepaintsAndDeletesSelectedRows) {
  TIntView view;
  AddColumns(view, 1);
  view.SetMultiSelect(true);
  LoadOnWorker(view.Ints(), Keys(6), 6);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 6; }));
  int changed = 0;
  view.OnItemsChanged = [&] { ++changed; };
  // The view's bracket also brackets the collection, so the deletion raises OnItemsChanged only
  // once, at EndUpdate.
  view.BeginUpdate();
  EXPECT_TRUE(view.Items().IsUpdating());
  auto* sel = view.selectionModel();
  for (int row : {1, 4})
    sel->select(view.ItemModel()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view.DeleteSelected();
  view.EndUpdate();
  EXPECT_FALSE(view.Items().IsUpdating());
  EXPECT_EQ(changed, 1);
  // Deleting rows 1 and 4 leaves k0, k2, k3 and k5, so row 1 shows "k2" and row 3 shows "k5".
  EXPECT_EQ(view.Count(), 4);
  EXPECT_EQ(view.RowText(1, 0), QStringLiteral("k2"));
  EXPECT_EQ(view.RowText(3, 0), QStringLiteral("k5"));
}

TEST(VirtualListView, SelectedIndexIsTheFocusedRow) {
  TIntView view;
  AddColumns(view, 1);
  view.SetMultiSelect(true);
  LoadOnWorker(view.Ints(), Keys(10), 10);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 10; }));
  view.SetItemIndex(-1);
  EXPECT_EQ(view.SelCount(), 0);
  EXPECT_EQ(view.ItemIndex(), -1);
  auto* sel = view.selectionModel();
  sel->select(view.ItemModel()->index(1, 0),
              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  sel->select(view.ItemModel()->index(2, 0),
              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // No row has been made current yet, and ItemIndex reports row 1, the first of the two selected
  // rows.
  EXPECT_EQ(view.ItemIndex(), 1);
  sel->setCurrentIndex(view.ItemModel()->index(6, 0), QItemSelectionModel::NoUpdate);
  // Once row 6 is current, even though it is not selected, ItemIndex follows it.
  EXPECT_EQ(view.ItemIndex(), 6);
}

TEST(VirtualListView, TheMenuKeyOpensTheMenuAtTheFirstSelectedLabel) {
  TIntView view;
  AddColumns(view, 2);
  view.SetMultiSelect(true);
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  std::vector<QModelIndex> menus;
  QObject::connect(&view, &QWidget::customContextMenuRequested,
                   [&](const QPoint& at) { menus.push_back(view.indexAt(at)); });
  LoadOnWorker(view.Ints(), Keys(10), 10);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 10; }));
  QTest::keyClick(&view, Qt::Key_Menu);
  EXPECT_TRUE(menus.empty());  // nothing selected

  // Rows 5 and 6 are selected in both columns, cell (3, 1) is added, and row 8 is made current.
  // The menu opens at row 3 column 0: the topmost selected row's label, neither the current row
  // nor the earlier range.
  view.selectionModel()->select(
      QItemSelection(view.ItemModel()->index(5, 0), view.ItemModel()->index(6, 1)),
      QItemSelectionModel::Select);
  view.selectionModel()->select(view.ItemModel()->index(3, 1), QItemSelectionModel::Select);
  view.selectionModel()->setCurrentIndex(view.ItemModel()->index(8, 1),
                                         QItemSelectionModel::NoUpdate);
  QTest::keyClick(&view, Qt::Key_Menu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].row(), 3);
  EXPECT_EQ(menus[0].column(), 0);
}

TEST(VirtualListView, ColumnsAddedInsideAnUpdateBracketReachTheHeader) {
  TIntView view;
  AddColumns(view, 1);
  view.Columns().BeginUpdate();
  AddColumns(view, 2);
  view.Columns()[0].SetCaption(QStringLiteral("first"));
  // Inside the bracket the model still reports one column. The added columns and the new caption
  // wait for EndUpdate.
  EXPECT_EQ(view.ItemModel()->columnCount(), 1);
  view.Columns().EndUpdate();
  ASSERT_EQ(view.ItemModel()->columnCount(), 3);
  EXPECT_EQ(view.ItemModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("first"));
  // Column 2's caption is "c1" because the second AddColumns call restarted its numbering at c0.
  EXPECT_EQ(view.ItemModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("c1"));
}

TEST(VirtualListView, TypingAPrefixFindsTheRow) {
  TIntView view;
  AddColumns(view, 1);
  view.show();
  LoadOnWorker(view.Ints(), {"zeta", "Abacus", "other", "ABC"}, 4);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 4; }));
  view.SetItemIndex(2);
  // The search is case-insensitive and starts after the current row 2, so "ab" lands on "ABC" at
  // row 3.
  QTest::keyClicks(&view, QStringLiteral("ab"));
  EXPECT_EQ(view.ItemIndex(), 3);
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  // After the input interval has passed, the search restarts after row 3 and wraps. "zeta" at row
  // 0 does not match, so the search ends on "Abacus" at row 1.
  QTest::keyClicks(&view, QStringLiteral("ab"));  // a new search wraps to the top
  EXPECT_EQ(view.ItemIndex(), 1);
}

TEST(VirtualListView, MeasuredWidthsFollowTheContentAndRefitTheColumns) {
  TIntView view;
  AddColumns(view, 2);
  view.show();
  LoadOnWorker(view.Ints(), {"a", "b", "a much longer subject line"}, 3);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 3; }));
  const QFontMetrics fm(view.font());
  // A measured width is the text's advance plus 16 pixels, taken from the widest entry in the
  // column.
  const int wide = fm.horizontalAdvance(QStringLiteral("a much longer subject line")) + 16;
  ASSERT_TRUE(WaitFor([&] { return view.Columns()[0].ContentWidth == wide; }));
  EXPECT_EQ(view.Columns()[1].ContentWidth, fm.horizontalAdvance(QStringLiteral("2")) + 16);
  // Column 1 got its content width, column 0 the rest of the viewport.
  EXPECT_EQ(view.Columns()[1].Width(), view.Columns()[1].ContentWidth);
  // The viewport is 600 pixels wide minus the frame. Column 0 gets whatever is left after column
  // 1's content width.
  EXPECT_EQ(view.Columns()[0].Width(), view.viewport()->width() - view.Columns()[1].ContentWidth);
}

TEST(VirtualListView, ANewRequestRestartsTheMeasurementAndOnlyWholePassesArePublished) {
  TIntView view;
  AddColumns(view, 2);
  view.show();
  // 20000 keys arrive in four batches of 5000. The wait covers the first pass, which must be
  // published before the count of passes is taken.
  LoadOnWorker(view.Ints(), Keys(20000), 5000);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 20000 && view.Published >= 1; }));
  const int before = view.Published;
  view.TextCalls = 0;
  view.RequestMeasure();
  // More than 100 text calls show that the new pass is under way before the second request cuts
  // in.
  ASSERT_TRUE(WaitFor([&] { return view.TextCalls > 100; }));
  view.RequestMeasure();  // aborts the pass under way
  ASSERT_TRUE(WaitFor([&] { return view.Published == before + 1; }));
  // The extra wait checks that the aborted pass publishes nothing late.
  QTest::qWait(200);
  EXPECT_EQ(view.Published, before + 1);
}

TEST(VirtualListView, DividerDragsAreBoundByTheColumnLimits) {
  TIntView view;
  AddColumns(view, 2);
  // Before any fitting MaxWidth is 0: a drag must not snap to 0.
  view.horizontalHeader()->resizeSection(1, 300);
  EXPECT_EQ(view.Columns()[1].Width(), 300);
  view.show();
  LoadOnWorker(view.Ints(), Keys(5), 5);
  ASSERT_TRUE(WaitFor([&] { return view.Columns()[1].MinWidth() == 16 && view.Count() == 5; }));
  // A drag to 3 pixels is held at the minimum of 16, both in the header and in the column.
  view.horizontalHeader()->resizeSection(1, 3);
  EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 16);
  EXPECT_EQ(view.Columns()[1].Width(), 16);
  view.horizontalHeader()->resizeSection(1, 5000);
  // A drag beyond the limit stops at the column's content width.
  EXPECT_EQ(view.Columns()[1].Width(), view.Columns()[1].ContentWidth);
}

TEST(VirtualListView, HeaderReorderIsWrittenBackToTheColumns) {
  TIntView view;
  AddColumns(view, 3);
  int dragged = 0;
  view.OnColumnsDragged = [&] { ++dragged; };
  // Moving the first section to the end writes the visual order back to the columns as c1, c2, c0.
  view.horizontalHeader()->moveSection(0, 2);
  EXPECT_EQ(dragged, 1);
  EXPECT_EQ(view.Columns()[0].Caption(), QStringLiteral("c1"));
  EXPECT_EQ(view.Columns()[2].Caption(), QStringLiteral("c0"));
  EXPECT_EQ(view.Columns()[2].OrderTag, 0);  // still addresses its header section
}

// A collection with a loader of its own, which its destructor stops, as a
// store's collection stops its worker.
class TLoadingItems : public TIntItems {
 public:
  // Stop_ is declared before Loader_, so it is initialised before the thread that reads it starts.
  // Swapping the two declarations would let the loader read an uninitialised flag.
  TLoadingItems()
      : Loader_([this] {
          for (int i = 0; !Stop_; ++i) {
            BeginUpdate();
            AddValue(i)->Key = MakeKey("k", i);
            EndUpdate();  // posts WM_ITEMS_CHANGED
            SyncViewCount();
            // A status post follows every 64th item (i = 0, 64, 128, …), so the view sees status
            // and count messages mixed in with the change notices.
            if (i % 64 == 0) PostToView(WM_ITEMS_STATUS);
          }
        }) {}
  // The loader is stopped and joined before the base collection is destroyed, so it never adds to
  // a collection that is gone.
  ~TLoadingItems() override {
    Stop_ = true;
    Loader_.join();
  }

 private:
  std::atomic<bool> Stop_{false};
  std::thread Loader_;
};

TEST(VirtualListView, ADestroyedViewReceivesNothing) {
  auto view = std::make_unique<TIntView>();
  AddColumns(*view, 2);
  view->show();
  // The view takes ownership of the collection. Destroying the view therefore runs this
  // collection's destructor, which joins the loader.
  view->SetItems(std::make_unique<TLoadingItems>());
  ASSERT_TRUE(WaitFor([&] { return view->Count() > 100; }));
  // The loader goes on posting while the view is torn down; whatever it
  // posts after the view detached must go nowhere.
  view.reset();
  // Posts from the loader that are still queued are delivered here. The test passes if nothing
  // crashes.
  QTest::qWait(20);
}

TEST(VirtualListView, SetItemsDuringAMeasurement) {
  TIntView view;
  AddColumns(view, 2);
  view.show();
  for (int round = 0; round < 5; ++round) {
    // Each collection is filled on the GUI thread before SetItems, without update brackets.
    auto items = std::make_unique<TIntItems>();
    for (int i = 0; i < 5000; ++i) items->AddValue(i)->Key = MakeKey("row ", i);
    view.SetItems(std::move(items));
    view.RequestMeasure();
    // Only 5 ms pass before the next SetItems, so the replacement may land while the previous
    // measurement is still running.
    QTest::qWait(5);
  }
  EXPECT_EQ(view.Count(), 5000);
}

TEST(VirtualListView, AFilterShowsItsItemsInOrderAndFollowsTheCollection) {
  TIntView view;
  AddColumns(view, 2);
  view.SetMultiSelect(true);
  view.show();
  LoadOnWorker(view.Ints(), Keys(20), 20);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 20; }));
  view.SetItemIndex(7);
  int changed = 0;
  view.OnItemsChanged = [&] { ++changed; };

  // "new" has no item yet, so the hits in collection order are k3, k7 and k12, shown as rows 0 to
  // 2. k7 stays selected and moves to row 1.
  view.SetRowFilter({"k12", "k3", "k7", "new"});
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(view.Count(), 3);
  EXPECT_EQ(view.RowText(0, 0), QStringLiteral("k3"));
  EXPECT_EQ(view.RowText(2, 1), QStringLiteral("12"));
  EXPECT_EQ(view.RowText(3, 0), QString());  // past the filtered rows
  EXPECT_EQ(view.SelectedKey(), "k7");
  EXPECT_EQ(view.ItemIndex(), 1);
  // Row 2 holds k12, which sits at collection index 12. k5 is not a hit, so index 5 has no row.
  EXPECT_EQ(view.IndexOfRow(2), 12);
  EXPECT_EQ(view.RowOfIndex(5), -1);

  // A loader adds a hit and others: only the hit becomes a row.
  LoadOnWorker(view.Ints(), {"x1", "new", "x2"}, 3);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 4; }));
  EXPECT_EQ(view.RowText(3, 0), QStringLiteral("new"));

  // Row operations reach the rows' items: a range selection checks them,
  // a deletion removes them and no other.
  const auto checked = [&](std::int32_t i) {
    return static_cast<TIntItem*>(view.Ints().ItemAt(i))->Checked();
  };
  const QRect row3 = view.visualRect(view.ItemModel()->index(3, 0));
  view.SetItemIndex(1);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, row3.center());
  // Shift-clicking from row 1 to row 3 checks the items at those rows: k7, k12 and "new" at index
  // 21. Index 13 is not a hit and index 20 is not in range, so neither is checked.
  EXPECT_TRUE(checked(12) && checked(21));
  EXPECT_FALSE(checked(13) || checked(20));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                    view.visualRect(view.ItemModel()->index(2, 0)).center());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, row3.center());
  ASSERT_EQ(view.SelCount(), 2);
  // Rows 2 and 3 are k12 and "new". The collection drops from 23 items to 21, and k13 moves down
  // to index 12.
  view.DeleteSelected();
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 2; }));
  EXPECT_EQ(view.Ints().Count(), 21);
  EXPECT_EQ(view.Ints().IndexOfKey("k12"), -1);
  EXPECT_EQ(view.Ints().IndexOfKey("k13"), 12);

  // Cleared: every item again, the selected one still selected.
  view.SetItemIndex(1);
  view.ClearRowFilter();
  // With the filter cleared, all 21 items show again, and k7 is at its collection index 7.
  EXPECT_EQ(view.Count(), 21);
  EXPECT_EQ(view.SelectedKey(), "k7");
  EXPECT_EQ(view.ItemIndex(), 7);
}

// A reorder under a filter keeps the selected hit, found by its row's item
// and shown at its new row, and the rows follow the new order at once.
TEST(VirtualListView, AReorderUnderAFilterKeepsTheSelectedHit) {
  TIntView view;
  AddColumns(view, 1);
  view.show();
  LoadOnWorker(view.Ints(), Keys(20), 20);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 20; }));
  view.SetRowFilter({"k3", "k7", "k12"});
  view.SetItemIndex(0);
  ASSERT_EQ(view.SelectedKey(), "k3");
  view.KeepSelection([&] {
    {
      // The write lock covers only the value changes and is released at the end of the scope,
      // before Sort is called.
      TWriteLock write(view.Ints().Lock());
      for (std::int32_t i = 0; i < view.Ints().Count(); ++i)
        static_cast<TIntItem*>(view.Ints().ItemAt(i))->Value = 19 - i;
    }
    view.Ints().Sort();
  });
  EXPECT_EQ(view.RowText(0, 0), QStringLiteral("k12"));
  EXPECT_EQ(view.SelectedKey(), "k3");
  // The selected hit k3 is now at row 2, and it is still the only selected row.
  EXPECT_EQ(view.ItemIndex(), 2);
  EXPECT_EQ(view.SelCount(), 1);
}

// A search's hits grow batch by batch: a new set of hits that keeps the
// shown item must not announce it again (the pane would read it anew each
// time); one without it moves to the first hit and announces that.
TEST(VirtualListView, ANewFilterAnnouncesTheCurrentItemOnlyWhenItChanges) {
  TIntView view;
  AddColumns(view, 1);
  view.show();
  LoadOnWorker(view.Ints(), Keys(20), 20);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 20; }));
  view.SetRowFilter({"k7", "k12"});
  view.SetItemIndex(0);
  ASSERT_EQ(view.SelectedKey(), "k7");
  std::vector<std::string> shown;
  view.OnSelectItem = [&](TVirtItem* item) { shown.push_back(item->GetKey()); };
  struct TCase {
    std::unordered_set<std::string> Keys;
    std::vector<std::string> Shown;  // announced, in all
    std::string Selected;
    std::int32_t Row;
  } cases[] = {
      {{"k3", "k7", "k12"}, {}, "k7", 1},  // a hit above: same item, next row
      {{"k7"}, {}, "k7", 0},
      {{"k3", "k12"}, {"k3"}, "k3", 0},  // gone: the first hit instead
  };
  for (const TCase& c : cases) {
    // Adding k3 above k7 moves k7 to row 1 without a new announcement. Dropping k7 selects and
    // announces the first hit, k3.
    view.SetRowFilter(c.Keys);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(view.ItemIndex(), c.Row);
    EXPECT_EQ(view.SelCount(), 1);
    EXPECT_EQ(view.SelectedKey(), c.Selected);
    EXPECT_EQ(view.CurrentItem(), view.ItemAtRow(c.Row).get());
  }
}

// A search's hits growing as its index is built: the selected hit stays
// selected and the rows in sight stay in sight, hits coming above them.
TEST(VirtualListView, HitsAddedAndDroppedKeepTheSelectionAndTheRowsInSight) {
  TIntView view;
  AddColumns(view, 1);
  view.show();
  LoadOnWorker(view.Ints(), Keys(400), 400);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 400; }));
  std::unordered_set<std::string> hits;
  // Every fourth key is a hit, giving 100 rows, with k200 at row 50.
  for (int i = 0; i < 400; i += 4) hits.insert(MakeKey("k", i));
  view.SetRowFilter(hits);
  view.SetItemIndex(0);
  view.scrollTo(view.ItemModel()->index(50, 0), QAbstractItemView::PositionAtTop);
  ASSERT_EQ(view.VisibleRows().first, 50);
  const std::string top = view.RowText(50, 0).toStdString();
  ASSERT_EQ(top, "k200");

  // The first list adds k1, k201, k399 and k0; k0 is already a hit, so three are new. The second
  // list removes k4 and k396. That gives 100 + 3 − 2 = 101 rows.
  view.ChangeRowKeys({"k1", "k201", "k399", "k0"}, {"k4", "k396"});
  EXPECT_EQ(view.Count(), 100 + 3 - 2);  // k0 was a hit already
  const std::int32_t first = view.VisibleRows().first;
  EXPECT_EQ(view.RowText(first, 0).toStdString(), top);
  EXPECT_EQ(view.RowText(first + 1, 0), QStringLiteral("k201"));
  EXPECT_EQ(view.ItemIndex(), 0);
  EXPECT_EQ(view.SelectedKey(), "k0");
  // k1 takes row 1 under the selected k0. k0 stays at row 0 and stays selected.
  EXPECT_EQ(view.RowText(1, 0), QStringLiteral("k1"));
}

TEST(VirtualListView, AFilterWithoutHitsShowsNoRowsAndANewCollectionEndsIt) {
  TIntView view;
  AddColumns(view, 1);
  LoadOnWorker(view.Ints(), Keys(5), 5);
  ASSERT_TRUE(WaitFor([&] { return view.Count() == 5; }));
  view.SetItemIndex(2);
  int gone = 0;
  view.OnCurrentGone = [&] { ++gone; };
  // An empty filter leaves no rows. The current item is cleared and OnCurrentGone fires once.
  view.SetRowFilter({});
  EXPECT_EQ(view.Count(), 0);
  EXPECT_EQ(view.ItemIndex(), -1);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(view.CurrentItem(), nullptr);
  auto items = std::make_unique<TIntItems>();
  items->AddValue(1)->Key = "a";
  // A new collection ends the filter and shows its own single row.
  view.SetItems(std::move(items));
  EXPECT_FALSE(view.RowFilterActive());
  EXPECT_EQ(view.Count(), 1);
}

}  // namespace
}  // namespace quenby
