/*
 * Wraps POSIX calls for unique and private file creation, write-bit attributes, backups, symlink
 * shortcuts, XDG folders and a per-process temp folder. Unique names come from TryRandomNames,
 * which retries a caller's create callback so that the exclusive open itself claims the name.
 * CreatePrivateTempFile builds on both TryRandomNames and TempFolder. Failures surface as
 * EStreamError with the strerror text as detail.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "platform/Errors.h"
#include "platform/Paths.h"

namespace quenby {

namespace {

std::string EnvFolder(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // Only an absolute value counts; an unset, empty or relative variable gives fallback.
  return value && *value == '/' ? std::string(value) : fallback;
}

std::string Home() {
  return EnvFolder("HOME", {});
}

}  // namespace

namespace {

// Calls create with prefix, length random characters of letters and
// suffix, again with a new name while it fails with EEXIST; gives up after
// as many tries as mkstemp, so that a folder that answers EEXIST to
// everything cannot hold the caller for ever.
int TryRandomNames(std::string& name, std::string_view letters, int length, std::string_view suffix,
                   const std::function<int(const char*)>& create) {
  // One generator per thread, seeded once, so threads never share its state.
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string prefix = name;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // name holds the prefix on entry and is rebuilt from it on each attempt.
    name = prefix;
    for (int i = 0; i < length; ++i) name += letters[random() % letters.size()];
    name += suffix;
    const int result = create(name.c_str());
    if (result >= 0 || errno != EEXIST) return result;
  }
  // After 100 EEXIST failures, errno still holds EEXIST from the last try.
  return -1;
}

}  // namespace

int CreateUniqueName(std::string& name, const std::function<int(const char*)>& create) {
  return TryRandomNames(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 6,
                        {}, create);
}

std::string CreatePrivateTempFile(std::string_view prefix, std::string_view suffix) {
  std::string name = TempFolder();
  name += prefix;
  // pattern only names the file in the error message, since name ends up holding the last name
  // tried.
  const std::string pattern = name + "XXXXXXXX" + std::string(suffix);
  const int fd = TryRandomNames(name, "0123456789abcdef", 8, suffix, [](const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  });
  if (fd < 0) throw EStreamError(TStreamErrorKind::CannotCreate, pattern, std::strerror(errno));
  ::close(fd);
  // The descriptor is already closed; only the claimed name is returned.
  return name;
}

int CreateUniqueFile(std::string& name) {
  return CreateUniqueName(name, [](const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
}

bool IsReadOnly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

void SetReadOnlyAttribute(const std::string& path, bool readOnly) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  // Making a file read-only clears all three write bits, but clearing read-only restores only the
  // owner's; masking with 07777 drops the file-type bits of st_mode.
  const mode_t mode = readOnly ? (st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                               : (st.st_mode | S_IWUSR);
  ::chmod(path.c_str(), mode & 07777);
}

bool DeleteFileForce(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  // Retries only when the owner's write bit was clear; any other unlink failure stands.
  if (!IsReadOnly(path)) return false;
  SetReadOnlyAttribute(path, false);
  return ::unlink(path.c_str()) == 0;
}

void BackupFile(const std::string& path) {
  struct stat st {};
  // lstat is used, so a link whose target is gone is still renamed; a missing path returns without
  // error.
  if (::lstat(path.c_str(), &st) != 0) return;
  if (::rename(path.c_str(), BackupFileName(path).c_str()) != 0)
    throw EStreamError(TStreamErrorKind::CannotCreate, path, std::strerror(errno));
}

std::string CreateShellLink(const std::string& target, const std::string& name) {
  // The loop ends only on success or on an error other than EEXIST.
  for (int n = 0;; ++n) {
    std::string link = name;
    if (n > 0) link.append("(").append(std::to_string(n)).append(")");
    link.append(".lnk");
    if (::symlink(target.c_str(), link.c_str()) == 0) return link;
    if (errno != EEXIST)
      throw EStreamError(TStreamErrorKind::CannotCreate, link, std::strerror(errno));
  }
}

std::string ResolveShellLink(const std::string& link) {
  std::error_code ec;
  // canonical follows every link and fails when the target does not exist, which gives the empty
  // string.
  const std::filesystem::path target = std::filesystem::canonical(link, ec);
  return ec ? std::string() : target.string();
}

std::string SpecialFolder(TSpecialFolder id) {
  const std::string home = Home();
  const auto under = [&](const char* rest) {
    std::string path;
    // Without an absolute HOME the fallback stays empty, so the folder is empty unless the XDG
    // variable is set.
    if (!home.empty()) path.append(home).append(rest);
    return path;
  };
  std::string folder;
  switch (id) {
    case TSpecialFolder::AppData:
      folder = EnvFolder("XDG_DATA_HOME", under("/.local/share"));
      break;
    case TSpecialFolder::Config: folder = EnvFolder("XDG_CONFIG_HOME", under("/.config")); break;
    case TSpecialFolder::Cache: folder = EnvFolder("XDG_CACHE_HOME", under("/.cache")); break;
    case TSpecialFolder::Documents:
      folder = EnvFolder("XDG_DOCUMENTS_DIR", under("/Documents"));
      break;
    case TSpecialFolder::Desktop: {
      folder = EnvFolder("XDG_DESKTOP_DIR", under("/Desktop"));
      std::error_code ec;
      // A missing desktop folder, an empty path included, falls back to home, which may itself be
      // empty.
      if (!std::filesystem::is_directory(folder, ec)) folder = home;
      break;
    }
  }
  return folder.empty() ? folder : IncludeTrailingBackslash(folder);
}

std::string TempFolder() {
  static std::mutex mutex;
  static std::string folder;
  std::lock_guard guard(mutex);
  // The folder is made on the first call and cached; if mkdtemp fails, folder stays empty and the
  // next call tries again.
  if (!folder.empty()) return folder;
  std::string pattern = IncludeTrailingBackslash(EnvFolder("TMPDIR", "/tmp"));
  pattern.append("quenby-mailer-XXXXXX");
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    throw EStreamError(TStreamErrorKind::CannotCreate, pattern, std::strerror(errno));
  folder = IncludeTrailingBackslash(name.data());
  return folder;
}

}  // namespace quenby
