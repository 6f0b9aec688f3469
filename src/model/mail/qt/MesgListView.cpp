/*
 * Keeps the column list and the sort settings (mode, invert flag, optional first column) and hands
 * them to the collection as one sort order, re-sorting with the selection kept whenever one
 * changes. The header is rebuilt from the column list. TypeOfTag_ maps header sections to column
 * types under CellLock_, which ItemText also takes. Copy, cut, paste and drag go through the
 * drag-and-drop service: PrepareDrag holds the selected items in DragList_ until a drag-done
 * notice or a move deletes them. Custom events deliver the worker's sort results, refresh requests
 * and the start and finish of drops.
 */
#include "model/mail/qt/MesgListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <algorithm>
#include <exception>
#include <unordered_set>

#include "controls/FileError.h"
#include "model/MultiReadSync.h"
#include "model/mail/qt/FolderTreeView.h"
#include "model/mail/qt/MesgEvents.h"
#include "model/mail/qt/MesgFind.h"
#include "settings/IniFiler.h"

namespace quenby {

namespace {

// Sets the wait cursor for its lifetime. The destructor restores it also when an exception leaves
// the scope, so each push is matched by one restore.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// An item of the selection with the index it was found at: the index is
// tried first, the whole list searched only when the item moved.
struct TResolvedItem {
  TItemRef<TMesgItem> Item;
  std::int32_t Index;
};

// The stored index is used when it still holds the same item, for example index 7 after deletions
// only further back. Otherwise IndexOf searches, and the caller skips a negative result.
std::int32_t CurrentIndexOf(const TMesgItems& items, const TResolvedItem& resolved) {
  if (resolved.Index < items.RawCount() && items.RawItems(resolved.Index) == resolved.Item.get())
    return resolved.Index;
  return items.IndexOf(resolved.Item.get());
}

}  // namespace

TMesgListView::TMesgListView(QWidget* parent)
    : TVirtualListView(std::make_unique<TMesgItems>(), parent) {
  SetMultiSelect(true);
  // The default column list: subject, then the sender's name and address.
  for (const TMailColumnType type : {mcSubject, mcFromRealName, mcFromEmail})
    MailColumns_.AddColumn(type);
  // RebuildHeader fills TypeOfTag_ before the collection gets its first sort order from these
  // columns.
  RebuildHeader();
  ApplySortOrder();
  OnColumnsDragged = [this] { HeaderDragged(); };
  horizontalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int logical) { HeaderClicked(logical); });
  UpdateSortIndicator();
}

TMesgListView::~TMesgListView() {
  StopMeasuring();  // it calls ItemText, which reads this class's members
}

// Built once in static locals on the first call. The trailing values of the entries match the
// members' initial values: msSubject, false and ddDateAndTime.
const TClassInfo& TMesgListView::StaticInfo() {
  using B = TClassBuilder<TMesgListView>;
  static const TOrdinalType sortType = TOrdinalType::Enumeration(
      {"msColumns", "msSubject", "msFrom", "msTo", "msDateSent", "msDateReceived"});
  static const TOrdinalType detailsType =
      TOrdinalType::Enumeration({"ddDateAndTime", "ddOnlyDate", "ddOnlyTime"});
  static const TClassInfo info =
      B("TMesgListView", nullptr)
          .Enum("MessageSort", sortType,
                B::Access(&TMesgListView::MessageSort, &TMesgListView::SetMessageSort), msSubject)
          .Boolean("InvertSort",
                   B::Access(&TMesgListView::InvertSort, &TMesgListView::SetInvertSort), 0)
          .Enum("DateTimeDetails", detailsType,
                B::Access(&TMesgListView::DateTimeDetails, &TMesgListView::SetDateTimeDetails),
                ddDateAndTime)
          .String("MesgName", B::Access(&TMesgListView::MesgName, &TMesgListView::SetMesgName))
          .Build();
  return info;
}

// Writing stores the columns, then the clicked sort column only under msColumns, then the
// collection's properties when the collection is persistent.
void TMesgListView::DefineIniProperties(TIniFiler& filer, bool reading) {
  auto* collection = dynamic_cast<TPersistent*>(&MesgItems());
  if (!reading) {
    filer.WriteProperties(&MailColumns_);
    // Only for a sort by one clicked column, which MessageSort cannot say.
    if (SortColumn_ && MessageSort_ == msColumns)
      filer.WriteValue("SortColumn", MailColumnName(*SortColumn_));
    if (collection) filer.WriteProperties(collection);
    return;
  }
  // Reading fills a copy, so SetColumns compares it with the current list and rebuilds only on a
  // change.
  TMailColumnsList columns;
  columns.Assign(MailColumns_);
  filer.ReadProperties(&columns);
  SetColumns(columns);
  // Applied after SetColumns, which drops a sort column that is not shown. Under any other mode a
  // saved SortColumn is ignored.
  if (const auto first = MailColumnFromName(filer.ReadValue("SortColumn"));
      first && MessageSort_ == msColumns)
    ApplyHeaderSort({msColumns, first, InvertSort_});
  if (collection) filer.ReadProperties(collection);
}

void TMesgListView::SetItems(std::unique_ptr<TMesgItems> items) {
  // The drag list holds items of the old collection, which goes now.
  DragList_.clear();
  if (!items) items = std::make_unique<TMesgItems>();
  // The order is set before the base class takes the collection, so the collection starts out in
  // the view's order.
  items->SetSortOrder(SortOrder());
  TVirtualListView::SetItems(std::move(items));
}

// The clicked column counts only under msColumns; SortColumns combines it with the shown column
// types.
TMesgSortOrder TMesgListView::SortOrder() const {
  return {
      MessageSort_, InvertSort_,
      SortColumns(MailColumns_.Types(), MessageSort_ == msColumns ? SortColumn_ : std::nullopt)};
}

void TMesgListView::ApplySortOrder() {
  MesgItems().SetSortOrder(SortOrder());
}

void TMesgListView::SetColumns(const TMailColumnsList& columns) {
  // An equal list returns without rebuilding the header or re-sorting.
  if (columns.Types() == MailColumns_.Types()) return;
  MailColumns_.Assign(columns);
  // A sort by a column no longer shown goes back to the display order.
  if (SortColumn_ && MailColumns_.IndexOfColumn(*SortColumn_) < 0) SortColumn_.reset();
  RebuildHeader();
  ApplySortOrder();
  // Only under msColumns do the columns decide the order, so only then is a re-sort needed.
  if (MessageSort_ == msColumns) ResortKeepingSelection();
  RedrawVisible();
}

void TMesgListView::RebuildHeader() {
  {
    // TypeOfTag_ gets the new types first: ItemText and the sort indicator map header sections to
    // types through it.
    std::lock_guard guard(CellLock_);
    TypeOfTag_ = MailColumns_.Types();
  }
  // Column by column, not in an update bracket: the header is rebuilt on
  // each addition, which the bracket would fold into a plain repaint.
  TListColumns& header = TIndexListView::Columns();
  header.Clear();
  for (const TMailColumnType type : MailColumns_.Types()) {
    TListColumn& column = header.Add();
    // Flag columns get no caption.
    if (!IsFlagColumn(type)) column.SetCaption(QString::fromStdU16String(MailColumnCaption(type)));
    if (type == mcSize) column.SetAlignment(TColumnAlignment::Right);
  }
  UpdateSortIndicator();
}

// The user dragged a header section: the column list takes the new order.
void TMesgListView::HeaderDragged() {
  const TListColumns& header = TIndexListView::Columns();
  TMailColumnsList reordered;
  {
    std::lock_guard guard(CellLock_);
    // The header is walked in display order and each section's OrderTag is mapped to its type;
    // tags out of range are skipped. For example, with tags [subject, from name, from email],
    // dragging section 2 to the front gives [from email, subject, from name]. TypeOfTag_ stays as
    // it is, because the sections keep their build numbers.
    for (std::int32_t i = 0; i < header.Count(); ++i) {
      const std::int32_t tag = header[i].OrderTag;
      if (tag >= 0 && tag < static_cast<std::int32_t>(TypeOfTag_.size()))
        reordered.AddColumn(TypeOfTag_[static_cast<std::size_t>(tag)]);
    }
  }
  MailColumns_.Assign(reordered);
  ApplySortOrder();
  if (MessageSort_ == msColumns) ResortKeepingSelection();
  UpdateSortIndicator();
}

void TMesgListView::SetMessageSort(TMessageSort value) {
  // Keeps the current invert flag and goes through SetSortOrder, which also clears a clicked
  // column.
  SetSortOrder(value, InvertSort_);
}

void TMesgListView::SetSortOrder(TMessageSort sort, bool invert) {
  // The dialog's choice ends a sort by one clicked column.
  if (sort == MessageSort_ && invert == InvertSort_ && !SortColumn_) return;
  ApplyHeaderSort({sort, std::nullopt, invert});
}

void TMesgListView::SetInvertSort(bool value) {
  if (value == InvertSort_) return;
  // Keeps the clicked column; only the direction flips.
  ApplyHeaderSort({MessageSort_, SortColumn_, value});
}

void TMesgListView::ClickHeader(std::int32_t i) {
  const std::vector<TMailColumnType>& shown = MailColumns_.Types();
  // Positions outside the shown columns are ignored. HeaderClickSort turns the clicked type and
  // the current settings into the new sort.
  if (i < 0 || i >= static_cast<std::int32_t>(shown.size())) return;
  ApplyHeaderSort(HeaderClickSort(shown[static_cast<std::size_t>(i)],
                                  {MessageSort_, SortColumn_, InvertSort_}));
}

void TMesgListView::HeaderClicked(int logical) {
  TMailColumnType type;
  {
    std::lock_guard guard(CellLock_);
    // Qt reports the logical section, which is the order tag. It becomes a type here, then that
    // type's display position, which ClickHeader expects.
    if (logical < 0 || logical >= static_cast<int>(TypeOfTag_.size())) return;
    type = TypeOfTag_[static_cast<std::size_t>(logical)];
  }
  ClickHeader(MailColumns_.IndexOfColumn(type));
}

void TMesgListView::ApplyHeaderSort(const THeaderSort& sort) {
  MessageSort_ = sort.Sort;
  // A first column is kept only under msColumns. Nothing is compared with the old settings, so
  // each call re-sorts.
  SortColumn_ = sort.Sort == msColumns ? sort.FirstColumn : std::nullopt;
  InvertSort_ = sort.Invert;
  ResortKeepingSelection();
  UpdateSortIndicator();
}

void TMesgListView::UpdateSortIndicator() {
  QHeaderView* header = horizontalHeader();
  // SortIndicatorColumn gives a display position or none. That position becomes a logical section
  // through TypeOfTag_; with -1 the indicator is hidden. For example, with tags [subject, from
  // name, from email] dragged to [from email, subject, from name], display position 0 maps to
  // logical section 2.
  const auto at =
      SortIndicatorColumn({MessageSort_, SortColumn_, InvertSort_}, MailColumns_.Types());
  int logical = -1;
  if (at) {
    // The header's sections are numbered by the order the columns had when
    // it was built; a dragged header keeps those numbers.
    std::lock_guard guard(CellLock_);
    const TMailColumnType type = MailColumns_.Types()[*at];
    const auto found = std::find(TypeOfTag_.begin(), TypeOfTag_.end(), type);
    if (found != TypeOfTag_.end()) logical = static_cast<int>(found - TypeOfTag_.begin());
  }
  header->setSortIndicatorShown(logical >= 0);
  header->setSortIndicator(logical, InvertSort_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TMesgListView::ResortKeepingSelection() {
  // ApplyHeaderSort only sets fields, so the collection gets the new order here before Resort.
  ApplySortOrder();
  // A large list is sorted on a worker: WM_ITEMS_SORTED brings the result.
  KeepSelection([this] {
    MesgItems().Resort();
    // Sorted here: the search filter's rows follow the new order now.
    if (!MesgItems().SortPending()) Items().SyncViewCount();
  });
  RedrawVisible();
}

TDateTimeDetails TMesgListView::DateTimeDetails() const {
  std::lock_guard guard(CellLock_);
  return DateTimeDetails_;
}

void TMesgListView::SetDateTimeDetails(TDateTimeDetails value) {
  {
    std::lock_guard guard(CellLock_);
    if (value == DateTimeDetails_) return;
    DateTimeDetails_ = value;
  }
  RedrawVisible();  // a deferred repaint
  // Cell texts change length with the date format, so the column widths are measured again.
  RequestMeasure();
}

void TMesgListView::SetMesgName(const std::string& key) {
  // The key is kept pending as well, so the message is still selected if a reload has not
  // delivered it yet.
  SetPendingKey(key);
  SelectKey(key);
}

void TMesgListView::SetFolderTree(TFolderTreeView* tree) {
  // The old tree is unlinked only if it still points at this view, so a tree already linked to
  // another list keeps that link. FolderTree_ is a QPointer and becomes null when the tree is
  // destroyed.
  if (FolderTree_ && FolderTree_ != tree && FolderTree_->MesgListView() == this)
    FolderTree_->SetMesgListView(nullptr);
  FolderTree_ = tree;
  if (tree) tree->SetMesgListView(this);
}

TFolderTreeView* TMesgListView::FolderTree() const {
  return FolderTree_.data();
}

QString TMesgListView::ItemText(const TVirtItem* item, std::int32_t column) const {
  TMailColumnType type;
  TDateTimeDetails details;
  {
    std::lock_guard guard(CellLock_);
    // The type and the format are copied under CellLock_ and the text is formatted outside it. A
    // column beyond TypeOfTag_ gives an empty text.
    if (column < 0 || column >= static_cast<std::int32_t>(TypeOfTag_.size())) return {};
    type = TypeOfTag_[static_cast<std::size_t>(column)];
    details = DateTimeDetails_;
  }
  return QString::fromStdString(
      MailColumnText(*static_cast<const TMesgItem*>(item), type, details));
}

QVariant TMesgListView::RowFont(std::int32_t row) const {
  const TItemRef<TVirtItem> item = ItemAtRow(row);
  if (!item) return {};
  TMesgFlags flags;
  {
    // The flags are read under the read lock and the font is built after it. An unseen non-draft
    // is bold only and a seen draft is italic only; a seen non-draft gets an empty variant,
    // meaning the default font.
    TReadLock read(Items().Lock());
    flags = static_cast<const TMesgItem*>(item.get())->Flags;
  }
  const bool bold = !(flags & mfSeen);
  const bool italic = (flags & mfDraft) != 0;
  if (!bold && !italic) return {};
  QFont f = font();
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void TMesgListView::SelectItem(TVirtItem* item) {
  TVirtualListView::SelectItem(item);
  // The base class selects first; the callback runs only for a real item.
  if (!item || !OnSelectMesg) return;
  TReadLock read(Items().Lock());
  OnSelectMesg(this, static_cast<TMesgItem*>(item));
}

void TMesgListView::MesgChanged(TMesgItem* item) {
  RedrawFocused();
  TItemRef<TMesgItem> held;
  {
    TReadLock read(Items().Lock());
    // An item of another collection, for example one kept from before SetItems, is ignored.
    if (item->Owner() != &MesgItems()) return;
    const std::int32_t i = item->IndexInOwner();
    // The reference keeps the item alive until the queued call has run, even if it leaves the list
    // meanwhile.
    if (i >= 0) held = TItemRef<TMesgItem>(static_cast<TMesgItem*>(MesgItems().AcquireItem(i)));
  }
  if (!held) return;
  QMetaObject::invokeMethod(
      this,
      [this, held = std::make_shared<TItemRef<TMesgItem>>(std::move(held))] {
        // It may have left the list meanwhile: KeepInOrder then leaves it.
        KeepSelection([&] { MesgItems().KeepInOrder(held->get()); });
        RedrawVisible();
      },
      Qt::QueuedConnection);
}

void TMesgListView::ItemActivated(std::int32_t row) {
  TVirtualListView::ItemActivated(row);
  if (!OnOpenMesg) return;
  const TItemRef<TVirtItem> item = ItemAtRow(row);
  if (item) OnOpenMesg(this, static_cast<TMesgItem*>(item.get()));
}

std::vector<std::int32_t> TMesgListView::SelectedRows() const {
  std::vector<std::int32_t> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (row < Count()) rows.push_back(row);
  // Overlapping ranges are merged into distinct ascending rows, for example 5–7 and 6–9 into 5
  // through 9. The deletion relies on this order to work back to front.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool TMesgListView::CanCopy() {
  const IMesgDragService* service = MesgDragService();
  return service && service->IsIdle() && Count() > 0 && SelCount() > 0;
}

bool TMesgListView::CanCut() {
  // A cut also removes messages, so the store must be modifiable.
  return CanCopy() && Modifiable();
}

IMesgDragService* TMesgListView::PasteService() const {
  IMesgDragService* service = MesgDragService();
  return Modifiable() && service && service->IsIdle() ? service : nullptr;
}

bool TMesgListView::CanPaste() {
  IMesgDragService* service = PasteService();
  if (!service) return false;
  try {
    return service->CanPaste(*this);
  } catch (const EDropRefused&) {
    return false;  // a collection that takes no drops
  }
}

bool TMesgListView::CanDelete() {
  return Modifiable() && SelCount() > 0;
}

bool TMesgListView::CanSelectAll() {
  return Count() > 0;
}

void TMesgListView::PrepareDrag(IMesgDragService& service) {
  // One read lock over both steps: a loader cannot shift the items between
  // those kept and the files made.
  TReadLock read(Items().Lock());
  std::vector<std::int32_t> indices;
  // DragList_ is cleared first so that it holds only this selection. Rows whose index has no item
  // are skipped in both lists, keeping indices and DragList_ in step.
  DragList_.clear();
  for (const std::int32_t row : SelectedRows()) {
    const std::int32_t index = IndexOfRow(row);
    if (TVirtItem* item = Items().AcquireItemAt(index)) {
      DragList_.emplace_back(static_cast<TMesgItem*>(item));
      indices.push_back(index);
    }
  }
  MesgItems().PrepareDrag(indices, service.DragSink());
}

std::vector<TItemRef<TMesgItem>> TMesgListView::RowItems() const {
  std::vector<TItemRef<TMesgItem>> items;
  // One read lock covers the whole walk, so rows and indices stay consistent while the items are
  // taken.
  TReadLock read(Items().Lock());
  items.reserve(static_cast<std::size_t>(Count()));
  for (std::int32_t row = 0; row < Count(); ++row)
    if (TVirtItem* item = Items().AcquireItemAt(IndexOfRow(row)))
      items.emplace_back(static_cast<TMesgItem*>(item));
  return items;
}

void TMesgListView::CopyOrCut(bool move) {
  IMesgDragService* service = MesgDragService();
  if (!service) return;
  const TBusyCursor busy;
  PrepareDrag(*service);
  // Real files are offered only for the message-file store.
  service->CopyToClipboard(*this, StoreKind == kMessageFiles, move);
}

void TMesgListView::Copy() {
  if (CanCopy()) CopyOrCut(false);
}

void TMesgListView::Cut() {
  if (CanCut()) CopyOrCut(true);
}

void TMesgListView::Paste() {
  // The service reads the clipboard once and does nothing with data the
  // list cannot take; the drop notices around the paste show what arrived.
  if (IMesgDragService* service = PasteService()) service->Paste(*this);
}

void TMesgListView::AnnounceCurrent() {
  ShowCurrent(ItemIndex());
}

void TMesgListView::DeleteSelection() {
  if (!CanDelete()) return;
  // The selection becomes items first: a loader may insert rows while the
  // deletion runs, and a row number would then name another message.
  std::vector<TResolvedItem> selected;
  {
    TReadLock read(Items().Lock());
    for (const std::int32_t row : SelectedRows()) {
      const std::int32_t index = IndexOfRow(row);
      if (TVirtItem* item = Items().AcquireItemAt(index))
        selected.push_back({TItemRef<TMesgItem>(static_cast<TMesgItem*>(item)), index});
    }
  }
  std::exception_ptr failure;
  BeginUpdate();
  {
    AnnounceCurrent();
    const TBusyCursor busy;
    try {
      MesgItems().SuspendRefresh();
      // Back to front: deleting a later index leaves the stored indices of earlier items valid, so
      // CurrentIndexOf mostly takes its fast path. For example, with indices 3 and 8, 8 goes first
      // and 3 still names its item. The write lock is taken per message, so readers can run in
      // between.
      for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        TWriteLock write(Items().Lock());
        const std::int32_t i = CurrentIndexOf(MesgItems(), *it);
        if (i >= 0) MesgItems().DeleteMessage(i);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // ResumeRefresh runs even after a failure; the first failure is the one shown.
    try {
      MesgItems().ResumeRefresh();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // Reselect runs inside the update bracket, and the error is shown only after EndUpdate.
  Reselect();
  EndUpdate();
  if (failure) ShowFileError({}, failure);
}

void TMesgListView::Find() {
  // The dialog edits copies, so a cancelled dialog changes neither the text nor the options.
  // Confirmed options go to FindOptions when it is set, otherwise to the view's own.
  QString text = LastFind_;
  TFindOptions options = FindOptions ? FindOptionsOf(FindOptions) : OwnFindOptions_;
  if (!ShowFindDialog(this, text, options)) return;
  if (FindOptions)
    StoreFindOptions(FindOptions, options);
  else
    OwnFindOptions_ = options;
  FindString(text);
}

void TMesgListView::FindNext() {
  // With no previous text, the dialog is opened instead.
  if (LastFind_.isEmpty())
    Find();
  else
    FindString(LastFind_);
}

bool TMesgListView::FindString(const QString& text) {
  LastFind_ = text;
  const bool matchCase = (FindOptions ? FindOptionsOf(FindOptions) : OwnFindOptions_).MatchCase;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  std::int32_t row;
  {
    TReadLock read(Items().Lock());
    const TMesgItems& items = MesgItems();
    // Runs under the read lock over the raw items, rejecting indices out of range. For example,
    // with 10 rows and row 7 selected, rows 8 and 9 are tried, then rows 0 through 7.
    row = FindNextMesgRow(Count(), ItemIndex(), [&](std::int32_t r) {
      const std::int32_t i = IndexOfRow(r);
      return i >= 0 && i < items.RawCount() &&
             MesgContains(*static_cast<const TMesgItem*>(items.RawItems(i)), text, cs);
    });
  }
  if (row < 0) {
    ShowNotFound(text);
    return false;
  }
  SetItemIndex(row);
  return true;
}

void TMesgListView::DragDone(std::uint32_t first, std::uint32_t second) {
  if ((first & 0xFF) != 1) return;
  // DragList_ is emptied before DeleteMoved runs, and the held items are released only when
  // dragged goes out of scope, after the deletion.
  std::vector<TItemRef<TMesgItem>> dragged = std::move(DragList_);
  DragList_.clear();
  if ((second & 0xFF) != 0)
    if (IMesgDragService* service = MesgDragService()) service->ClearDragData();
  DeleteMoved(dragged);
}

void TMesgListView::RemoveMoved(const std::vector<const TMesgItem*>& moved) {
  const std::unordered_set<const TMesgItem*> taken(moved.begin(), moved.end());
  // stable_partition moves the items not taken to the front, keeping their order. The taken tail
  // moves into gone and is deleted; for example, DragList A, B, C with B moved leaves A, C. The
  // pointers are only hashed.
  const auto kept = std::stable_partition(
      DragList_.begin(), DragList_.end(),
      [&](const TItemRef<TMesgItem>& item) { return !taken.count(item.get()); });
  std::vector<TItemRef<TMesgItem>> gone(std::make_move_iterator(kept),
                                        std::make_move_iterator(DragList_.end()));
  DragList_.erase(kept, DragList_.end());
  DeleteMoved(gone);
}

void TMesgListView::DeleteMoved(const std::vector<TItemRef<TMesgItem>>& moved) {
  {
    TWriteLock write(Items().Lock());
    // Each item's index is looked up at the moment it is deleted, so earlier deletions cannot make
    // it name another message. Items now owned by another collection, or with no index, are
    // skipped.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      if ((*it)->Owner() != &MesgItems()) continue;
      const std::int32_t i = (*it)->IndexInOwner();
      if (i >= 0) MesgItems().DeleteMessage(i);
    }
  }
  // The counts and the view rows are brought up to date after the write lock is released.
  MesgItems().Recount();
  Items().SyncViewCount();
  RedrawVisible();
  if (OnItemsChanged) OnItemsChanged();
}

void TMesgListView::customEvent(QEvent* event) {
  // An exception from any handled event is shown and ends the handling; other event types go to
  // the base class.
  try {
    switch (static_cast<int>(event->type())) {
      case WM_ITEMS_REFRESH: MesgItems().Refresh(); return;
      case WM_ITEMS_SORTED:
        // The search filter's rows follow the new order too.
        KeepSelection([this] {
          if (MesgItems().ApplySorted()) Items().SyncViewCount();
        });
        RedrawVisible();
        return;
      case WM_DRAG_DONE: {
        const auto* e = static_cast<const TMesgNotifyEvent*>(event);
        DragDone(e->First, e->Second);
        return;
      }
      // The drop start and drop finish events bracket a drop: refresh stays suspended between
      // them, then the counts and the rows are rebuilt.
      case WM_DROP_STARTED:
        AnnounceCurrent();
        MesgItems().SuspendRefresh();
        return;
      case WM_DROP_FINISHED:
        MesgItems().ResumeRefresh();
        MesgItems().Recount();
        Items().SyncViewCount();
        RedrawVisible();
        // The window's counts follow what arrived.
        if (OnItemsChanged) OnItemsChanged();
        return;
      default: break;
    }
  } catch (...) {
    ShowFileError({}, std::current_exception());
    return;
  }
  TVirtualListView::customEvent(event);
}

void TMesgListView::mousePressEvent(QMouseEvent* event) {
  PressPos_ = event->pos();
  // Only a left press on a row lets a later move start a drag.
  PressOnRow_ = event->button() == Qt::LeftButton && HitTest(event->pos()) >= 0;
  TVirtualListView::mousePressEvent(event);
}

void TMesgListView::mouseMoveEvent(QMouseEvent* event) {
  IMesgDragService* service = MesgDragService();
  // A drag starts once the pointer has moved startDragDistance in Manhattan distance with the left
  // button held; with a distance of 5, moving 4 right and 1 down is enough. PressOnRow_ is reset
  // first, so one press starts at most one drag. Without an idle service or a selection, the move
  // goes to the base class.
  if (PressOnRow_ && (event->buttons() & Qt::LeftButton) &&
      (event->pos() - PressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    PressOnRow_ = false;
    if (service && service->IsIdle() && SelCount() > 0) {
      try {
        PrepareDrag(*service);
        service->StartDrag(*this, StoreKind == kMessageFiles);
      } catch (...) {
        ShowFileError({}, std::current_exception());
      }
      return;
    }
  }
  TVirtualListView::mouseMoveEvent(event);
}

}  // namespace quenby
