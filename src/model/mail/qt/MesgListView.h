#pragma once
// The message list: a virtual list view over a message collection, with
// one header column per entry of its column list, unread rows in bold and
// drafts in italics, the sort settings it hands to the collection, and the
// edit operations (copy, cut, paste, delete, drag) through the
// drag-and-drop service.

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls/EditCommands.h"
#include "controls/FindDialog.h"
#include "controls/VirtualListView.h"
#include "model/mail/HeaderSort.h"
#include "model/mail/MailColumns.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/MesgDragService.h"
#include "settings/Persistent.h"

namespace quenby {

class TFolderTreeView;
class TOptions;

class TMesgListView : public TVirtualListView,
                      public TPersistent,
                      public IIniHooks,
                      public IEditCommands,
                      public IFindCommands {
  Q_OBJECT

 public:
  explicit TMesgListView(QWidget* parent = nullptr);
  ~TMesgListView() override;

  static const TClassInfo& StaticInfo();
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }
  std::u16string GetSectionName() const override { return u"MesgListView"; }
  // Reads or writes the columns and the collection's published
  // properties in the caller's section.
  void DefineIniProperties(TIniFiler& filer, bool reading) override;

  TMesgItems& MesgItems() const { return static_cast<TMesgItems&>(Items()); }
  // The window's collection, given the view's sort order before it loads;
  // nullptr gives an empty one.
  void SetItems(std::unique_ptr<TMesgItems> items);

  const TMailColumnsList& Columns() const { return MailColumns_; }
  void SetColumns(const TMailColumnsList& columns);
  TMessageSort MessageSort() const { return MessageSort_; }
  // Also ends a sort by one clicked column.
  void SetMessageSort(TMessageSort value);
  // With msColumns after a click on a column without a sort mode of its
  // own: the column compared first.
  std::optional<TMailColumnType> SortColumn() const { return SortColumn_; }
  // As a click on the header of the column at display position i.
  void ClickHeader(std::int32_t i);
  bool InvertSort() const { return InvertSort_; }
  void SetInvertSort(bool value);
  // Both sort settings with one re-sort: each setter alone re-sorts.
  void SetSortOrder(TMessageSort sort, bool invert);
  TDateTimeDetails DateTimeDetails() const;
  void SetDateTimeDetails(TDateTimeDetails value);
  // The key of the selected message; setting selects it now and after the
  // next reload.
  std::string MesgName() const { return SelectedKey(); }
  void SetMesgName(const std::string& key);
  // Links the folder tree whose selected folder this list shows; the link
  // ends when the tree is destroyed.
  void SetFolderTree(TFolderTreeView* tree);
  TFolderTreeView* FolderTree() const;

  // Which store the window shows: 0 in memory, 1 message files, 2 Outlook
  // Express, 4 a mailbox.
  static constexpr std::uint8_t kMemoryStore = 0, kMessageFiles = 1, kOutlookExpress = 2,
                                kMailboxStore = 4;
  std::uint8_t StoreKind = kMemoryStore;
  // Outlook Express stores are read-only.
  bool Modifiable() const { return StoreKind != kOutlookExpress; }

  // A message of the list changed in place (shown in a pane: seen, its
  // attachments known): its row is redrawn, and when the change put it out
  // of the order it moves to its place, the selection following it. The
  // move is queued: this may come while the selection changes.
  void MesgChanged(TMesgItem* item);

  std::function<void(TMesgListView*, TMesgItem*)> OnSelectMesg;  // under the read lock
  std::function<void(TMesgListView*, TMesgItem*)> OnOpenMesg;

  // The edit commands. Copy, cut and paste need the drag-and-drop service.
  bool CanCopy() override;
  bool CanCut() override;
  bool CanPaste() override;  // asks the service, which queries the drop target
  bool CanDelete() override;
  bool CanSelectAll() override;
  void Copy() override;
  void Cut() override;
  void Paste() override;
  // The selected messages, each through the collection's DeleteMessage; a
  // failure is shown and ends the deletion, the messages deleted so far
  // staying deleted. The row that took the first one's place is selected.
  void Delete() override { DeleteSelection(); }
  void DeleteSelection();
  void SelectAll() override { TVirtualListView::SelectAll(); }

  // Find: the next row after the selected one, wrapping once, whose
  // subject, sender or recipient contains the text asked for.
  bool CanSearch() override { return Count() > 0; }
  void Find() override;
  void FindNext() override;
  // Selects the next match of text; shows the not-found message if none.
  bool FindString(const QString& text);
  // The options the find dialog shows and sets; null: the view's own.
  TOptions* FindOptions = nullptr;

  TDropTarget DropTargetQuerry() { return MesgItems().QueryDropTarget(); }
  // The items of the last copy, cut or drag, held until the drag is done.
  const std::vector<TItemRef<TMesgItem>>& DragList() const { return DragList_; }
  // Removes from the list those of DragList that a move has taken; the
  // others stay. Only the items are compared, never read.
  void RemoveMoved(const std::vector<const TMesgItem*>& moved);
  // The items of the rows shown, in their order, each held.
  std::vector<TItemRef<TMesgItem>> RowItems() const;

 protected:
  QString ItemText(const TVirtItem* item, std::int32_t column) const override;
  QVariant RowFont(std::int32_t row) const override;
  void SelectItem(TVirtItem* item) override;
  void ItemActivated(std::int32_t row) override;
  void customEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void RebuildHeader();
  void HeaderDragged();
  void ApplySortOrder();
  TMesgSortOrder SortOrder() const;
  void HeaderClicked(int logical);
  void ApplyHeaderSort(const THeaderSort& sort);
  void UpdateSortIndicator();
  // After a change of the sort settings: the new order, at once or when the
  // collection's worker is done, with the same messages selected.
  void ResortKeepingSelection();
  std::vector<std::int32_t> SelectedRows() const;
  // Fills the service's sink and DragList from the selection.
  void PrepareDrag(IMesgDragService& service);
  void CopyOrCut(bool move);
  // The service, when a paste may start: the list is modifiable and no drag
  // or copy runs.
  IMesgDragService* PasteService() const;
  void DragDone(std::uint32_t first, std::uint32_t second);
  void DeleteMoved(const std::vector<TItemRef<TMesgItem>>& moved);
  void AnnounceCurrent();

  TMailColumnsList MailColumns_;
  TMessageSort MessageSort_ = msSubject;
  bool InvertSort_ = false;
  std::optional<TMailColumnType> SortColumn_;
  QPointer<TFolderTreeView> FolderTree_;
  std::vector<TItemRef<TMesgItem>> DragList_;
  QPoint PressPos_;
  bool PressOnRow_ = false;
  QString LastFind_;
  TFindOptions OwnFindOptions_;

  // Read by the measuring thread as well: the type of each header column
  // by its order tag, and the date format.
  mutable std::mutex CellLock_;
  std::vector<TMailColumnType> TypeOfTag_;
  TDateTimeDetails DateTimeDetails_ = ddDateAndTime;
};

}  // namespace quenby
