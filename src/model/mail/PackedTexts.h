#pragma once
// A fixed number of texts in one allocation: their end offsets, then their
// bytes back to back. A message list holds a million items; seven strings
// of their own cost each item seven objects and as many allocations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    const std::uint32_t begin = i == 0 ? 0 : End(i - 1);
    return std::string_view(Block_.get() + kHeader + begin, End(i) - begin);
  }
  TTexts All() const {
    TTexts texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = Get(i);
    return texts;
  }
  // The texts may lie in this object's own block.
  void Assign(const TTexts& texts) {
    std::size_t total = 0;
    for (const std::string_view text : texts) total += text.size();
    if (total == 0) {
      Block_.reset();
      return;
    }
    if (total > UINT32_MAX) throw std::length_error("TPackedTexts");
    std::unique_ptr<char[]> block(new char[kHeader + total]);
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < N; ++i) {
      texts[i].copy(block.get() + kHeader + end, texts[i].size());
      end += static_cast<std::uint32_t>(texts[i].size());
      std::memcpy(block.get() + i * sizeof(std::uint32_t), &end, sizeof end);
    }
    Block_ = std::move(block);
  }
  void Set(std::size_t i, std::string_view text) {
    TTexts texts = All();
    texts[i] = text;
    Assign(texts);
  }
  void Clear() { Block_.reset(); }

 private:
  static constexpr std::size_t kHeader = N * sizeof(std::uint32_t);
  std::uint32_t End(std::size_t i) const {
    std::uint32_t end;
    std::memcpy(&end, Block_.get() + i * sizeof end, sizeof end);
    return end;
  }

  // Nil while every text is empty.
  std::unique_ptr<char[]> Block_;
};

}  // namespace quenby
