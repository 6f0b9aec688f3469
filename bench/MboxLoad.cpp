// Loads a mailbox the way a mailbox list does and reports the memory it
// holds, for bench/mbox-timings.sh:
//   bench_mbox_load FILE.mbox
// Prints: messages, file bytes, resident bytes gained by the load, the
// bytes of the stored texts, the overhead per message beyond its text, and
// that overhead in anonymous memory alone: the resident bytes also count
// the libraries' pages that the load touches for the first time (about
// 1.3 MB, whatever the mailbox's size), a cost per process, not per message.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/FastMemoryStream.h"
#include "stores/UnixMesgItems.h"

namespace {

long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

long long AnonymousBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;  // in kB
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_mbox_load FILE.mbox\n");
    return 2;
  }
  struct stat info {};
  if (stat(argv[1], &info) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  {
    // What any first message costs once (the collator's data, the MIME
    // library's set-up) is not a cost per message: paid before measuring.
    quenby::TMemMesgItems first;
    const std::string text =
        "From: A <a@example.org>\r\nTo: B <b@example.org>\r\nSubject: Re: a first one\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n\r\nbody\r\n";
    quenby::TFastMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    first.AddFromStream(stream);
  }
  const long long before = ResidentBytes();
  const long long anonymousBefore = AnonymousBytes();
  quenby::TMemMesgItems items;
  quenby::LoadMailbox(items, argv[1]);
  const long long gained = ResidentBytes() - before;
  const long long anonymous = AnonymousBytes() - anonymousBefore;
  long long stored = 0;
  for (std::int32_t i = 0; i < items.Count(); ++i) stored += items.ItemAt(i)->Size;
  const long long count = items.Count();
  std::printf("%lld %lld %lld %lld %lld %lld\n", count, static_cast<long long>(info.st_size),
              gained, stored, count ? (gained - stored) / count : 0,
              count ? (anonymous - stored) / count : 0);
  return 0;
}
