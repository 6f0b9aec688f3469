// Writes a large Outlook Express folder file for whole-process timings:
//   bench_dbx_generate OUT.dbx COUNT MESSAGE-FILE...
// The messages are used in turn (line ends made CRLF, as the mail program
// stores them), each with its own received time. Or a crafted folder list:
//   bench_dbx_generate --folder-chain OUT.dbx COUNT
// the root, "Local Folders", COUNT folders each the parent of the next,
// then two folders that are each other's parent.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DbxWriter.h"

namespace {

std::string Crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 40);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

int WriteFolderChain(const char* path, long count) {
  std::vector<quenby::test::TDbxFolder> folders = {{0, 0xFFFFFFFF, "Outlook Express", ""},
                                                   {1, 0, "Local Folders", ""}};
  for (long i = 0; i < count; ++i) {
    const auto id = static_cast<std::uint32_t>(i + 2);
    folders.push_back({id, id - 1, "Folder " + std::to_string(i + 1), ""});
  }
  const auto cycle = static_cast<std::uint32_t>(count + 10);
  folders.push_back({cycle, cycle + 1, "Cycle A", ""});
  folders.push_back({cycle + 1, cycle, "Cycle B", ""});
  quenby::test::WriteFolderList(path, folders);
  std::printf("%s: %zu folders\n", path, folders.size());
  return 0;
}

int WriteFolder(const char* path, long count, char** names, int nameCount) {
  std::vector<std::string> messages;
  for (int i = 0; i < nameCount; ++i) {
    std::ifstream in(names[i], std::ios::binary);
    messages.push_back(Crlf({std::istreambuf_iterator<char>(in), {}}));
  }
  quenby::test::TDbxFileBuilder builder(path);
  // 2021-12-12 plus one minute per message.
  constexpr std::uint64_t kStart = 0x01D7EF1328722FAC, kMinute = 600'000'000;
  for (long i = 0; i < count; ++i)
    builder.AddMessage(static_cast<std::uint32_t>(i + 1),
                       messages[std::size_t(i) % messages.size()], i % 3 ? 0x81 : 0x4081,
                       kStart + std::uint64_t(i) * kMinute);
  const std::int64_t size = builder.Finish();
  std::printf("%s: %ld messages, %lld bytes\n", path, count, static_cast<long long>(size));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool chain = argc == 4 && std::string(argv[1]) == "--folder-chain";
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: bench_dbx_generate OUT.dbx COUNT MESSAGE-FILE...\n"
                 "       bench_dbx_generate --folder-chain OUT.dbx COUNT\n");
    return 2;
  }
  try {
    if (chain) return WriteFolderChain(argv[2], std::strtol(argv[3], nullptr, 10));
    return WriteFolder(argv[1], std::strtol(argv[2], nullptr, 10), argv + 3, argc - 3);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_dbx_generate: %s\n", e.what());
    return 1;
  }
}
