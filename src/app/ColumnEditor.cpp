/*
 * Builds and runs the column editor of a message list. A copy of the view's columns is edited
 * through an ordered list box whose model, a TColumnOrderList, works on that same copy. A button
 * strip sits beside the box, and a companion list shows the fields that are not columns. Each
 * refresh of the box refills the companion from the copy, so a field moves from one list to the
 * other as it is added or deleted. Only a close with OK hands the copy back to the view.
 */
#include "app/ColumnEditor.h"

#include <QLabel>
#include <QListWidget>
#include <algorithm>

#include "app/ColumnOrderList.h"
#include "controls/Dialog.h"
#include "controls/MessageForm.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/GlobStrings.h"

namespace quenby {

namespace {

// The list boxes show this many lines at least: most of the 14 fields.
constexpr int kListLines = 9;

}  // namespace

TMesgColListBox::TMesgColListBox(TMailColumnsList& columns, QListWidget* companion, QWidget* parent)
    : TOrderListBox(parent), Columns_(columns), Companion_(companion) {
  setObjectName(QStringLiteral("ColumnList"));
  // The model holds the same column list by reference, so its adds, deletes and moves are what
  // Refresh later reads for the companion.
  SetModel(std::make_shared<TColumnOrderList>(columns));
}

void TMesgColListBox::Refresh() {
  TOrderListBox::Refresh();
  // Companion_ is a QPointer: once that widget is destroyed it reads null, and only the ordered
  // list is refreshed.
  if (!Companion_) return;
  // The companion is rebuilt from scratch on every refresh rather than patched.
  Companion_->clear();
  for (const std::u16string& text : CompanionTexts(Columns_)) Companion_->addItem(ToQString(text));
}

bool EditColumns(TMesgListView& view) {
  TMailColumnsList columns;
  // Every edit goes to this copy; the view is untouched unless the dialog closes with OK.
  columns.Assign(view.Columns());
  auto dialog = std::make_unique<TDialog>(ToQString(LangText(lang::m_dialogs::ColEditTitle)),
                                          lang::m_dialogs::kSection, view.window());
  TDialog& d = *dialog;
  const TLayoutMetrics& m = d.Metrics();
  QStringList captions;
  for (int type = 0; type < kMailColumnCount; ++type)
    captions << ToQString(MailColumnCaption(static_cast<TMailColumnType>(type)));
  // The width comes from the widest caption of all the fields, so a field fits in either list,
  // whichever side it ends up on.
  const int listWidth = d.MaxTextWidth(captions) + 16;

  // Remembered so that the right label can be placed on the same row as the left one.
  const int labelTop = d.CursorY();
  QLabel* leftLabel = d.AddLabel(ToQString(LangText(lang::m_dialogs::LeftLabel)));
  const int listTop = d.CursorY();
  auto* companion = new QListWidget(&d);
  companion->setObjectName(QStringLiteral("CompanionList"));
  companion->setSelectionMode(QAbstractItemView::NoSelection);
  auto* list = new TMesgColListBox(columns, companion, &d);
  // At least kListLines rows high: with m.H 20 and a row height of 24 this gives max(180, 216) =
  // 216.
  list->setGeometry(leftLabel->x() + m.W, listTop, listWidth,
                    std::max(kListLines * m.H, list->sizeHintForRow(0) * kListLines));
  leftLabel->setBuddy(list);

  auto* buttons = new TOrderButtons(list, &d);
  buttons->setFlat(true);
  for (TOrderOperation op : {ooAdd, ooDelete, ooMoveUp, ooMoveDown}) buttons->AddButton(op);
  // geometry().right() is x + width - 1, hence the + 1 before the margin.
  buttons->move(list->geometry().right() + 1 + m.W, listTop);
  buttons->SetVertical(true);
  buttons->Arrange(m);

  auto* rightLabel = new QLabel(ToQString(LangText(lang::m_dialogs::RightLabel)), &d);
  rightLabel->setGeometry(buttons->geometry().right() + 1 + m.W, labelTop,
                          d.TextWidth(rightLabel->text()), m.H);
  rightLabel->setBuddy(companion);
  // The list and the buttons both take the taller height, so their bottoms line up; the companion
  // gets the same height.
  const int height = std::max(list->height(), buttons->height());
  list->resize(list->width(), height);
  buttons->resize(buttons->width(), height);
  companion->setGeometry(rightLabel->x() + m.W, listTop, listWidth, height);
  d.FitControl(companion);
  d.FitControl(rightLabel);
  d.MoveCursorTo(listTop + height + m.R);

  list->setFocus();
  // Execute takes the dialog; on cancel it returns false and the copy is dropped.
  if (!TDialog::Execute(std::move(dialog))) return false;
  view.SetColumns(columns);
  return true;
}

}  // namespace quenby
