#include "model/mail/SharedSubjectKey.h"

#include <functional>

#include "text/CharsetConvert.h"

namespace quenby {

TSharedSubjectKey TSharedSubjectKey::Of(std::string_view subject) {
  TSharedSubjectKey shared;
  shared.Block_ =
      new TBlock{MakeSubjectKey(Utf8ToWide(subject)), std::hash<std::string_view>{}(subject)};
  return shared;
}

TSharedSubjectKey::TSharedSubjectKey(const TSharedSubjectKey& other) noexcept
    : Block_(other.Block_) {
  if (Block_) Block_->Refs.fetch_add(1, std::memory_order_relaxed);
}

TSharedSubjectKey::~TSharedSubjectKey() {
  // The last holder frees it; acq_rel orders every holder's reads before.
  if (Block_ && Block_->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Block_;
}

bool TSharedSubjectKey::MadeFrom(std::string_view subject) const {
  return Block_ && Block_->Hash == std::hash<std::string_view>{}(subject);
}

}  // namespace quenby
