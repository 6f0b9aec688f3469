// The time of searches in a store's index, without the process start or the
// loading of the store: for bench/search-timings.sh.
//   bench_search_query STORE QUERY...
// The index must exist (quenby search STORE ... makes it). Prints, for each
// query, the hits and the best of 20 runs in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "search/SearchIndex.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_search_query STORE QUERY...\n");
    return 2;
  }
  try {
    quenby::TSearchIndex index(argv[1]);
    for (int i = 2; i < argc; ++i) {
      const quenby::TSearchQuery query = quenby::ParseSearchQuery(argv[i]);
      double best = 1e9;
      std::size_t hits = 0;
      for (int run = 0; run < 20; ++run) {
        const auto start = std::chrono::steady_clock::now();
        hits = index.Find(query).size();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
      }
      std::printf("%s\t%zu hits\t%.2f ms\n", argv[i], hits, best);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_search_query: %s\n", e.what());
    return 1;
  }
  return 0;
}
