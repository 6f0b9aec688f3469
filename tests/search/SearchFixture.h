#pragma once
// A small folder of message files to index: plain, multipart with an
// attachment, HTML only, and KOI8-R Cyrillic.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

namespace quenby::test {

// A message file's text; body in the charset named.
std::string MessageText(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& date, const std::string& body,
                        const std::string& charset = "us-ascii");

// Writes a.eml (plain), b.eml (with the attachment "menu.pdf"), h.eml
// (HTML) and c.eml (KOI8-R) into the folder.
void WriteSmallStore(const std::string& folder);

inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

inline std::vector<std::string> Sorted(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace quenby::test
