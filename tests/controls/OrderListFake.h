#pragma once
// An ordered list over plain texts for tests: it offers the operations it
// is told to, logs every command and checks its indexes, so a command the
// box should never have sent shows in the log.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "controls/IOrderList.h"

namespace quenby::test {

class TFakeOrderList : public IOrderList {
 public:
  TFakeOrderList(std::set<TOrderOperation> supported, std::vector<std::u16string> items)
      : Supported(std::move(supported)), Items(std::move(items)) {}

  bool Supports(TOrderOperation operation) const override { return Supported.count(operation) > 0; }
  bool CanAdd() const override { return AllowAdd; }
  void Add() override {
    Log += "add ";
    Items.push_back(u"new");
  }
  bool CanDelete(int index) const override { return index != Undeletable; }
  void Delete(int index) override {
    Log += "delete " + std::to_string(index) + " ";
    if (Valid(index)) Items.erase(Items.begin() + index);
  }
  void Move(int from, int to) override {
    Log += "move " + std::to_string(from) + ">" + std::to_string(to) + " ";
    if (!Valid(from) || !Valid(to)) return;
    const std::u16string item = Items[static_cast<std::size_t>(from)];
    Items.erase(Items.begin() + from);
    Items.insert(Items.begin() + to, item);
  }
  void Load(int index) override { Log += "load " + std::to_string(index) + " "; }
  void Save(int index) override { Log += "save " + std::to_string(index) + " "; }
  void Properties(int index) override { Log += "properties " + std::to_string(index) + " "; }
  void MakeDefault(int index) override { Log += "default " + std::to_string(index) + " "; }
  int Count() const override { return static_cast<int>(Items.size()); }
  std::u16string GetText(int index) const override {
    return Items.at(static_cast<std::size_t>(index));
  }

  std::set<TOrderOperation> Supported;
  std::vector<std::u16string> Items;
  bool AllowAdd = true;
  int Undeletable = -2;  // an index CanDelete refuses
  std::string Log;

 private:
  bool Valid(int index) const { return index >= 0 && index < Count(); }
};

// The two kinds of model the program has: attachments and columns.
inline const std::set<TOrderOperation> kAttachmentOps{ooAdd, ooDelete, ooSave};
inline const std::set<TOrderOperation> kColumnOps{ooAdd, ooDelete, ooMoveDown, ooMoveUp};
inline const std::set<TOrderOperation> kAllOps{ooAdd,  ooDelete, ooMoveDown,    ooMoveUp,
                                               ooLoad, ooSave,   ooMakeDefault, ooProperties};

}  // namespace quenby::test
