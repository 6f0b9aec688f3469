#pragma once
// Which file a name stands for now, and how it was last left: what tells
// that another program replaced or rewrote it.

#include <cstdint>
#include <string>

struct stat;

namespace quenby {

// Which file it is, its size and its last write.
struct TFileState {
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = -1, Written = 0;  // Written in nanoseconds
  bool operator==(const TFileState&) const = default;
  bool SameFile(const TFileState& other) const {
    return Device == other.Device && Inode == other.Inode;
  }
  static TFileState Of(const struct stat& info);
};
// The state of the file at path now; an empty one when it cannot be read.
TFileState FileStateOf(const std::string& path);

}  // namespace quenby
