/*
 * Fills TFileState from stat results, with the last write folded into one nanosecond count.
 */
#include "platform/FileState.h"

#include <sys/stat.h>

namespace quenby {

TFileState TFileState::Of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size,
          std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

TFileState FileStateOf(const std::string& path) {
  struct stat info {};
  // A failed stat yields the default state, whose Size is -1.
  return ::stat(path.c_str(), &info) == 0 ? TFileState::Of(info) : TFileState{};
}

}  // namespace quenby
