/*
 * A table view whose cells come from the virtual RowText and RowFont through TIndexListModel,
 * which asks CellData and HeaderData. The Columns_ callback carries column changes into header
 * sections, and header drags come back through SectionResized and SectionMoved. Content widths
 * come either from the measurer thread, as a posted WM_COLUMNS_MEASURED, or from a synchronous
 * pass over the visible rows. Refit then shares the viewport width among the columns. Selection
 * changes reach subclasses as SelectChanged, RangeStateChanged and FocusedSelected.
 */
#include "controls/IndexListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <algorithm>

#include "controls/ColumnFitting.h"
#include "controls/IndexListModel.h"
#include "controls/ItemsEvents.h"

namespace quenby {

TIndexListView::TIndexListView(QWidget* parent)
    : QTableView(parent),
      Columns_([this](TListColumn* c, bool whole) { ColumnsChanged(c, whole); }),
      Model_(new TIndexListModel(this)) {
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // no per-row heights asked
  // One fixed height for every row: the font height plus 4 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);
  setEditTriggers(NoEditTriggers);
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setModel(Model_);
  // The header asks on every paint whether each column is wholly selected,
  // which reads every row once all rows are: a million rows made each paint
  // of a selected-all list take 50 ms. Rows are selected here, never
  // columns, so the header gets a selection of its own that stays empty.
  horizontalHeader()->setSelectionModel(new QItemSelectionModel(Model_, horizontalHeader()));
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setHighlightSections(false);
  // The header itself allows any width down to 1. The column's own minimum and maximum are applied
  // in SectionResized instead.
  horizontalHeader()->setMinimumSectionSize(1);
  connect(
      horizontalHeader(), &QHeaderView::sectionResized, this,
      [this](int logical, int oldSize, int newSize) { SectionResized(logical, oldSize, newSize); });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { SectionMoved(); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& s, const QItemSelection& d) { SelectionChanged(s, d); });
  // Created last; from then on RowText may be called from the measuring thread.
  Measurer_ = std::make_unique<TColumnMeasurer>(
      this, [this](std::int32_t row, std::int32_t column) { return RowText(row, column); });
}

TIndexListView::~TIndexListView() {
  // Runs again after a subclass's StopMeasuring; StopMeasuring only checks that the measurer
  // exists.
  StopMeasuring();
}

void TIndexListView::StopMeasuring() {
  if (Measurer_) Measurer_->Stop();
}

void TIndexListView::PauseMeasuring() {
  // MeasureVisibleNow calls this first, before it reads row texts itself.
  Measurer_->AbortAndWait();
}

void TIndexListView::SetMultiSelect(bool on) {
  setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

std::int32_t TIndexListView::Count() const {
  return Model_->rowCount();
}

void TIndexListView::SetItemCount(std::int32_t count) {
  Model_->SetRowCount(count);
}

std::int32_t TIndexListView::ItemIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : FirstSelected();
}

// Ranges come in no row order, so the smallest top is taken: ranges at rows 5–7 and 2 give 2.
std::int32_t TIndexListView::FirstSelected() const {
  std::int32_t first = -1;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (first < 0 || range.top() < first) first = range.top();
  return first;
}

void TIndexListView::SetItemIndex(std::int32_t i) {
  selectionModel()->clearSelection();
  // An out-of-range index also clears the current row, so ItemIndex afterwards returns -1.
  if (i < 0 || i >= Count()) {
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    return;
  }
  // Selection signals are delivered at once, so FocusedSelected(i) has run
  // when this returns.
  SelectAndShow(i);
  RedrawRows(i, i);
}

void TIndexListView::SetItemIndexQuietly(std::int32_t i) {
  {
    // Blocking the selection model keeps selectionChanged from reaching SelectionChanged, so no
    // subclass hook runs.
    const QSignalBlocker quiet(selectionModel());
    SelectAndShow(i);
  }
  // The view's own repaint of the selection was among the blocked signals.
  viewport()->update();
}

void TIndexListView::SelectAndShow(std::int32_t i) {
  const QModelIndex index = Model_->index(i, 0);
  // Sets focus and selects the whole row in one step, dropping any other selection.
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void TIndexListView::keyPressEvent(QKeyEvent* event) {
  // The menu key opens the context menu at the middle of the first selected
  // row's label, the way a mouse click there would.
  const std::int32_t row = FirstSelected();
  if (event->key() == Qt::Key_Menu && row >= 0) {
    const QModelIndex label = Model_->index(row, 0);
    scrollTo(label);
    const QPoint at = visualRect(label).center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport(), &menu);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex TIndexListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Ctrl makes QTableView move Home and End by row instead of within the row.
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags TIndexListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
  if (event && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is ignored, so keypad Home and End count too. Ctrl+Shift falls to the
    // default and still extends the selection.
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
      return QItemSelectionModel::ClearAndSelect |
             (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                : QItemSelectionModel::NoUpdate);
  }
  return QTableView::selectionCommand(index, event);
}

std::int32_t TIndexListView::SelCount() const {
  std::int32_t n = 0;
  // Rows are selected whole, so each range's height is its row count: rows 0–4 and 10 give 6.
  for (const QItemSelectionRange& range : selectionModel()->selection()) n += range.height();
  return n;
}

bool TIndexListView::IsSelected(std::int32_t row) const {
  return selectionModel()->isRowSelected(row, {});
}

void TIndexListView::ClearSelection() {
  selectionModel()->clearSelection();
}

void TIndexListView::SelectAll() {
  // One range, not a change per row: a hundred thousand rows would be a
  // hundred thousand notifications.
  if (Count() > 0 && selectionMode() == ExtendedSelection) selectAll();
}

void TIndexListView::BeginUpdate() {
  // Nested calls count, and only the outermost pair switches updating. An EndUpdate without a
  // matching BeginUpdate is ignored.
  if (UpdateCount_++ == 0) UpdatingChanged(true);
}

void TIndexListView::EndUpdate() {
  if (UpdateCount_ > 0 && --UpdateCount_ == 0) UpdatingChanged(false);
}

void TIndexListView::UpdatingChanged(bool opening) {
  if (opening) {
    // Columns on automatic width (negative) are remembered while painting is off.
    for (std::int32_t i = 0; i < Columns_.Count(); ++i) {
      TListColumn& c = Columns_[i];
      if (c.Width() < 0) c.SavedWidth = c.Width();
    }
    setUpdatesEnabled(false);
    horizontalHeader()->setUpdatesEnabled(false);
    return;
  }
  for (std::int32_t i = 0; i < Columns_.Count(); ++i) {
    TListColumn& c = Columns_[i];
    // Each remembered automatic width is set again. SavedWidth goes back to 0, which this loop
    // then skips.
    if (c.SavedWidth < 0) {
      c.SetWidth(c.SavedWidth);
      c.SavedWidth = 0;
    }
  }
  setUpdatesEnabled(true);
  viewport()->update();
  horizontalHeader()->setUpdatesEnabled(true);
}

void TIndexListView::RedrawRows(std::int32_t first, std::int32_t last) {
  // Either order is accepted: (7, 3) redraws rows 3 to 7.
  Model_->RowsChanged(std::min(first, last), std::max(first, last));
}

void TIndexListView::RedrawVisible() {
  viewport()->update();
}

void TIndexListView::RedrawFocused() {
  const std::int32_t row = ItemIndex();
  if (row >= 0) RedrawRows(row, row);
}

void TIndexListView::RequestMeasure() {
  // A single column always takes the whole width in Refit, so only two or more columns with rows
  // are measured.
  if (Columns_.Count() >= 2 && Count() > 0) Measurer_->Request(Count(), Columns_.Count(), font());
}

std::int32_t TIndexListView::HitTest(const QPoint& viewportPos) const {
  const QModelIndex index = indexAt(viewportPos);
  return index.isValid() ? index.row() : -1;
}

std::pair<std::int32_t, std::int32_t> TIndexListView::VisibleRows() const {
  const std::int32_t top = rowAt(0);
  // An empty view gives the empty range {0, -1}, which callers test with first <= last.
  if (top < 0) return {0, -1};
  const std::int32_t bottom = rowAt(viewport()->height() - 1);
  // Below the last row rowAt gives -1, and the last row stands in.
  return {top, bottom < 0 ? Count() - 1 : bottom};
}

QVariant TIndexListView::CellData(std::int32_t row, std::int32_t column, int role) const {
  switch (role) {
    case Qt::DisplayRole: return RowText(row, column);
    case Qt::FontRole: return RowFont(row);
    case Qt::TextAlignmentRole: {
      // The model's column is the logical section, found through the columns' order tags.
      const auto* c = const_cast<TListColumns&>(Columns_).ByOrderTag(column);
      // The first column and any unknown column are always left-aligned.
      if (!c || column == 0 || c->Alignment() == TColumnAlignment::Left)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
      return QVariant::fromValue(
          (c->Alignment() == TColumnAlignment::Right ? Qt::AlignRight : Qt::AlignHCenter) |
          Qt::AlignVCenter);
    }
    default: return {};
  }
}

QVariant TIndexListView::HeaderData(std::int32_t column, int role) const {
  if (role != Qt::DisplayRole) return {};
  const auto* c = const_cast<TListColumns&>(Columns_).ByOrderTag(column);
  return c ? QVariant(c->Caption()) : QVariant();
}

QString TIndexListView::RowText(std::int32_t, std::int32_t) const {
  return {};
}

QVariant TIndexListView::RowFont(std::int32_t) const {
  return {};
}

void TIndexListView::SelectChanged(std::int32_t, bool) {}

void TIndexListView::FocusedSelected(std::int32_t) {}

void TIndexListView::RangeStateChanged(std::int32_t, std::int32_t, bool, bool) {}

std::int32_t TIndexListView::FindRow(const QString& text, bool wrap, std::int32_t start) {
  // A case-insensitive prefix match on the first column's text.
  return FindPrefixRow(Count(), start, wrap, [&](std::int32_t row) {
    return RowText(row, 0).startsWith(text, Qt::CaseInsensitive);
  });
}

void TIndexListView::keyboardSearch(const QString& search) {
  if (search.isEmpty()) return;
  // Keys typed in quick succession extend the prefix and search from the
  // current row; a new prefix starts after it.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const bool extending = now - LastSearchMs_ <= QApplication::keyboardInputInterval();
  LastSearchMs_ = now;
  SearchText_ = extending ? SearchText_ + search : search;
  // With no row, -1 becomes 0. Typing "a", then "b" in time, searches "ab" from the current row,
  // so a matching row stays. A later "a" starts after it and moves on.
  const std::int32_t current = std::max(ItemIndex(), 0);
  const std::int32_t row = FindRow(SearchText_, true, extending ? current : current + 1);
  if (row >= 0) SetItemIndex(row);
}

void TIndexListView::Refit() {
  const std::int32_t n = Columns_.Count();
  if (n == 0) return;
  const std::int32_t cw = viewport()->width();
  // Example: with one column and a viewport 600 wide, both its widths become 600.
  if (n == 1) {
    Columns_[0].ContentWidth = cw;  // one column takes the whole width
    Columns_[0].FitWidth = cw;
  } else {
    std::vector<std::int32_t> m(static_cast<std::size_t>(n)), fit(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
      m[i] = Columns_[i].ContentWidth;
      fit[i] = Columns_[i].FitWidth;
    }
    // ShareOutColumns computes each fitted width from the viewport width and the content widths.
    ShareOutColumns(cw, m, fit);
    for (std::int32_t i = 0; i < n; ++i) Columns_[i].FitWidth = fit[i];
  }
  // The columns' change notices are grouped between BeginUpdate and EndUpdate.
  Columns_.BeginUpdate();
  for (std::int32_t i = 0; i < n; ++i) {
    TListColumn& c = Columns_[i];
    // The first column may grow to 10000, the others only to their content width; every column
    // keeps at least 16.
    c.SetMaxWidth(i == 0 ? 10000 : c.ContentWidth);
    c.SetMinWidth(16);
    c.SetWidth(c.FitWidth);
  }
  Columns_.EndUpdate();
  RedrawFocused();
}

void TIndexListView::ColumnsChanged(TListColumn* column, bool wholeHeader) {
  // No column with the whole header means rebuild; one column alone means apply it; any other pair
  // applies every column.
  if (!column && wholeHeader) {
    RebuildColumns();
    return;
  }
  if (column && !wholeHeader) {
    ApplyColumn(*column);
    return;
  }
  for (std::int32_t i = 0; i < Columns_.Count(); ++i) ApplyColumn(Columns_[i]);
}

void TIndexListView::RebuildColumns() {
  Model_->SetColumnCount(Columns_.Count());
  for (std::int32_t i = 0; i < Columns_.Count(); ++i) {
    // Order tags are reset to positions, and header sections return to their logical order, so
    // visual and logical indices agree again.
    Columns_[i].OrderTag = i;
    const int visual = horizontalHeader()->visualIndex(i);
    if (visual != i) horizontalHeader()->moveSection(visual, i);
  }
  for (std::int32_t i = 0; i < Columns_.Count(); ++i) ApplyColumn(Columns_[i]);
  RequestMeasure();
}

void TIndexListView::ApplyColumn(const TListColumn& column) {
  // Tags outside the model's columns are skipped, for example before a rebuild has set the column
  // count.
  if (column.OrderTag < 0 || column.OrderTag >= Model_->columnCount()) return;
  // Marks the resulting sectionResized as the program's own, so SectionResized does not treat it
  // as a drag.
  ApplyingWidths_ = true;
  if (column.Width() >= 0)
    horizontalHeader()->resizeSection(column.OrderTag, column.Width());
  else
    resizeColumnToContents(column.OrderTag);  // a negative width asks for automatic sizing
  ApplyingWidths_ = false;
  Model_->HeaderChanged(column.OrderTag, column.OrderTag);
}

void TIndexListView::SectionResized(int logical, int, int newSize) {
  if (ApplyingWidths_) return;
  TListColumn* column = Columns_.ByOrderTag(logical);
  if (!column) return;
  // A drag outside the column's bounds is pulled back: with a minimum of 16, dragging to 5 sets
  // the section back to 16.
  const std::int32_t clamped = ClampDraggedWidth(newSize, column->MinWidth(), column->MaxWidth());
  if (clamped != newSize) {
    ApplyingWidths_ = true;
    horizontalHeader()->resizeSection(logical, clamped);
    ApplyingWidths_ = false;
  }
  column->SetWidth(clamped);
}

void TIndexListView::SectionMoved() {
  std::vector<std::int32_t> order;
  // The logical sections in visual order: moving the third column to the front gives {2, 0, 1}.
  for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
    order.push_back(horizontalHeader()->logicalIndex(visual));
  Columns_.Reorder(order);
  if (OnColumnsDragged) OnColumnsDragged();
}

void TIndexListView::SelectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  const std::int32_t focused = currentIndex().isValid() ? currentIndex().row() : -1;
  // Single-row deselections are reported one by one.
  for (const QItemSelectionRange& range : deselected)
    if (range.height() == 1) SelectChanged(range.top(), false);
  for (const QItemSelectionRange& range : selected) {
    // Rows that changed state together are one range change, not a change
    // per row.
    if (range.height() > 1)
      RangeStateChanged(range.top(), range.bottom(), false, true);
    else
      SelectChanged(range.top(), true);
    // The focused row is reported once for each newly selected range that contains it.
    if (focused >= range.top() && focused <= range.bottom()) FocusedSelected(focused);
  }
}

void TIndexListView::MeasureVisibleNow() {
  PauseMeasuring();
  const auto [first, last] = VisibleRows();
  if (Columns_.Count() >= 2 && first <= last) {
    std::vector<std::int32_t> widths;
    // This flag is never raised, so the visible rows are always measured to the end.
    const std::atomic<bool> never{false};
    MeasureRows(
        first, last, Columns_.Count(), font(),
        [this](std::int32_t r, std::int32_t c) { return RowText(r, c); }, never, widths);
    // Widths are indexed by order tag, like the measurer's posted widths.
    for (std::int32_t tag = 0; tag < static_cast<std::int32_t>(widths.size()); ++tag)
      if (TListColumn* c = Columns_.ByOrderTag(tag)) c->ContentWidth = widths[tag];
  }
  // Refit runs even when nothing was measured, as for an empty view.
  Refit();
}

bool TIndexListView::event(QEvent* event) {
  AcceptPostedEvent(event);
  return QTableView::event(event);
}

void TIndexListView::customEvent(QEvent* event) {
  // Posted by the measurer; the widths are taken and fitted on the GUI thread.
  if (event->type() == EventType(WM_COLUMNS_MEASURED)) {
    const auto& widths = static_cast<TColumnsMeasuredEvent*>(event)->Widths;
    for (std::int32_t tag = 0; tag < static_cast<std::int32_t>(widths.size()); ++tag)
      if (TListColumn* c = Columns_.ByOrderTag(tag)) c->ContentWidth = widths[tag];
    Refit();
  } else if (event->type() == EventType(WM_ITEMS_FIRST_BATCH)) {
    // The first batch of items is fitted at once from the visible rows, before the measurer's
    // result arrives.
    MeasureVisibleNow();
  } else {
    QTableView::customEvent(event);
  }
}

void TIndexListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // Each new viewport width is shared out again.
  Refit();
}

bool TIndexListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !OnInfoTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  // Over empty space any tip is hidden and the event is consumed.
  if (!index.isValid()) {
    QToolTip::hideText();
    return true;
  }
  // The tip starts as the row's first-column text, which OnInfoTip may replace.
  QString tip = RowText(index.row(), 0);
  OnInfoTip(index.row(), tip);
  // Row texts are mail subjects: shown as plain text, never as markup.
  const QRect rowRect =
      visualRect(index).united(visualRect(Model_->index(index.row(), Model_->columnCount() - 1)));
  // Spanning the first to the last column, the rect keeps the tip shown while the mouse stays on
  // the row.
  QToolTip::showText(help->globalPos() + QPoint(16, 16), tip.toHtmlEscaped(), viewport(), rowRect);
  return true;
}

}  // namespace quenby
