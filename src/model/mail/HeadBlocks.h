#pragma once
// The sort heads of a long ordered list, kept beside it while batches merge
// into it. A flat array beside the list would move in full with every
// merge; here the heads lie in blocks of a few dozen, with the first head
// of every block in one array of its own: a merge walks that array, then
// searches and grows only the blocks its elements fall into.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quenby {

template <class T>
class THeadBlocks {
 public:
  // Blocks hold kBlock heads when made and split once past twice that.
  static constexpr std::size_t kBlock = 32;

  std::size_t Size() const { return Size_; }

  void Assign(const std::vector<T>& heads) {
    Clear();
    AddBlocks(heads);
    Size_ = heads.size();
  }

  void Clear() {
    Blocks_ = {};
    Firsts_ = {};
    Size_ = 0;
  }

  // Merges batch, which is in the list's order, after equal heads, and
  // returns the places of its elements as PlacesInOrder gives them (in
  // the list before the merge): places[k] is the first index i for which
  // element k goes before the list's element i. sign(k, head) says that
  // cheaply from two heads: -1 before, 1 not before, 0 unknown;
  // before(k, i) always, from the list's elements.
  template <class Sign, class Before>
  std::vector<std::size_t> Merge(const std::vector<T>& batch, const Sign& sign,
                                 const Before& before) {
    std::vector<std::size_t> places(batch.size());
    if (batch.empty()) return places;
    if (Blocks_.empty()) AddBlock(batch.begin(), batch.begin());
    std::vector<std::size_t> starts(Blocks_.size());
    for (std::size_t b = 1; b < Blocks_.size(); ++b)
      starts[b] = starts[b - 1] + Blocks_[b - 1].size();
    const auto goesBefore = [&](std::size_t k, const T& head, std::size_t i) {
      const int s = sign(k, head);
      return s != 0 ? s < 0 : before(k, i);
    };
    // From the back, each place at or before the one after it. An element
    // that goes before a block's first goes at the end of the block before,
    // so the firsts stay the list's. The firsts alone give every element's
    // block; the blocks are then searched and grown with their heads asked
    // for a few elements ahead, so that their cache misses overlap.
    std::vector<std::size_t> blockOf(batch.size());
    for (std::size_t k = batch.size(), b = Blocks_.size() - 1; k-- > 0;) {
      while (b > 0 && goesBefore(k, Firsts_[b], starts[b])) --b;
      blockOf[k] = b;
    }
    // Searched without inserting: a search reads only the heads before the
    // place found for the element after it, which inserts would not move.
    std::vector<std::size_t> at(batch.size());  // the place within the block
    std::size_t b = Blocks_.size(), end = 0;
    for (std::size_t k = batch.size(); k-- > 0;) {
      if (k >= 2 * kAhead) __builtin_prefetch(&Blocks_[blockOf[k - 2 * kAhead]]);
      if (k >= kAhead) Prefetch(Blocks_[blockOf[k - kAhead]]);
      if (b != blockOf[k]) end = Blocks_[b = blockOf[k]].size();
      const std::vector<T>& block = Blocks_[b];
      std::size_t low = 0;
      while (low < end) {
        const std::size_t middle = low + (end - low) / 2;
        if (goesBefore(k, block[middle], starts[b] + middle))
          end = middle;
        else
          low = middle + 1;
      }
      at[k] = end;
      places[k] = starts[b] + end;
    }
    // Each block then takes its run of elements in one pass: a batch that
    // falls into one block (a file read in the list's order) moves its
    // heads once, not once per element.
    bool split = false;
    for (std::size_t first = 0, last = 0; first < batch.size(); first = last) {
      while (last < batch.size() && blockOf[last] == blockOf[first]) ++last;
      std::vector<T>& block = Blocks_[blockOf[first]];
      InsertRun(block, batch, at, first, last);
      split = split || block.size() > 2 * kBlock;
    }
    Size_ += batch.size();
    if (split) SplitLong();
    return places;
  }

 private:
  // How many elements ahead a merge asks for the heads of their blocks.
  static constexpr std::size_t kAhead = 4;

  // Asks for a block's heads at once rather than one search step at a time.
  static void Prefetch(const std::vector<T>& block) {
    const auto* bytes = reinterpret_cast<const char*>(block.data());
    for (std::size_t at = 0; at < block.size() * sizeof(T); at += 64)
      __builtin_prefetch(bytes + at);
  }

  // Puts batch[first, last) into block at their places at[k], from the
  // back, each element after the block's heads and elements before it.
  static void InsertRun(std::vector<T>& block, const std::vector<T>& batch,
                        const std::vector<std::size_t>& at, std::size_t first, std::size_t last) {
    std::size_t from = block.size(), to = from + (last - first);
    block.resize(to);
    for (std::size_t k = last; k-- > first;) {
      while (from > at[k]) block[--to] = std::move(block[--from]);
      block[--to] = batch[k];
    }
  }

  template <class It>
  void AddBlock(It begin, It end) {
    Blocks_.emplace_back(begin, end);
    Firsts_.push_back(begin == end ? T{} : *begin);
  }

  // Appends heads as blocks of kBlock.
  void AddBlocks(const std::vector<T>& heads) {
    const auto at = [&](std::size_t i) {
      return heads.begin() + static_cast<std::ptrdiff_t>(std::min(i, heads.size()));
    };
    for (std::size_t from = 0; from < heads.size(); from += kBlock)
      AddBlock(at(from), at(from + kBlock));
  }

  // Splits the blocks that grew past twice kBlock, in one pass.
  void SplitLong() {
    std::vector<std::vector<T>> blocks;
    std::vector<T> firsts;
    blocks.swap(Blocks_);
    firsts.swap(Firsts_);
    Blocks_.reserve(blocks.size() + blocks.size() / 8);
    Firsts_.reserve(Blocks_.capacity());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      if (blocks[b].size() <= 2 * kBlock) {
        Blocks_.push_back(std::move(blocks[b]));
        Firsts_.push_back(firsts[b]);
        continue;
      }
      AddBlocks(blocks[b]);
    }
  }

  std::vector<std::vector<T>> Blocks_;  // in order; none empty but a lone first
  std::vector<T> Firsts_;               // Blocks_[b].front(), by b > 0
  std::size_t Size_ = 0;
};

}  // namespace quenby
