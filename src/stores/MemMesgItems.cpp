#include "stores/MemMesgItems.h"

#include <memory>

#include "model/FastMemoryStream.h"
#include "stores/AttachmentFlag.h"
#include "stores/DigestParser.h"

namespace quenby {

// A mailbox list holds a million of these: one byte more puts each in the
// next size class of 128 bytes.
static_assert(sizeof(void*) != 8 || sizeof(TMemMesgItem) <= 96);

TMemMesgItem::TMemMesgItem(TMemMesgItems* owner, std::int64_t key) : TMesgItem(owner), Key_(key) {}

void TMemMesgItem::LoadMessage(TMimeMessage& message, bool headersOnly) const {
  message.Parse(Stream.View(), headersOnly);
}

TDropTarget TMemMesgItems::QueryDropTarget() {
  TDropTarget target;
  target.StreamHandler = [this](TStream& stream) { AddFromStream(stream); };
  return target;
}

void TMemMesgItems::AddFromStream(TStream& stream) {
  try {
    auto item = std::make_unique<TMemMesgItem>(this, NewKey());
    item->Stream = TSharedText::Read(stream);
    const std::string_view text = item->Stream.View();
    ScratchMessage.Parse(text, true);
    item->Size = item->Stream.Size();
    // The whole text is at hand: the attachment flag follows the parts, as
    // a listing of the same message has it, not the top-level type.
    item->FillFromMessage(ScratchMessage,
                          WholeMessageAttachmentFlag(ScratchMessage.Headers(), text));
    AddSorted(item.release());
  } catch (...) {
    if (!HandleLoadError(std::current_exception())) throw;
  }
}

void TMemMesgItems::SplitDigest(TMesgItem* item) {
  if (!item) return;
  // The item may belong to another list, whose loader could delete it.
  item->AddRef();
  const TItemRef<TMesgItem> hold(item);
  TMimeMessage digest;
  item->LoadMessage(digest, false);
  AddDigestParts(digest);
}

void TMemMesgItems::AddDigestParts(const TMimeMessage& digest) {
  TDigestParser parser(&digest);
  for (;;) {
    try {
      if (!parser.NextMessage(ScratchMessage)) break;
      auto item = std::make_unique<TMemMesgItem>(this, NewKey());
      // The text is in place before the item can be seen.
      TFastMemoryStream encoded;
      EncodeMessage(&ScratchMessage, &encoded);
      item->Stream = TSharedText::Read(encoded);
      item->Size = item->Stream.Size();
      item->FillFromMessage(ScratchMessage);
      AddLoaded(std::move(item));
    } catch (...) {
      if (!HandleLoadError(std::current_exception())) {
        FlushLoaded();
        PostToView(WM_ITEMS_CHANGED);
        throw;
      }
    }
  }
  FlushLoaded();
  PostToView(WM_ITEMS_CHANGED);
}

}  // namespace quenby
