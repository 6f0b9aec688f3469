#include "controls/VirtualListView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "controls/IndexListModel.h"
#include "controls/ItemsEvents.h"
#include "controls/Reselect.h"

namespace quenby {

TVirtualListView::TVirtualListView(std::unique_ptr<TVirtItems> items, QWidget* parent)
    : TIndexListView(parent), Items_(items ? std::move(items) : std::make_unique<TVirtItems>()) {
  Beep = [] { QApplication::beep(); };
  Items_->View().Attach(&Poster_);
  SyncViewCount();
}

TVirtualListView::~TVirtualListView() {
  // Nothing reaches the view once it is detached, and the measuring thread
  // must stop before the collection it reads goes.
  Items_->View().Detach();
  StopMeasuring();
}

void TVirtualListView::SetItems(std::unique_ptr<TVirtItems> items) {
  TIndexListView::SetItemCount(0);
  PauseMeasuring();  // the measuring thread may be reading the old collection
  Items_->View().Detach();
  {
    std::lock_guard guard(ViewLock_);
    CurrentItem_ = nullptr;
  }
  Items_ = items ? std::move(items) : std::make_unique<TVirtItems>();
  Items_->View().Attach(&Poster_);
  {
    // The keys of a search name items of the old collection.
    std::lock_guard guard(RowLock_);
    Filter_.Clear();
  }
  SyncViewCount();
}

void TVirtualListView::SyncViewCount() {
  std::int32_t rows;
  {
    TReadLock read(Items_->Lock());
    std::lock_guard guard(RowLock_);
    Filter_.Update(*Items_);
    rows = Filter_.RowCount(Items_->RawCount());
  }
  TIndexListView::SetItemCount(rows);
}

TItemRef<TVirtItem> TVirtualListView::ItemAtRow(std::int32_t row) const {
  const std::int32_t index = IndexOfRow(row);
  // A row past the filtered ones: the view's count is stale, and the next
  // count event repairs it.
  if (index < 0 && row >= 0) return TItemRef<TVirtItem>(nullptr);
  return TItemRef<TVirtItem>(Items_->AcquireItemAt(index));
}

std::int32_t TVirtualListView::IndexOfRow(std::int32_t row) const {
  std::lock_guard guard(RowLock_);
  return Filter_.IndexOfRow(row);
}

std::int32_t TVirtualListView::RowOfIndex(std::int32_t index) const {
  std::lock_guard guard(RowLock_);
  return Filter_.RowOfIndex(index);
}

std::int32_t TVirtualListView::RowOfKey(const std::string& key) const {
  const std::int32_t index = Items_->IndexOfKey(key);
  return index < 0 ? -1 : RowOfIndex(index);
}

bool TVirtualListView::RowFilterActive() const {
  std::lock_guard guard(RowLock_);
  return Filter_.Active();
}

void TVirtualListView::SetRowFilter(std::unordered_set<std::string> keys) {
  ChangeRowFilter([&keys](TRowFilter& filter) { filter.SetKeys(std::move(keys)); });
}

void TVirtualListView::ChangeRowKeys(const std::unordered_set<std::string>& added,
                                     const std::unordered_set<std::string>& removed) {
  if (!RowFilterActive() || (added.empty() && removed.empty())) return;
  // The rows the user looks at stay in place as the hits grow, rather than
  // the view going back to the selected row at every change.
  const std::int32_t first = VisibleRows().first;
  const TItemRef<TVirtItem> top = first < Count() ? ItemAtRow(first) : TItemRef<TVirtItem>();
  ChangeRowFilter([&](TRowFilter& filter) { filter.ChangeKeys(*Items_, added, removed); });
  const std::int32_t row = top ? RowOfIndex(Items_->IndexOf(top.get())) : -1;
  if (row < 0) return;
  executeDelayedItemsLayout();  // the scroll range must know the new rows
  scrollTo(Model()->index(row, 0), PositionAtTop);
}

void TVirtualListView::ClearRowFilter() {
  if (RowFilterActive()) ChangeRowFilter([](TRowFilter& filter) { filter.Clear(); });
}

void TVirtualListView::ChangeRowFilter(const std::function<void(TRowFilter&)>& change) {
  // Rows change their items wholesale: the selection is made again from
  // the selected item, which Reselect finds in the new rows.
  const std::string key = SelectedKey();
  const TItemRef<TVirtItem> current = ItemAtRow(ItemIndex());
  PauseMeasuring();
  TIndexListView::SetItemCount(0);
  {
    TReadLock read(Items_->Lock());
    std::lock_guard guard(RowLock_);
    change(Filter_);
    // A load then tells the filter what it added.
    Items_->FollowInserts(Filter_.Active());
  }
  SyncViewCount();
  std::int32_t row = current ? RowOfIndex(Items_->IndexOf(current.get())) : -1;
  if (row < 0 && !key.empty()) row = RowOfKey(key);
  if (row < 0 && Count() > 0) row = 0;
  if (row >= 0 && current && current.get() == CurrentItem() &&
      ItemAtRow(row).get() == current.get()) {
    // The item shown stays: it is selected at its new row without a word,
    // so that the pane does not read it again (a search's every batch of
    // hits comes here).
    SetItemIndexQuietly(row);
    std::lock_guard guard(ViewLock_);
    CurrentIndex_ = row;
  } else {
    SetItemIndex(row);
  }
  if (row < 0) {
    // No row is left to show: the pane lets go of the item it shows.
    {
      std::lock_guard guard(ViewLock_);
      CurrentItem_ = nullptr;
    }
    if (OnCurrentGone) OnCurrentGone();
  }
  RequestMeasure();
  if (OnItemsChanged) OnItemsChanged();
}

QString TVirtualListView::RowText(std::int32_t row, std::int32_t column) const {
  const TItemRef<TVirtItem> item = ItemAtRow(row);
  if (!item) return {};
  TReadLock read(Items_->Lock());
  return ItemText(item.get(), column);
}

QString TVirtualListView::ItemText(const TVirtItem*, std::int32_t) const {
  return {};
}

bool TVirtualListView::IsParentRow(std::int32_t row) const {
  return RowText(row, 0) == QStringLiteral("..");
}

bool TVirtualListView::CanCheck(std::int32_t row) const {
  return row >= 0 && row < Count() && !IsParentRow(row);
}

void TVirtualListView::ToggleCheck(std::int32_t row) {
  if (const TItemRef<TVirtItem> item = ItemAtRow(row)) item->ToggleChecked();
}

std::string TVirtualListView::SelectedKey() const {
  const TItemRef<TVirtItem> item = ItemAtRow(ItemIndex());
  if (!item) return {};
  TReadLock read(Items_->Lock());
  return item->GetKey();
}

void TVirtualListView::SelectKey(const std::string& key) {
  if (!key.empty()) {
    std::lock_guard guard(ViewLock_);
    CurrentKey_ = key;
  }
  const std::int32_t row = RowOfKey(key);
  if (row >= 0) SetItemIndex(row);
}

void TVirtualListView::SetPendingKey(const std::string& key) {
  if (key.empty()) return;
  std::lock_guard guard(ViewLock_);
  PendingKey_ = key;
  PendingKeyValid_ = true;
}

void TVirtualListView::Reselect() {
  // The count the collection has now: after a deletion the view's own is
  // still the old one, and the row after the last would be chosen.
  SyncViewCount();
  TReselectState state;
  state.Count = Count();
  std::string pending, currentKey;
  bool pendingValid;
  const TVirtItem* current;
  {
    std::lock_guard guard(ViewLock_);
    pendingValid = std::exchange(PendingKeyValid_, false);
    pending = PendingKey_;
    current = CurrentItem_;
    currentKey = CurrentKey_;
    state.CurrentIndex = CurrentIndex_;
  }
  if (pendingValid) state.PendingKeyRow = RowOfKey(pending);
  if (state.PendingKeyRow < 0 && state.Count > 1) {
    const std::int32_t index = current ? Items_->IndexOf(current) : -1;
    state.CurrentItemRow = index < 0 ? -1 : RowOfIndex(index);
    // Items without keys all share the empty one.
    if (state.CurrentItemRow < 0 && !currentKey.empty()) state.CurrentKeyRow = RowOfKey(currentKey);
  }
  const std::int32_t row = ReselectRow(state);
  if (row >= 0) SetItemIndex(row);
}

const TObject* TVirtualListView::ItemOfRowLocked(std::int32_t row) const {
  // A loader may have removed items since the filter's rows were read.
  const std::int32_t index = Filter_.IndexOfRow(row);
  return index >= 0 && index < Items_->RawCount() ? Items_->RawItems(index) : nullptr;
}

void TVirtualListView::KeepSelection(const std::function<void()>& reorder) {
  // By item, not by row: a whole selection stays whole whatever the order.
  const bool all = Count() > 0 && SelCount() == Count();
  std::unordered_set<const TObject*> selected;
  const TObject* focused = nullptr;
  {
    TReadLock read(Items_->Lock());
    std::lock_guard guard(RowLock_);
    if (!all)
      for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
          if (const TObject* p = ItemOfRowLocked(row)) selected.insert(p);
    if (currentIndex().isValid()) focused = ItemOfRowLocked(currentIndex().row());
  }
  reorder();
  // The filter's rows follow the new order before the items are sought.
  if (RowFilterActive()) SyncViewCount();
  if (!focused && selected.empty()) return;
  QItemSelection rows;
  std::int32_t focusRow = -1;
  {
    // Runs of neighbouring rows become one range each.
    std::int32_t first = -1, last = -2;
    const auto flush = [&] {
      if (first >= 0) rows.select(Model()->index(first, 0), Model()->index(last, 0));
    };
    TReadLock read(Items_->Lock());
    std::lock_guard guard(RowLock_);
    const std::int32_t n = Count();
    for (std::int32_t row = 0; row < n; ++row) {
      const TObject* p = ItemOfRowLocked(row);
      if (!p) break;
      if (p == focused) focusRow = row;
      if (selected.empty() || !selected.contains(p)) continue;
      if (row != last + 1) {
        flush();
        first = row;
      }
      last = row;
    }
    flush();
  }
  {
    // Quietly: the same messages stay selected, and nothing is shown anew.
    const QSignalBlocker quiet(selectionModel());
    if (!all)
      selectionModel()->select(rows,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (focusRow >= 0)
      selectionModel()->setCurrentIndex(Model()->index(focusRow, 0), QItemSelectionModel::NoUpdate);
  }
  if (focusRow >= 0) {
    std::lock_guard guard(ViewLock_);
    if (CurrentItem_ == focused) CurrentIndex_ = focusRow;
  }
  if (focusRow >= 0) scrollTo(Model()->index(focusRow, 0));
  viewport()->update();
}

void TVirtualListView::DeleteSelected() {
  std::vector<std::int32_t> indices;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (const std::int32_t index = IndexOfRow(row); index >= 0) indices.push_back(index);
  std::sort(indices.rbegin(), indices.rend());
  Items_->BeginUpdate();
  try {
    for (std::int32_t index : indices)
      if (index < Items_->RawCount()) Items_->Delete(index);
  } catch (...) {
    Items_->EndUpdate();
    throw;
  }
  Items_->EndUpdate();
}

const TVirtItem* TVirtualListView::CurrentItem() const {
  std::lock_guard guard(ViewLock_);
  return CurrentItem_;
}

void TVirtualListView::ItemActivated(std::int32_t row) {
  if (OnItemActivate) OnItemActivate(row);
}

void TVirtualListView::SelectItem(TVirtItem* item) {
  TReadLock read(Items_->Lock());
  if (OnSelectItem) OnSelectItem(item);
}

void TVirtualListView::ShowCurrent(std::int32_t row) {
  if (row < 0) return;
  const TItemRef<TVirtItem> item = ItemAtRow(row);
  if (!item) return;
  TReadLock read(Items_->Lock());
  {
    std::lock_guard guard(ViewLock_);
    CurrentItem_ = item.get();
    CurrentIndex_ = row;
    CurrentKey_ = item->GetKey();
  }
  SelectItem(item.get());
  RedrawRows(row, row);
}

void TVirtualListView::FocusedSelected(std::int32_t row) {
  ShowCurrent(row);
}

void TVirtualListView::RangeStateChanged(std::int32_t first, std::int32_t last, bool wasSelected,
                                         bool nowSelected) {
  if (SelectingAll_ || wasSelected || !nowSelected) return;
  if (!RowFilterActive()) {
    Items_->CheckRange(std::min(first, last), std::max(first, last));
    return;
  }
  // One repaint for the range, as CheckRange gives.
  Items_->BeginUpdate();
  for (std::int32_t row = std::min(first, last); row <= std::max(first, last); ++row)
    if (const TItemRef<TVirtItem> item = ItemAtRow(row)) item->SetChecked(true);
  Items_->EndUpdate();
}

void TVirtualListView::selectAll() {
  SelectingAll_ = true;
  TIndexListView::selectAll();
  SelectingAll_ = false;
}

void TVirtualListView::UpdatingChanged(bool opening) {
  if (opening) {
    Items_->BeginViewUpdate();
    TIndexListView::UpdatingChanged(true);
    return;
  }
  Items_->EndViewUpdate();
  SyncViewCount();
  RequestMeasure();
  Items_->Recount();
  TIndexListView::UpdatingChanged(false);
  if (OnItemsChanged) OnItemsChanged();
}

void TVirtualListView::ItemsChanged() {
  Poster_.ChangedQueued = false;  // a change after this point posts again
  SyncViewCount();
  RequestMeasure();
  Items_->Recount();
  RedrawVisible();
  if (OnItemsChanged) OnItemsChanged();
}

void TVirtualListView::customEvent(QEvent* event) {
  switch (static_cast<int>(event->type())) {
    case WM_ITEMS_LOADING: break;
    case WM_ITEMS_CHANGED: ItemsChanged(); break;
    case WM_ITEMS_RESELECT: Reselect(); break;
    case WM_ITEMS_SELECT_CURRENT:
      ShowCurrent(ItemIndex());
      break;  // the event's end completes the send
    case WM_ITEMS_STATUS:
      if (OnStatusText) OnStatusText(QString::fromStdU16String(Items_->StatusText()));
      break;
    case QUENBY_SET_COUNT:
      Poster_.CountQueued = false;
      // The collection's count; filtered rows follow what it added.
      if (RowFilterActive())
        SyncViewCount();
      else
        TIndexListView::SetItemCount(Poster_.LatestCount);
      break;
    case QUENBY_REPAINT: RedrawVisible(); break;
    case WM_UPDATE_STATUS:
      if (OnUpdateStatus) OnUpdateStatus();
      break;
    case QUENBY_CURRENT_GONE:
      // A reselect may have shown another item since.
      if (!CurrentItem() && OnCurrentGone) OnCurrentGone();
      break;
    default: TIndexListView::customEvent(event);
  }
}

void TVirtualListView::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  const std::int32_t index = ItemIndex();
  if (mods == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Backspace: GoUp(); return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (index >= 0) ItemActivated(index);
        return;
      case Qt::Key_Space:
        // Qt's own Space would toggle the selection; here it toggles Checked.
        if (index >= 0) {
          if (CanCheck(index))
            ToggleCheck(index);
          else if (Beep)
            Beep();
        }
        return;
      default: break;
    }
  }
  if ((mods == Qt::NoModifier || mods == Qt::ShiftModifier) && Beep) {
    const int key = event->key();
    const bool up = key == Qt::Key_PageUp || key == Qt::Key_Home || key == Qt::Key_Up;
    const bool down = key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Down;
    if ((up && index <= 0) || (down && index + 1 == Count())) Beep();
  }
  TIndexListView::keyPressEvent(event);
}

void TVirtualListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Opened explicitly: desktops that activate items on a single click would
  // otherwise open a message on every click.
  TIndexListView::mouseDoubleClickEvent(event);
  const std::int32_t index = ItemIndex();
  if (index >= 0) ItemActivated(index);
}

// ---- TPoster: runs on any thread, so it only posts ----

void TVirtualListView::TPoster::PostNotification(int code) {
  if (code == WM_ITEMS_CHANGED && ChangedQueued.exchange(true)) return;
  PostEvent(View_, new TItemsEvent(code));
}

void TVirtualListView::TPoster::SendNotification(int code,
                                                 std::shared_ptr<TSendCompletion> completion) {
  PostEvent(View_, new TSentItemsEvent(code, std::move(completion)));
}

void TVirtualListView::TPoster::SetItemCount(std::int32_t count) {
  // Deferred even on the GUI thread: a stale-count repair comes from inside
  // a row request, where Qt must not see rows removed.
  PostItemCount(count);
}

void TVirtualListView::TPoster::PostItemCount(std::int32_t count) {
  LatestCount = count;
  if (!CountQueued.exchange(true)) PostEvent(View_, new TItemsEvent(QUENBY_SET_COUNT));
}

void TVirtualListView::TPoster::PostFullRefresh() {
  PostEvent(View_, new TItemsEvent(QUENBY_REPAINT));
}

void TVirtualListView::TPoster::PostRepaintVisible() {
  PostEvent(View_, new TItemsEvent(QUENBY_REPAINT));
}

void TVirtualListView::TPoster::ItemRemoved(const TVirtItem* item) {
  std::lock_guard guard(View_->ViewLock_);
  if (item != View_->CurrentItem_) return;
  View_->CurrentItem_ = nullptr;
  PostEvent(View_, new TItemsEvent(QUENBY_CURRENT_GONE));
}

}  // namespace quenby
