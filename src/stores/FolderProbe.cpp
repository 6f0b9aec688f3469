/*
 * Runs each folder check or listing on a detached thread and waits for it at most Limit. The
 * threads report into a block shared with them, which outlives the probe. A timed-out look is
 * entered in Running; when its thread ends, it moves its result into Late and calls OnLate, and
 * the next Run for that key returns the result without a thread. After destruction marks the block
 * Gone, late results are dropped.
 */
#include "stores/FolderProbe.h"

#include <sys/stat.h>

#include <condition_variable>
#include <thread>

#include "stores/DirPaths.h"

namespace quenby {

namespace {

// A failed stat counts as not a folder.
bool StatIsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// One look, shared by the caller and its thread.
struct TFolderProbe::TLook {
  std::optional<std::vector<std::string>> Result;
  bool Done = false;
};

// What outlives the probe: a late thread still reports into it.
struct TFolderProbe::TShared {
  std::mutex Mutex;
  std::condition_variable Cond;
  std::map<std::string, std::shared_ptr<TLook>> Running;  // looks past their limit
  std::map<std::string, std::vector<std::string>> Late;   // their results
  std::function<void(const std::string&)> OnLate;
  bool Gone = false;
};

TFolderProbe::TFolderProbe(std::chrono::milliseconds limit)
    : Limit(limit), Shared_(std::make_shared<TShared>()) {
  IsFolderCall = StatIsFolder;
  ListCall = [](const std::string& folder) { return quenby::ListSubfolders(folder); };
}

TFolderProbe::~TFolderProbe() {
  std::lock_guard guard(Shared_->Mutex);
  Shared_->Gone = true;
}

std::optional<bool> TFolderProbe::IsFolder(const std::string& path) {
  // A check's list holds the path or nothing, so empty means not a folder.
  const auto answer = Run('d', path);
  if (!answer) return std::nullopt;
  return !answer->empty();
}

std::optional<std::vector<std::string>> TFolderProbe::ListSubfolders(const std::string& folder) {
  return Run('l', folder);
}

std::optional<std::vector<std::string>> TFolderProbe::Run(char kind, const std::string& path) {
  // The kind letter is prefixed, so a check and a listing of one path are kept apart: 'd' and
  // /mnt/x give d/mnt/x.
  const std::string key = kind + path;
  auto look = std::make_shared<TLook>();
  {
    std::lock_guard guard(Shared_->Mutex);
    if (auto late = Shared_->Late.find(key); late != Shared_->Late.end()) {
      std::vector<std::string> result = std::move(late->second);
      Shared_->Late.erase(late);
      return result;
    }
    // A thread for this key is still running past its limit: the answer is unknown at once, with
    // no second thread.
    if (Shared_->Running.contains(key)) return std::nullopt;
    // Copied under the lock for a late thread, which has only the shared block.
    Shared_->OnLate = OnLate;
  }
  // The call is copied: the probe may be gone when a late thread ends.
  std::function<std::vector<std::string>()> call;
  if (kind == 'd')
    call = [isFolder = IsFolderCall, path] {
      return isFolder(path) ? std::vector<std::string>{path} : std::vector<std::string>{};
    };
  else
    call = [list = ListCall, path] { return list(path); };
  std::thread([shared = Shared_, look, key, call = std::move(call)] {
    std::vector<std::string> result = call();
    std::function<void(const std::string&)> onLate;
    {
      std::lock_guard guard(shared->Mutex);
      look->Result = std::move(result);
      look->Done = true;
      const auto running = shared->Running.find(key);
      // Only a look that timed out and is still the one entered keeps a late result; one that
      // ended in time was never entered.
      if (running != shared->Running.end() && running->second == look) {
        shared->Running.erase(running);
        if (!shared->Gone) {
          shared->Late[key] = *look->Result;
          onLate = shared->OnLate;
        }
      }
    }
    shared->Cond.notify_all();
    if (onLate) onLate(key.substr(1));
  }).detach();
  std::unique_lock lock(Shared_->Mutex);
  // The lock is held from the timed-out wait until look is entered in Running, so its thread,
  // which needs the lock to finish, always finds the entry.
  if (Shared_->Cond.wait_for(lock, Limit, [&] { return look->Done; })) return look->Result;
  Shared_->Running[key] = look;
  return std::nullopt;
}

}  // namespace quenby
