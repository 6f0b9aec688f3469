#pragma once
// Bytes that no longer change once written, kept in chunks that many texts
// share. A mailbox list of a million messages then holds a few hundred
// blocks instead of a million, each with its allocator's header, rounding
// and page-end remainder. A chunk lives until its last text is dropped, on
// whatever thread drops it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quenby {

class TStream;

class TSharedText {
 public:
  TSharedText() = default;
  // A copy in a block of its own.
  static TSharedText Of(std::string_view bytes);
  // All of stream, from its start, in a block of its own; a short read
  // raises EStreamError.
  static TSharedText Read(TStream& stream);

  TSharedText(TSharedText&& other) noexcept
      : Chunk_(std::exchange(other.Chunk_, nullptr)), Place_(std::exchange(other.Place_, 0)) {}
  TSharedText& operator=(TSharedText&& other) noexcept {
    TSharedText old(std::move(*this));
    std::swap(Chunk_, other.Chunk_);
    std::swap(Place_, other.Place_);
    return *this;
  }
  ~TSharedText();

  std::string_view View() const {
    if (!Chunk_) return {};
    return {Bytes(Chunk_) + (Place_ & kOffsetMask), static_cast<std::size_t>(Size())};
  }
  std::int64_t Size() const { return static_cast<std::int64_t>(Place_ >> kOffsetBits); }
  std::string ToString() const { return std::string(View()); }
  void SaveToStream(TStream& stream) const;
  // Creates or truncates the file and writes the text into it.
  void SaveToFile(const std::string& path) const;

 private:
  friend class TTextChunks;
  // The bytes follow the header.
  struct TChunk {
    std::atomic<std::size_t> Refs{1};
  };
  static TChunk* NewChunk(std::size_t capacity);
  static void Drop(TChunk* chunk);
  static char* Bytes(TChunk* chunk) { return reinterpret_cast<char*>(chunk + 1); }
  // Takes over one reference to chunk; size is below kLargestSize.
  TSharedText(TChunk* chunk, std::size_t offset, std::size_t size)
      : Chunk_(chunk), Place_(std::uint64_t{size} << kOffsetBits | offset) {}

  // A text's offset in its chunk and its size share one word: a list holds
  // a million texts, and eight bytes move its item to a smaller size class.
  static constexpr unsigned kOffsetBits = 20;  // a chunk is below a megabyte
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
  static constexpr std::uint64_t kLargestSize = std::uint64_t{1} << (64 - kOffsetBits);

  TChunk* Chunk_ = nullptr;  // nil for an empty text
  std::uint64_t Place_ = 0;  // the size, then the offset's bits
};

// Appends texts to one chunk until it is full, then starts the next. One
// thread at a time; the texts it made may be read and dropped anywhere.
class TTextChunks {
 public:
  // A chunk fills whole pages of the memory manager and of the system.
  static constexpr std::size_t kChunkBytes = (std::size_t{1} << 20) - 128;
  // A larger text that does not fit gets a block of its own: a chunk never
  // leaves more than this unused at its end.
  static constexpr std::size_t kLargestShared = kChunkBytes / 16;

  TTextChunks() = default;
  TTextChunks(const TTextChunks&) = delete;
  TTextChunks& operator=(const TTextChunks&) = delete;
  ~TTextChunks();

  TSharedText Add(std::string_view bytes);

 private:
  TSharedText::TChunk* Current_ = nullptr;  // one reference of its own
  std::size_t Used_ = 0;
  std::size_t Capacity_ = 0;
};

}  // namespace quenby
