#pragma once
// A shell whose trash deletes the file and records it, so that tests never
// touch the user's trash; it opens nothing.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace quenby::test {

class TFakeTrash : public IShell {
 public:
  bool Trash(const std::string& path) override {
    Trashed.push_back(path);
    return Works && std::filesystem::remove(path);
  }
  int OpenDefault(const std::string&) override { return kShellFailure; }
  std::vector<TProgramChoice> ProgramsFor(const std::string&) override { return {}; }
  int OpenWithProgram(const std::string&, const std::string&) override { return kShellFailure; }
  bool Works = true;
  std::vector<std::string> Trashed;
};

// Installs the fake for one scope.
class TTrashInstalled {
 public:
  explicit TTrashInstalled(IShell& shell) { SetShell(&shell); }
  ~TTrashInstalled() { SetShell(nullptr); }
  TTrashInstalled(const TTrashInstalled&) = delete;
  TTrashInstalled& operator=(const TTrashInstalled&) = delete;
};

}  // namespace quenby::test
