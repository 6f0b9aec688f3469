#include "model/mail/MesgDrag.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "model/mail/MesgItems.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/WideText.h"

namespace quenby {
namespace {

// The longest prefix of at most limit bytes that does not split a UTF-8
// sequence.
std::size_t Utf8Prefix(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::vector<std::string> UniqueDragNames(std::vector<std::string> names) {
  std::unordered_set<std::string> taken;
  for (std::string& name : names) {
    if (name.empty()) name = "no subject";
    name.resize(Utf8Prefix(name, kMaxDragBaseBytes));
    taken.insert(FoldKey(name));
  }
  // A name already given out in this drag; the first of equal names keeps
  // its own, later ones take a number no name of the set uses. Numbers below
  // a base's next one are all taken, so each repeat goes on from there: N
  // equal names cost N steps, not N squared.
  std::unordered_set<std::string> given;
  std::unordered_map<std::string, int> next;
  for (std::string& name : names) {
    std::string key = FoldKey(name);
    if (given.insert(key).second) continue;
    int& n = next.try_emplace(std::move(key), 2).first->second;
    for (;; ++n) {
      char number[16];
      std::snprintf(number, sizeof number, "%.3d", n);
      std::string candidate = name + number;
      std::string candidateKey = FoldKey(candidate);
      if (taken.insert(candidateKey).second) {
        given.insert(std::move(candidateKey));
        name = std::move(candidate);
        break;
      }
    }
  }
  for (std::string& name : names) name += ".eml";
  return names;
}

void RenderDragFile(TDragFile& file) {
  if (file.Stream || !file.Item) return;
  auto stream = std::make_unique<TFastMemoryStream>(16384);
  file.Item->SaveToStream(*stream);
  stream->SetPosition(0);
  file.Size = stream->Size();
  file.Stream = std::move(stream);
}

std::string WriteDragFile(const TDragFile& file, const std::string& folder) {
  std::string path = IncludeTrailingBackslash(folder) + file.Name;
  file.Stream->SaveToFile(path);
  const timespec written = TimespecFromFileTime(file.LastWrite);
  const timespec times[2] = {written, written};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw EStreamError(TStreamErrorKind::Write, path, std::strerror(errno));
  return path;
}

std::vector<std::string> WriteDragFiles(const std::vector<TDragFile>& files,
                                        const std::string& folder) {
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const TDragFile& file : files) paths.push_back(WriteDragFile(file, folder));
  return paths;
}

}  // namespace quenby
