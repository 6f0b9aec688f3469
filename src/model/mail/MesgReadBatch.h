#pragma once
// While it lives, the message texts its thread reads from store files may
// leave their checks that a file is unchanged to it; Close checks each file
// read meanwhile once. A reader of many texts (the search index) then makes
// one check per batch of texts, not two per text. The lists read from must
// outlive it.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quenby {

class TMesgReadBatch {
 public:
  TMesgReadBatch();
  ~TMesgReadBatch();
  TMesgReadBatch(const TMesgReadBatch&) = delete;
  TMesgReadBatch& operator=(const TMesgReadBatch&) = delete;

  // The innermost batch of the calling thread; null outside one.
  static TMesgReadBatch* Current();

  // Whether a read from file was noted: a reader of many texts asks before
  // it makes a check to note.
  bool Noted(const void* file) const {
    return std::ranges::any_of(Reads_, [file](const TRead& read) { return read.File == file; });
  }
  // Notes a read from file, once per file. Close calls check, which says
  // whether the file is unchanged since its list's load and reports a
  // change to the list as a failed read reports it.
  template <class F>
  void Note(const void* file, F&& check) {
    if (!Noted(file)) Reads_.push_back({file, std::forward<F>(check)});
  }

  // False when a file read in the batch changed on disk since its list's
  // load: a text read may then be another message's, and the batch's texts
  // must be dropped. The batch goes on with no file noted.
  bool Close();

 private:
  struct TRead {
    const void* File;
    std::function<bool()> Check;
  };
  std::vector<TRead> Reads_;  // one for each file, mostly one in all
  TMesgReadBatch* const Outer_;
};

}  // namespace quenby
