/*
 * Stores the stream's bytes in a vector of equal-size heap blocks, with Size_ and Position_ kept
 * apart from the capacity the blocks give. Read, Write and ZeroRange split a byte range at block
 * edges and copy one chunk per block. Resize adds or drops whole blocks and zeroes the bytes a
 * growth exposes. Saving and ToString walk the blocks from offset 0 in the same chunks and ignore
 * Position_.
 */
#include "model/FastMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/Errors.h"

namespace quenby {

// Block sizes below kMinBlockSize are raised to it, so passing 100 gives 4096-byte blocks.
TFastMemoryStream::TFastMemoryStream(std::int32_t blockSize)
    : BlockSize_(std::max(blockSize, kMinBlockSize)) {}

std::int64_t TFastMemoryStream::Read(void* buffer, std::int64_t count) {
  // A position before the start (Seek does not clamp) or at or past the end reads nothing, as does
  // a negative count.
  if (Position_ < 0 || count < 0 || Position_ >= Size_) return 0;
  const std::int64_t n = std::min(count, Size_ - Position_);
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::int64_t done = 0; done < n;) {
    const std::int64_t pos = Position_ + done;
    // With 4096-byte blocks, Position 4000 and count 200 copy 96 bytes from the end of block 0,
    // then 104 from the start of block 1.
    const std::int64_t offset = pos % BlockSize_;
    const std::int64_t chunk = std::min(n - done, BlockSize_ - offset);
    std::memcpy(out + done, Blocks_[static_cast<std::size_t>(pos / BlockSize_)].get() + offset,
                static_cast<std::size_t>(chunk));
    done += chunk;
  }
  Position_ += n;
  return n;
}

std::int64_t TFastMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (Position_ < 0 || count <= 0) return 0;
  if (count > std::numeric_limits<std::int64_t>::max() - Position_)
    throw EStreamError(TStreamErrorKind::Write, {}, "stream size out of range", Position_);
  const std::int64_t end = Position_ + count;
  // Growth zeroes only up to Position_, the gap a seek past the end left, and the loop below fills
  // the rest. If Resize throws, Size_ and Position_ stay as they were.
  if (end > Size_) Resize(end, Position_);
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t pos = Position_ + done;
    const std::int64_t offset = pos % BlockSize_;
    const std::int64_t chunk = std::min(count - done, BlockSize_ - offset);
    std::memcpy(Blocks_[static_cast<std::size_t>(pos / BlockSize_)].get() + offset, in + done,
                static_cast<std::size_t>(chunk));
    done += chunk;
  }
  Position_ = end;
  return count;
}

std::int64_t TFastMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::Beginning: Position_ = offset; break;
    case TSeekOrigin::Current: Position_ += offset; break;
    case TSeekOrigin::End: Position_ = Size_ + offset; break;
  }
  return Position_;
}

void TFastMemoryStream::ShrinkToFit() {
  // Only a single block holding fewer bytes than the block size is replaced; the new block is
  // exactly Size_ bytes, so BlockSize_ can fall below kMinBlockSize.
  if (Blocks_.size() != 1 || Size_ >= BlockSize_) return;
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(Size_)]);
  std::memcpy(block.get(), Blocks_[0].get(), static_cast<std::size_t>(Size_));
  Blocks_[0] = std::move(block);
  BlockSize_ = static_cast<std::int32_t>(Size_);
}

void TFastMemoryStream::SetSize(std::int64_t size) {
  Resize(size, size);
}

void TFastMemoryStream::Resize(std::int64_t size, std::int64_t zeroTo) {
  if (size < 0) size = 0;
  // Rounds up to whole blocks: 10000 bytes in 4096-byte blocks need (10000 + 4095) / 4096 = 3.
  const auto blocks = static_cast<std::size_t>((size + BlockSize_ - 1) / BlockSize_);
  const std::int64_t oldSize = Size_;
  try {
    if (blocks < Blocks_.size()) {
      Blocks_.resize(blocks);
    } else {
      Blocks_.reserve(blocks);
      while (Blocks_.size() < blocks)
        Blocks_.emplace_back(new std::uint8_t[static_cast<std::size_t>(BlockSize_)]);
    }
  } catch (const std::bad_alloc&) {
    // Blocks appended before the failure stay in Blocks_, but Size_ is set only after success, so
    // the content size is unchanged.
    throw EStreamError(TStreamErrorKind::OutOfMemory, {}, "for " + std::to_string(size) + " bytes");
  }
  Size_ = size;
  // Bytes that a growth exposes are zeroed: a gap left by seeking past the
  // end, or old bytes of a shrunk and regrown block, must never reach a
  // saved or dragged file.
  if (std::min(size, zeroTo) > oldSize) ZeroRange(oldSize, std::min(size, zeroTo));
  // Position_ survives any other resize, even when it now lies past the end; only an empty stream
  // resets it.
  if (size == 0) Position_ = 0;
}

void TFastMemoryStream::ZeroRange(std::int64_t from, std::int64_t to) {
  while (from < to) {
    const std::int64_t offset = from % BlockSize_;
    const std::int64_t chunk = std::min(to - from, BlockSize_ - offset);
    std::memset(Blocks_[static_cast<std::size_t>(from / BlockSize_)].get() + offset, 0,
                static_cast<std::size_t>(chunk));
    from += chunk;
  }
}

void TFastMemoryStream::LoadFromStream(TStream& s) {
  // Both positions go to 0, so s is read from its start and this stream reads the new content from
  // its start; each ReadBuffer fills one block.
  s.Seek(0, TSeekOrigin::Beginning);
  Position_ = 0;
  SetSize(s.Size());
  for (std::int64_t done = 0; done < Size_;) {
    const std::int64_t chunk = std::min<std::int64_t>(BlockSize_, Size_ - done);
    s.ReadBuffer(Blocks_[static_cast<std::size_t>(done / BlockSize_)].get(), chunk);
    done += chunk;
  }
}

void TFastMemoryStream::SaveToStream(TStream& s) const {
  for (std::int64_t done = 0; done < Size_;) {
    const std::int64_t chunk = std::min<std::int64_t>(BlockSize_, Size_ - done);
    s.WriteBuffer(Blocks_[static_cast<std::size_t>(done / BlockSize_)].get(), chunk);
    done += chunk;
  }
}

void TFastMemoryStream::SaveToFile(const std::string& path) const {
  std::vector<std::string_view> pieces;
  pieces.reserve(Blocks_.size());
  // Each piece views a block in place, so the file is written from the blocks without copying them
  // into one buffer.
  for (std::size_t i = 0; i < Blocks_.size(); ++i) pieces.push_back(Piece(i));
  SaveToNewFile(path, pieces);
}

std::string_view TFastMemoryStream::Piece(std::size_t i) const {
  const std::int64_t start = static_cast<std::int64_t>(i) * BlockSize_;
  // Only the last used block is partial: with Size_ 10000 and 4096-byte blocks, piece 2 starts at
  // 8192 and has 1808 bytes.
  const std::int64_t length = std::clamp<std::int64_t>(Size_ - start, 0, BlockSize_);
  return {reinterpret_cast<const char*>(Blocks_[i].get()), static_cast<std::size_t>(length)};
}

std::string TFastMemoryStream::ToString() const {
  std::string text;
  text.reserve(static_cast<std::size_t>(Size_));
  for (std::int64_t done = 0; done < Size_;) {
    const std::int64_t chunk = std::min<std::int64_t>(BlockSize_, Size_ - done);
    text.append(
        reinterpret_cast<const char*>(Blocks_[static_cast<std::size_t>(done / BlockSize_)].get()),
        static_cast<std::size_t>(chunk));
    done += chunk;
  }
  return text;
}

}  // namespace quenby
