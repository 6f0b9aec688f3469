#pragma once
// The message pane's attachments as an ordered list: the Attach page's
// list box shows them and its Save, Add and Delete actions reach the
// pane's attachment commands through here. Add and Delete only while the
// message is editable; the order is the message's own and never moves.

#include "controls/IOrderList.h"

namespace quenby {

class TMesgEditor;

class TOrderAttachments : public IOrderList {
 public:
  explicit TOrderAttachments(TMesgEditor& editor) : Editor_(editor) {}

  bool Supports(TOrderOperation operation) const override;
  bool CanAdd() const override;
  bool CanDelete(int index) const override;
  // Each command reports its own failure; the list stays as it was.
  void Add() override;
  void Delete(int index) override;
  void Save(int index) override;
  void Move(int, int) override {}
  void Load(int) override {}
  void Properties(int) override {}
  void MakeDefault(int) override {}
  int Count() const override;
  std::u16string GetText(int index) const override;

 private:
  TMesgEditor& Editor_;
};

}  // namespace quenby
