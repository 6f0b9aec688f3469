#pragma once
// A copy job on a worker thread of its own, shown by a progress dialog on
// the GUI thread (its host). The worker never touches the dialog and never
// waits for the GUI thread unless that thread can answer: everything the
// job needs from the GUI thread (a question, a message added to a store)
// is posted there as a call, and a break request answers a pending call
// and every later one at once with Cancel. So the GUI thread may wait for
// the worker's end only with its event loop running (for PostFinished).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "transfer/FileCopier.h"

namespace quenby {

// What the dialog shows of the current file: its name, the folder it comes
// from and where it goes.
struct TCopierTexts {
  std::string Name;
  std::string From;
  std::string To;
};

class ICopierHost {
 public:
  virtual ~ICopierHost() = default;
  // Called on the worker: each posts to the GUI thread and returns at once.
  virtual void PostCall() = 0;      // the GUI thread is to run RunPendingCall
  virtual void PostUpdate() = 0;    // the texts changed
  virtual void PostFinished() = 0;  // the job has ended; the worker is about to return
  // Run on the GUI thread by the pending calls.
  virtual TOverwriteAnswer AskOverwrite(const std::string& target) = 0;
  virtual TErrorAnswer AskError(const std::u16string& text) = 0;
  virtual void Refuse(const std::u16string& text, const std::string& folder) = 0;
};

// The workers of the kinds of drop are subclasses that only hand their job
// (holding its data by value) to this base: the job's data then lives
// until the base has joined the worker.
class TCopierThread {
 public:
  using TJob = std::function<void(TCopierThread&)>;

  TCopierThread(TCopyOptions options, TJob job);
  // Breaks off and joins a job still running.
  virtual ~TCopierThread();
  TCopierThread(const TCopierThread&) = delete;
  TCopierThread& operator=(const TCopierThread&) = delete;

  // GUI thread. The host must outlive the worker.
  void Start(ICopierHost& host);
  // Any thread: the job ends at its next check (at the latest after the
  // current buffer), a pending call and every later one answer Cancel.
  void RequestBreak();
  bool BreakRequested() const { return Break_.load(std::memory_order_relaxed); }

  // GUI thread: runs the call the worker waits for, if any.
  void RunPendingCall();
  // GUI thread: the texts when they changed since the last take.
  std::optional<TCopierTexts> TakeTexts();
  // Read by the GUI thread while the worker copies.
  const TCopyCounters& Counters() const { return Counters_; }
  TCopyKind CopyKind() const { return Options_.CopyKind; }
  // GUI thread, after PostFinished arrived: joins the worker (at once) and
  // raises what ended the job other than a cancel.
  void Finish();

  // ---- For the job, on the worker
  const TCopyOptions& Options() const { return Options_; }
  // A copier whose questions are asked through the GUI thread, whose
  // texts and counters the dialog shows, and which the break request ends.
  TFileCopier MakeFileCopier();
  TCopierCalls Calls();
  // The counters the dialog shows, for a job that counts steps of its own.
  TCopyCounters& JobCounters() { return Counters_; }
  // Runs call on the GUI thread and waits for it. False, without waiting
  // further, when a break was or is requested first; call may then still
  // run, so it must hold what it uses by value.
  bool RunOnGui(std::function<void()> call);
  void SetTexts(TCopierTexts texts);

 private:
  void Body();

  TCopyOptions Options_;
  TJob Job_;
  TCopyCounters Counters_;
  ICopierHost* Host_ = nullptr;
  std::thread Thread_;
  std::atomic<bool> Break_{false};
  std::exception_ptr Failure_;  // written by the worker before it ends

  std::mutex Mutex_;
  std::condition_variable Answered_;
  std::function<void()> Pending_;
  std::uint64_t CallSerial_ = 0;
  std::uint64_t DoneSerial_ = 0;
  std::optional<TCopierTexts> Texts_;  // set while changed
};

}  // namespace quenby
