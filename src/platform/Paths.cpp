/*
 * String helpers for '/'-separated paths and file names, with names measured in bytes against the
 * 255-byte limit of one component. HasSubfolders reads a directory and AbsolutePath uses the
 * current directory; every other function works on the text alone. CleanFileName and
 * NumberedFileName share ExtensionStart and Utf8Cut, so a shortened name keeps its extension and
 * never splits a UTF-8 character.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace quenby {

namespace {

constexpr std::size_t kMaxNameBytes = 255;

char FoldAscii(char c) {
  // Folds only ASCII letters; every other byte, UTF-8 ones included, compares exactly.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The longest prefix of at most limit bytes that ends on a character
// boundary.
std::size_t Utf8Cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Where a name's extension starts: its last dot, unless that leads the name
// (".profile") or the extension is too long to be one; else its end.
std::size_t ExtensionStart(std::string_view name) {
  constexpr std::size_t kMaxExtensionBytes = 16;
  const std::size_t dot = name.rfind('.');
  // size - dot counts the dot too, so an extension of up to 15 characters after the dot is kept.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes)
    return name.size();
  return dot;
}

}  // namespace

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string result(path);
  // An empty path becomes "/".
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  std::string result(path);
  // A lone "/" is kept, since it is the root.
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string ParentFolder(std::string_view path) {
  const std::string trimmed = ExcludeTrailingBackslash(path);
  const std::size_t slash = trimmed.rfind('/');
  // A name without any slash comes back unchanged; "a/b/" gives "a/", and "/" gives "/".
  if (slash == std::string::npos) return std::string(path);
  return trimmed.substr(0, slash + 1);
}

std::string AbsolutePath(std::string_view path) {
  std::error_code ignored;
  const std::filesystem::path absolute =
      std::filesystem::absolute(std::filesystem::path(path), ignored).lexically_normal();
  // On error absolute yields an empty path, and then the input is returned as given.
  return absolute.empty() ? std::string(path) : absolute.string();
}

TSplitPath SplitFirstPart(std::string_view path) {
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {std::string(path), {}};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

bool NextListItem(std::string_view list, std::string& item, std::string& rest) {
  if (list.empty()) return false;
  const std::size_t semicolon = list.find(';');
  item = std::string(list.substr(0, semicolon));
  // For "x;y" the item is x and the rest is y; for "x;" the rest is empty, so the next call
  // returns false.
  rest =
      semicolon == std::string_view::npos ? std::string() : std::string(list.substr(semicolon + 1));
  return true;
}

bool HasExtension(std::string_view name, std::string_view ext) {
  const std::string_view last = LastComponent(name);
  const std::size_t dot = last.rfind('.');
  // ext includes the dot, and a name with no dot matches only an empty ext; unlike ExtensionStart,
  // a leading dot counts here, so ".profile" has the extension ".profile".
  if (dot == std::string_view::npos) return ext.empty();
  const std::string_view own = last.substr(dot);
  if (own.size() != ext.size()) return false;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (FoldAscii(own[i]) != FoldAscii(ext[i])) return false;
  return true;
}

std::string PathWithoutDrive(std::string_view path) {
  return std::string(!path.empty() && path.front() == '/' ? path.substr(1) : path);
}

bool HasSubfolders(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (entry->d_type == DT_DIR) return true;
    // Only unknown types and symbolic links need stat, which follows the link, so a link to a
    // folder counts.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
    struct stat st {};
    const std::string full = IncludeTrailingBackslash(folder) + entry->d_name;
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  }
  return false;
}

std::string CleanFileName(std::string_view text) {
  static constexpr std::string_view kRefused = "\\/:*?\"<>|";
  std::string result;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) continue;
    if (kRefused.find(c) != std::string_view::npos) {
      // A run of refused characters, or one right after an underscore, leaves a single '_': "a*?b"
      // becomes "a_b".
      if (result.empty() || result.back() != '_') result += '_';
      continue;
    }
    result += c;
  }
  // An empty result, "." and ".." cannot serve as a file name, so each becomes "_".
  if (result.empty() || result == "." || result == "..") return "_";
  if (result.size() <= kMaxNameBytes) return result;
  // Too long for one name: shorten the stem and keep a short extension.
  const std::size_t stemEnd = ExtensionStart(result);
  const std::string_view stem(result.data(), stemEnd);
  const std::string_view ext = std::string_view(result).substr(stemEnd);
  // The extension is at most 16 bytes, so the stem keeps at least 239 bytes, cut on a character
  // boundary.
  return std::string(stem.substr(0, Utf8Cut(stem, kMaxNameBytes - ext.size()))).append(ext);
}

std::string NumberedFileName(std::string_view name, int number) {
  const std::size_t stemEnd = ExtensionStart(name);
  const std::string_view stem = name.substr(0, stemEnd);
  // "report.txt" with 3 gives "report-3.txt"; the stem is shortened so that the whole stays within
  // 255 bytes.
  const std::string tail = "-" + std::to_string(number) + std::string(name.substr(stemEnd));
  return std::string(stem.substr(0, Utf8Cut(stem, kMaxNameBytes - tail.size()))) + tail;
}

bool SameFirstLetter(std::string_view a, std::string_view b) {
  // An empty string never matches.
  return !a.empty() && !b.empty() && FoldAscii(a.front()) == FoldAscii(b.front());
}

std::string BackupFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot file (".bashrc") has a name, not an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return path + ".~";
  return path.substr(0, dot) + ".~" + path.substr(dot + 1);
}

}  // namespace quenby
