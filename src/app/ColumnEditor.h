#pragma once
// The column editor of a message list: the columns shown, in order, in an
// ordered list box with its add, delete, move up and move down buttons,
// and beside them the fields not shown. It works on a copy; OK gives the
// copy to the list, which rebuilds its columns.

#include <QPointer>

#include "controls/OrderList.h"
#include "model/mail/MailColumns.h"

class QListWidget;

namespace quenby {

class TMesgListView;

// An ordered list box over a column list whose refresh also fills the
// companion list with the fields that are not columns.
class TMesgColListBox : public TOrderListBox {
  Q_OBJECT

 public:
  // columns must outlive the box.
  TMesgColListBox(TMailColumnsList& columns, QListWidget* companion, QWidget* parent = nullptr);

  TMailColumnsList& Columns() const { return Columns_; }
  QListWidget* Companion() const { return Companion_; }
  void Refresh() override;

 private:
  TMailColumnsList& Columns_;
  QPointer<QListWidget> Companion_;
};

// True when closed with OK.
bool EditColumns(TMesgListView& view);

}  // namespace quenby
