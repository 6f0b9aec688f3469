/*
 * Locates the files the program ships. The candidates are an ordered list built from the running
 * executable's folder, then two build-configured folders, and the first one that is a regular file
 * wins.
 */
#include "settings/ShippedFiles.h"

#include <filesystem>

#include "platform/Paths.h"

namespace quenby {

std::string ProgramFolder() {
  std::error_code ec;
  // Linux-only lookup of the running executable. An unreadable link gives empty, and the
  // program-relative candidates are left out.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : IncludeTrailingBackslash(exe.parent_path().string());
}

std::vector<std::string> ShippedFileCandidates(std::string_view name) {
  std::vector<std::string> candidates;
  if (const std::string folder = ProgramFolder(); !folder.empty()) {
    candidates.push_back(folder + "local/" + std::string(name));
    // Installed: bin/ and share/quenby-mailer/ under one prefix, wherever
    // that prefix is (the package installs under /usr whatever the build's
    // own prefix was).
    const std::filesystem::path prefix = std::filesystem::path(folder).parent_path().parent_path();
    // For "/usr/bin/", the first parent_path drops the trailing separator and the second gives
    // "/usr", so "/usr/share/quenby-mailer/english.ini".
    candidates.push_back((prefix / "share/quenby-mailer" / name).string());
  }
  candidates.push_back(std::string(QUENBY_INSTALL_DATA_DIR "/") + std::string(name));
  candidates.push_back(std::string(QUENBY_SOURCE_LANG_DIR "/") + std::string(name));
  return candidates;
}

std::string FindShippedFile(std::string_view name) {
  std::error_code ec;
  for (std::string& candidate : ShippedFileCandidates(name))
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  return {};
}

}  // namespace quenby
