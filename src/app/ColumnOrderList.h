#pragma once
// The column editor's model: a column list seen as an ordered list (add
// the first field not shown, delete, move up and down; never the last
// column), and the fields its companion list offers.

#include <string>
#include <vector>

#include "controls/IOrderList.h"
#include "model/mail/MailColumns.h"

namespace quenby {

class TColumnOrderList : public IOrderList {
 public:
  // columns must outlive the model.
  explicit TColumnOrderList(TMailColumnsList& columns) : Columns_(columns) {}

  bool Supports(TOrderOperation operation) const override {
    return TMailColumnsList::Supports(operation);
  }
  bool CanAdd() const override { return Columns_.CanAdd(); }
  void Add() override { Columns_.AddFirstAvailable(); }
  bool CanDelete(int index) const override { return Columns_.CanDelete(index); }
  void Delete(int index) override { Columns_.DeleteColumn(index); }
  void Move(int from, int to) override { Columns_.MoveColumn(from, to); }
  void Load(int) override {}
  void Save(int) override {}
  void Properties(int) override {}
  void MakeDefault(int) override {}
  int Count() const override { return Columns_.ColumnCount(); }
  std::u16string GetText(int index) const override { return Columns_.GetText(index); }

 private:
  TMailColumnsList& Columns_;
};

// The captions of the fields that are not columns, in field order.
std::vector<std::u16string> CompanionTexts(const TMailColumnsList& columns);

}  // namespace quenby
