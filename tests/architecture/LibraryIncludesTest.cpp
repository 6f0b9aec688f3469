// A library's sources include only its own headers and those of the
// libraries it depends on (DEPS in its CMakeLists.txt, followed through):
// a header of a library it does not link compiles, yet ties the layers
// together behind the build's back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each library's folder and its direct dependencies, both read from the CMakeLists.txt files under
// src/.
struct TLibraries {
  std::map<std::string, std::string> OfFolder;  // folder under src/ -> library
  // Each library's DEPS in the order written, before any are followed through. A library that
  // declares none still has an empty entry.
  std::map<std::string, std::vector<std::string>> Deps;
};

TLibraries ReadLibraries(const fs::path& src) {
  // Group 1 is the library name. Group 2 is the rest of the call after the LAYER number, up to the
  // first ')'. For example, "quenby_library(quenby_search LAYER 3 DEPS quenby_core)" gives
  // quenby_search and " DEPS quenby_core".
  const std::regex library(R"(quenby_library\((\w+)\s+LAYER\s+\d+([^)]*)\))");
  // Group 1 holds every whitespace-separated name after DEPS that begins with quenby_. The first
  // name without that prefix ends the list.
  const std::regex deps(R"(DEPS((\s+quenby_\w+)+))");
  TLibraries libraries;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.path().filename() != "CMakeLists.txt") continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::sregex_iterator m(text.begin(), text.end(), library), end; m != end; ++m) {
      const std::string name = (*m)[1], body = (*m)[2];
      // When one CMakeLists.txt declares several libraries, its folder maps to the last one
      // matched.
      libraries.OfFolder[fs::relative(entry.path().parent_path(), src).string()] = name;
      std::smatch found;
      // operator[] makes the entry even when there is no DEPS, so every declared library has one.
      std::vector<std::string>& list = libraries.Deps[name];
      if (std::regex_search(body, found, deps)) {
        std::istringstream names(found[1].str());
        for (std::string dep; names >> dep;) list.push_back(dep);
      }
    }
  }
  return libraries;
}

// The library whose folder holds the file: the nearest folder that has one.
std::string LibraryOf(const TLibraries& libraries, fs::path relative) {
  // Starts at the file's own folder and climbs. "search/index/Tree.h" tries "search/index" and
  // then "search", and stops at the empty path.
  for (relative = relative.parent_path(); !relative.empty(); relative = relative.parent_path())
    if (const auto found = libraries.OfFolder.find(relative.string());
        found != libraries.OfFolder.end())
      return found->second;
  return {};
}

// Depth-first walk with an explicit stack. The result includes the library itself. The reached set
// ends cycles and repeats. A name with no Deps entry is reached but has nothing to follow.
std::set<std::string> Reachable(const TLibraries& libraries, const std::string& name) {
  std::set<std::string> reached;
  std::vector<std::string> next{name};
  while (!next.empty()) {
    const std::string library = next.back();
    next.pop_back();
    if (!reached.insert(library).second) continue;
    if (const auto deps = libraries.Deps.find(library); deps != libraries.Deps.end())
      next.insert(next.end(), deps->second.begin(), deps->second.end());
  }
  return reached;
}

TEST(Architecture, SourcesIncludeOnlyTheirLibrarysDependencies) {
  const fs::path src = fs::path(QUENBY_SOURCE_DIR) / "src";
  const TLibraries libraries = ReadLibraries(src);
  // Shows that the regexes matched at all. Without this, no file would have an owner and the test
  // would pass having checked nothing.
  ASSERT_EQ(libraries.OfFolder.at("search"), "quenby_search");
  // Only quoted includes; angle-bracket includes are not checked.
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> offenders;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    const std::string owner = LibraryOf(libraries, relative);
    // Files in no library's folder are skipped.
    if (owner.empty()) continue;
    const std::set<std::string> allowed = Reachable(libraries, owner);
    std::ifstream in(entry.path());
    std::string line;
    std::smatch found;
    for (int number = 1; std::getline(in, line); ++number) {
      // The include is resolved against src/ only; paths that do not exist there are skipped.
      if (!std::regex_search(line, found, include) || !fs::exists(src / found[1].str())) continue;
      ++checked;
      // The owner comes from the included path itself: "search/X.h" belongs to whichever library
      // claims "search".
      const std::string target = LibraryOf(libraries, found[1].str());
      if (!target.empty() && !allowed.contains(target))
        offenders.push_back(relative.string() + ":" + std::to_string(number) + " " + target);
    }
  }
  // Proves some includes were resolved, so an empty offenders list means something.
  EXPECT_GT(checked, 0);
  EXPECT_TRUE(offenders.empty()) << "headers of libraries not depended on: "
                                 << ::testing::PrintToString(offenders);
}

}  // namespace
