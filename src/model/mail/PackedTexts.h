#pragma once
// A fixed number of texts in one allocation: their lengths, then their
// bytes back to back. A message list holds a million items; seven strings
// of their own cost each item seven objects and as many allocations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace quenby {

template <std::size_t N>
class TPackedTexts {
 public:
  using TTexts = std::array<std::string_view, N>;

  TPackedTexts() = default;
  TPackedTexts(const TPackedTexts& other) { Assign(other.All()); }
  TPackedTexts& operator=(const TPackedTexts& other) {
    if (this != &other) Assign(other.All());
    return *this;
  }
  TPackedTexts(TPackedTexts&&) noexcept = default;
  TPackedTexts& operator=(TPackedTexts&&) noexcept = default;

  std::string_view Get(std::size_t i) const {
    if (!Block_) return {};
    const char* at = Block_.get();
    std::size_t begin = 0, size = 0;
    for (std::size_t k = 0; k < N; ++k) {
      const std::size_t length = ReadLength(at);
      if (k < i) begin += length;
      if (k == i) size = length;
    }
    return std::string_view(at + begin, size);
  }
  TTexts All() const {
    TTexts texts;
    if (!Block_) return texts;
    const char* at = Block_.get();
    std::array<std::size_t, N> lengths;
    for (std::size_t& length : lengths) length = ReadLength(at);
    for (std::size_t i = 0; i < N; ++i) {
      texts[i] = std::string_view(at, lengths[i]);
      at += lengths[i];
    }
    return texts;
  }
  // The texts may lie in this object's own block.
  void Assign(const TTexts& texts) {
    std::size_t total = 0;
    for (const std::string_view text : texts) total += LengthBytes(text.size()) + text.size();
    if (total == N) {  // a length byte each, and no text
      Block_.reset();
      return;
    }
    if (total > UINT32_MAX) throw std::length_error("TPackedTexts");
    std::unique_ptr<char[]> block(new char[total]);
    char* at = block.get();
    for (const std::string_view text : texts) WriteLength(at, text.size());
    for (const std::string_view text : texts) at += text.copy(at, text.size());
    Block_ = std::move(block);
  }
  void Set(std::size_t i, std::string_view text) {
    TTexts texts = All();
    texts[i] = text;
    Assign(texts);
  }
  void Clear() { Block_.reset(); }
  // Starts fetching the block, for a reader of many objects' texts in turn.
  void Prefetch() const { __builtin_prefetch(Block_.get()); }

 private:
  // Lengths take seven bits a byte, the high bit marking that more follow:
  // most fields are shorter than 128 bytes, so the lengths of an item take
  // about seven bytes instead of 28.
  static std::size_t LengthBytes(std::size_t length) {
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
  }
  static void WriteLength(char*& at, std::size_t length) {
    for (; length >= 0x80; length >>= 7) *at++ = static_cast<char>((length & 0x7F) | 0x80);
    *at++ = static_cast<char>(length);
  }
  static std::size_t ReadLength(const char*& at) {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      length |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return length;
    }
  }

  // Nil while every text is empty.
  std::unique_ptr<char[]> Block_;
};

}  // namespace quenby
