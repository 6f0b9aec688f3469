#include "model/SharedText.h"

#include <cstring>
#include <new>

#include "model/Stream.h"

namespace quenby {

TSharedText::TChunk* TSharedText::NewChunk(std::size_t capacity) {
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
  return {chunk, Bytes(chunk), static_cast<std::int64_t>(bytes.size())};
}

TSharedText TSharedText::Read(TStream& stream) {
  stream.Seek(0, TSeekOrigin::Beginning);
  const std::int64_t size = stream.Size();
  if (size <= 0) return {};
  TSharedText text(NewChunk(static_cast<std::size_t>(size)), nullptr, size);
  text.Data_ = Bytes(text.Chunk_);
  stream.ReadBuffer(Bytes(text.Chunk_), size);
  return text;
}

void TSharedText::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(Data_, Size_);
}

void TSharedText::SaveToFile(const std::string& path) const {
  SaveToNewFile(path, {View()});
}

TTextChunks::~TTextChunks() {
  TSharedText::Drop(Current_);
}

TSharedText TTextChunks::Add(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() > Capacity_ - Used_) {
    if (bytes.size() > kLargestShared) return TSharedText::Of(bytes);
    TSharedText::Drop(std::exchange(Current_, TSharedText::NewChunk(kChunkBytes)));
    Used_ = 0;
    Capacity_ = kChunkBytes;
  }
  char* data = TSharedText::Bytes(Current_) + Used_;
  std::memcpy(data, bytes.data(), bytes.size());
  Used_ += bytes.size();
  Current_->Refs.fetch_add(1, std::memory_order_relaxed);
  return {Current_, data, static_cast<std::int64_t>(bytes.size())};
}

}  // namespace quenby
