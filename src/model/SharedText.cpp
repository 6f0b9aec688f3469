/*
 * Allocates chunks as a reference-count header followed by raw bytes, and frees each when its
 * count falls to zero. Of and Read copy bytes into a chunk of their own. TTextChunks::Add packs
 * texts one after another into a current chunk, giving each text one reference while keeping one
 * for itself.
 */
#include "model/SharedText.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "model/Stream.h"

namespace quenby {

TSharedText::TChunk* TSharedText::NewChunk(std::size_t capacity) {
  // Every offset inside a chunk must fit the low kOffsetBits of Place_.
  static_assert(TTextChunks::kChunkBytes <= kOffsetMask + 1);
  // Sizes from kLargestSize on would not fit the high bits of Place_.
  if (capacity >= kLargestSize) throw std::length_error("TSharedText");
  return new (::operator new(sizeof(TChunk) + capacity)) TChunk;
}

void TSharedText::Drop(TChunk* chunk) {
  // The last holder frees it; acq_rel orders every holder's reads before.
  if (chunk && chunk->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    chunk->~TChunk();
    ::operator delete(chunk);
  }
}

TSharedText::~TSharedText() {
  Drop(Chunk_);
}

TSharedText TSharedText::Of(std::string_view bytes) {
  if (bytes.empty()) return {};
  TChunk* chunk = NewChunk(bytes.size());
  std::memcpy(Bytes(chunk), bytes.data(), bytes.size());
  return {chunk, 0, bytes.size()};
}

TSharedText TSharedText::Read(TStream& stream) {
  stream.Seek(0, TSeekOrigin::Beginning);
  const std::int64_t size = stream.Size();
  if (size <= 0) return {};
  const auto bytes = static_cast<std::size_t>(size);
  // If ReadBuffer throws on a short read, text's destructor drops the new chunk.
  TSharedText text(NewChunk(bytes), 0, bytes);
  stream.ReadBuffer(Bytes(text.Chunk_), size);
  return text;
}

void TSharedText::SaveToStream(TStream& stream) const {
  const std::string_view bytes = View();
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TSharedText::SaveToFile(const std::string& path) const {
  SaveToNewFile(path, {View()});
}

TTextChunks::~TTextChunks() {
  TSharedText::Drop(Current_);
}

TSharedText TTextChunks::Add(std::string_view bytes) {
  if (bytes.empty()) return {};
  // On the first call Capacity_ and Used_ are both 0, so any nonempty text starts a chunk.
  if (bytes.size() > Capacity_ - Used_) {
    // An oversized text leaves the current chunk's remainder to later texts.
    if (bytes.size() > kLargestShared) return TSharedText::Of(bytes);
    // Only this object's reference goes; texts already made keep the old chunk alive.
    TSharedText::Drop(std::exchange(Current_, TSharedText::NewChunk(kChunkBytes)));
    Used_ = 0;
    Capacity_ = kChunkBytes;
  }
  std::memcpy(TSharedText::Bytes(Current_) + Used_, bytes.data(), bytes.size());
  // This is the new text's reference, while Current_ keeps its own.
  Current_->Refs.fetch_add(1, std::memory_order_relaxed);
  return {Current_, std::exchange(Used_, Used_ + bytes.size()), bytes.size()};
}

}  // namespace quenby
