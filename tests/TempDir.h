/*
 * Gives each test its own temporary folder plus small whole-file helpers. A TTempDir joins its
 * slash-ended Path with a plain name to name files, WriteAll puts bytes there, ReadAll and
 * FileNames read them back, and the destructor deletes the lot.
 */
#pragma once
// A private folder for one test (mkdtemp), removed with its content
// afterwards. Path() ends with '/'.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenby::test {

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenby-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in pattern's own buffer, so pattern then names the folder it
    // created.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Path_ = pattern + "/";
  }
  ~TTempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return Path_; }
  std::string operator/(const std::string& name) const { return Path_ + name; }

 private:
  std::string Path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in folder, sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace quenby::test
