#include "model/mail/SubjectKeyMaker.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace quenby {
namespace {

// Items taken at once: the thread checks for a stop between chunks.
constexpr std::size_t kChunk = 1024;

constexpr std::uint64_t kStopped = std::numeric_limits<std::uint64_t>::max();

}  // namespace

TSubjectKeyMaker::TSubjectKeyMaker(TMesgSortKeys& keys) : Keys_(keys), Size_(keys.Size()) {
  if (!keys.MakesSubjects()) return;
  try {
    Thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: Finish makes them all.
  }
}

TSubjectKeyMaker::~TSubjectKeyMaker() {
  Stop();
}

void TSubjectKeyMaker::Read(std::size_t end) {
  ReadTo_.store(end, std::memory_order_release);
  ReadTo_.notify_one();
}

void TSubjectKeyMaker::Finish(const std::atomic<bool>* cancelled) {
  Read(Size_);
  if (Keys_.MakesSubjects())
    while (MakeChunk())
      if (cancelled && cancelled->load(std::memory_order_relaxed)) throw ESortCancelled();
  Stop();
  if (Failed_) std::rethrow_exception(Failed_);
}

void TSubjectKeyMaker::Run() {
  try {
    for (;;) {
      // Only this thread takes chunks until the read is done, so the next
      // one is wholly read once ReadTo_ passed its end.
      std::uint64_t readTo = ReadTo_.load(std::memory_order_acquire);
      const std::size_t next = Next_.load(std::memory_order_relaxed);
      if (readTo == kStopped) return;
      if (readTo < std::min(Size_, next + kChunk)) {
        ReadTo_.wait(readTo, std::memory_order_acquire);
        continue;
      }
      if (!MakeChunk()) return;
    }
  } catch (...) {
    Failed_ = std::current_exception();
    Next_.store(Size_, std::memory_order_relaxed);  // the other thread stops too
  }
}

bool TSubjectKeyMaker::MakeChunk() {
  // Ordered: a chunk taken after the other thread took one is read by it,
  // and its reads happen before that thread's take.
  const std::size_t begin = Next_.fetch_add(kChunk, std::memory_order_acq_rel);
  if (begin >= Size_) return false;
  Keys_.MakeSubjects(begin, std::min(Size_, begin + kChunk));
  return true;
}

void TSubjectKeyMaker::Stop() {
  if (!Thread_.joinable()) return;
  ReadTo_.store(kStopped, std::memory_order_release);
  ReadTo_.notify_one();
  Thread_.join();
}

}  // namespace quenby
