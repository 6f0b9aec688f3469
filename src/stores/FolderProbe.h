#pragma once
// Looking at folders that may not answer: a mount whose server is gone
// blocks stat and opendir for minutes. Each look runs on a thread of its
// own and is waited for at most a time limit; a look that outlives it is
// left to finish, and its result is kept for the next look at the same
// path, which OnLate announces. While it runs, looks at that path answer
// "unknown" at once instead of starting another thread.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

class TFolderProbe {
 public:
  explicit TFolderProbe(std::chrono::milliseconds limit = std::chrono::milliseconds(250));
  ~TFolderProbe();
  TFolderProbe(const TFolderProbe&) = delete;
  TFolderProbe& operator=(const TFolderProbe&) = delete;

  // Nothing when the answer did not come in time.
  std::optional<bool> IsFolder(const std::string& path);
  std::optional<std::vector<std::string>> ListSubfolders(const std::string& folder);

  // From the late look's thread: a result for path is now kept. Set
  // before the first look.
  std::function<void(const std::string& path)> OnLate;

  // How long a look is waited for; tests on a loaded machine raise it.
  std::chrono::milliseconds Limit;

  // The calls made on the threads; tests replace them.
  std::function<bool(const std::string&)> IsFolderCall;
  std::function<std::vector<std::string>(const std::string&)> ListCall;

 private:
  struct TLook;
  struct TShared;
  std::optional<std::vector<std::string>> Run(char kind, const std::string& path);

  std::shared_ptr<TShared> Shared_;
};

}  // namespace quenby
