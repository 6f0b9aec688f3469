#include "model/mail/MesgReadBatch.h"

namespace quenby {
namespace {
thread_local TMesgReadBatch* tReadBatch = nullptr;
}  // namespace

TMesgReadBatch::TMesgReadBatch() : Outer_(tReadBatch) {
  tReadBatch = this;
}

TMesgReadBatch::~TMesgReadBatch() {
  tReadBatch = Outer_;
}

TMesgReadBatch* TMesgReadBatch::Current() {
  return tReadBatch;
}

bool TMesgReadBatch::Close() {
  bool unchanged = true;
  // Every file is checked, so that each changed one is reported.
  for (const TRead& read : Reads_)
    if (!read.Check()) unchanged = false;
  Reads_.clear();
  return unchanged;
}

}  // namespace quenby
