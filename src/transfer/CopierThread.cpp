/*
 * Runs a copy job on a worker thread and lets it hand one call at a time to the GUI thread.
 * RunOnGui stores the call in Pending_ under Mutex_, numbers it with CallSerial_, posts PostCall
 * and waits on Answered_ until one of two things happens: RunPendingCall runs the call on the GUI
 * thread and records its number in DoneSerial_, or RequestBreak wakes it. Dialog texts travel the
 * same way through Texts_, with PostUpdate as the signal. Body keeps any failure other than a
 * cancel in Failure_ and posts PostFinished, and Finish joins the worker and rethrows that
 * failure. Start must come first, since the worker side uses Host_.
 */
#include "transfer/CopierThread.h"

#include <memory>
#include <utility>

namespace quenby {

TCopierThread::TCopierThread(TCopyOptions options, TJob job)
    : Options_(std::move(options)), Job_(std::move(job)) {}

TCopierThread::~TCopierThread() {
  // A thread never started, or already joined by Finish, has nothing to stop.
  if (!Thread_.joinable()) return;
  // The break wakes a worker waiting in RunOnGui, so the join cannot hang on a call that the GUI
  // thread, busy in this destructor, would never run.
  RequestBreak();
  Thread_.join();
}

void TCopierThread::Start(ICopierHost& host) {
  Host_ = &host;
  // Host_ is set before the thread exists, so the worker reads it without the mutex.
  Thread_ = std::thread([this] { Body(); });
}

void TCopierThread::Body() {
  try {
    Job_(*this);
  } catch (const EMyBreakThread&) {
  } catch (...) {
    // A cancel is swallowed here; any other exception waits for Finish to raise it on the GUI
    // thread.
    Failure_ = std::current_exception();
  }
  // Posted on every ending (success, cancel or failure), so the GUI thread always learns that the
  // worker is about to return.
  Host_->PostFinished();
}

void TCopierThread::Finish() {
  if (Thread_.joinable()) Thread_.join();
  // The exchange empties Failure_, so a second Finish raises nothing.
  if (Failure_) std::rethrow_exception(std::exchange(Failure_, nullptr));
}

void TCopierThread::RequestBreak() {
  const std::lock_guard lock(Mutex_);
  Break_.store(true, std::memory_order_relaxed);
  // The dropped call is never run by a later RunPendingCall, and the waiting RunOnGui returns
  // false.
  Pending_ = nullptr;
  Answered_.notify_all();
}

bool TCopierThread::RunOnGui(std::function<void()> call) {
  std::unique_lock lock(Mutex_);
  if (BreakRequested()) return false;
  Pending_ = std::move(call);
  // The number ties the wait to this call: after call 3 was answered DoneSerial_ is 3, and call 4
  // waits until it becomes 4.
  const std::uint64_t serial = ++CallSerial_;
  // Unlocked around PostCall so the GUI thread can take the mutex in RunPendingCall meanwhile.
  lock.unlock();
  Host_->PostCall();
  lock.lock();
  Answered_.wait(lock, [&] { return DoneSerial_ == serial || BreakRequested(); });
  return DoneSerial_ == serial;
}

void TCopierThread::RunPendingCall() {
  std::unique_lock lock(Mutex_);
  if (!Pending_) return;
  const std::function<void()> call = std::exchange(Pending_, nullptr);
  const std::uint64_t serial = CallSerial_;
  lock.unlock();
  // Run without the lock: the call may open a dialog, and the worker and RequestBreak must still
  // reach the mutex while it is open.
  call();
  lock.lock();
  DoneSerial_ = serial;
  Answered_.notify_all();
}

TFileCopier TCopierThread::MakeFileCopier() {
  return TFileCopier(Options_, Calls(), Break_, &Counters_);
}

TCopierCalls TCopierThread::Calls() {
  TCopierCalls calls;
  // The answers live in shared cells: a call broken off may still finish
  // on the GUI thread after the worker stopped waiting for it.
  calls.AskOverwrite = [this](const std::string& target) {
    auto answer = std::make_shared<TOverwriteAnswer>(TOverwriteAnswer::Cancel);
    const bool answered =
        RunOnGui([host = Host_, answer, target] { *answer = host->AskOverwrite(target); });
    // After a break the shared cell may still be written later by the GUI thread, but Cancel is
    // returned.
    return answered ? *answer : TOverwriteAnswer::Cancel;
  };
  calls.AskError = [this](const std::u16string& text) {
    auto answer = std::make_shared<TErrorAnswer>(TErrorAnswer::Cancel);
    const bool answered =
        RunOnGui([host = Host_, answer, text] { *answer = host->AskError(text); });
    return answered ? *answer : TErrorAnswer::Cancel;
  };
  calls.Refuse = [this](const std::u16string& text, const std::string& folder) {
    RunOnGui([host = Host_, text, folder] { host->Refuse(text, folder); });
  };
  calls.FileStarted = [this](const std::string& source, const std::string& target, std::int64_t) {
    // Without a slash, npos + 1 wraps to 0, so Name is the whole source and From is empty;
    // "/a/b.txt" gives slash 2, Name "b.txt", From "/a/".
    const std::size_t slash = source.find_last_of('/');
    SetTexts({source.substr(slash + 1), source.substr(0, slash + 1), target});
  };
  return calls;
}

void TCopierThread::SetTexts(TCopierTexts texts) {
  {
    const std::lock_guard lock(Mutex_);
    // A newer text replaces one not yet taken; the dialog only ever gets the latest.
    Texts_ = std::move(texts);
  }
  Host_->PostUpdate();
}

std::optional<TCopierTexts> TCopierThread::TakeTexts() {
  const std::lock_guard lock(Mutex_);
  // Reset to nullopt so the next take yields nothing until SetTexts runs again.
  return std::exchange(Texts_, std::nullopt);
}

}  // namespace quenby
