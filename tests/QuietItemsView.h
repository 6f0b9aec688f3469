#pragma once
// A view stand-in that lets everything a collection tells it pass; a test
// overrides the notifications it counts. A sent notification is handled
// at once.
#include <cstdint>
#include <memory>

#include "model/ItemsView.h"

namespace quenby::test {

class TQuietItemsView : public IItemsView {
 public:
  void PostNotification(int) override {}
  void SendNotification(int, std::shared_ptr<TSendCompletion> completion) override {
    completion->Done();
  }
  void SetItemCount(std::int32_t) override {}
  void PostItemCount(std::int32_t) override {}
  void PostFullRefresh() override {}
  void PostRepaintVisible() override {}
  void ItemRemoved(const TVirtItem*) override {}
};

}  // namespace quenby::test
