// The lock's rules as one table of scenarios. Each actor is a thread that
// runs its steps in order and can hold a lock across steps; a step either
// is granted (finishes within a generous limit) or waits (has not finished
// after a short pause).
#include <gtest/gtest.h>

#include "TestNames.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "model/MultiReadSync.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

// A worker thread that runs submitted tasks one at a time, in the order given. A lock taken by one
// task stays with that thread for the actor's later steps. The future returned for each task shows
// whether the task has finished, so a task blocked inside the lock shows as a future that is still
// unready.
class TActor {
 public:
  // Thread_ is declared last, so the mutex, condition, queue and flag are already built before
  // Loop starts running on the new thread.
  TActor() : Thread_([this] { Loop(); }) {}
  // Loop returns only once the queue is empty, so queued tasks still run before the thread stops.
  // join waits for the task that is running, so an actor still blocked in the lock would stop its
  // own destruction.
  ~TActor() {
    {
      std::lock_guard g(Mutex_);
      Stop_ = true;
    }
    Cond_.notify_all();
    Thread_.join();
  }
  // packaged_task is move-only, so it is held by shared_ptr to fit in a copyable std::function.
  // The future is shared so a copy can be kept in pending and waited on again by later steps.
  std::shared_future<void> Run(std::function<void()> f) {
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(f));
    std::shared_future<void> done = task->get_future().share();
    {
      std::lock_guard g(Mutex_);
      Tasks_.push_back([task] { (*task)(); });
    }
    Cond_.notify_all();
    return done;
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock g(Mutex_);
        // The predicate is checked again after every wakeup, so spurious wakeups and notifies sent
        // before the wait began are harmless.
        Cond_.wait(g, [this] { return Stop_ || !Tasks_.empty(); });
        // The queue can only be empty here when Stop_ is set.
        if (Tasks_.empty()) return;
        task = std::move(Tasks_.front());
        Tasks_.pop_front();
      }
      // The task runs outside the mutex, so a task blocked in BeginRead or BeginWrite does not
      // keep Run from queueing work or the destructor from setting Stop_.
      task();
    }
  }
  std::mutex Mutex_;
  std::condition_variable Cond_;
  std::deque<std::function<void()>> Tasks_;
  bool Stop_ = false;
  std::thread Thread_;
};

// Rewrite: EndWrite and Write at once, as a worker that writes in slices.
enum class Op { Read, Write, EndRead, EndWrite, Rewrite, Resumes, StillWaits };
// Granted means the step finished within 10s; Waits means it was still unready after 150ms.
enum class Expect { Granted, Waits };

// Resumes and StillWaits run nothing: they check the future kept from this actor's last step that
// was expected to wait.
struct TStep {
  char Actor;
  Op Action;
  Expect Outcome = Expect::Granted;
};

struct TScenario {
  const char* Name;
  std::vector<TStep> Steps;
};

// gtest prints the parameter with this in test names and failure messages; only the scenario's
// name is shown.
void PrintTo(const TScenario& s, std::ostream* os) {
  *os << s.Name;
}

class LockRules : public ::testing::TestWithParam<TScenario> {};

TEST_P(LockRules, GrantsOrWaits) {
  TMultiReadExclusiveWriteSynchronizer lock;
  // Actors are created on their first step. They are declared after lock, so they are destroyed,
  // and their threads joined, before the lock itself.
  std::map<char, std::unique_ptr<TActor>> actors;
  std::map<char, std::shared_future<void>> pending;
  int index = 0;
  for (const TStep& step : GetParam().Steps) {
    // Each failure names the step's index and actor, so a failing row of the table can be found.
    SCOPED_TRACE("step " + std::to_string(index++) + " actor " + step.Actor);
    auto& actor = actors[step.Actor];
    if (!actor) actor = std::make_unique<TActor>();
    if (step.Action == Op::Resumes) {
      // A waiting step must finish once another actor has released. The ASSERT ends the scenario,
      // because later steps depend on this grant.
      ASSERT_EQ(pending[step.Actor].wait_for(10s), std::future_status::ready) << "never granted";
      continue;
    }
    if (step.Action == Op::StillWaits) {
      // The pause is shorter than a step's 150ms, and EXPECT lets the scenario go on.
      EXPECT_EQ(pending[step.Actor].wait_for(100ms), std::future_status::timeout);
      continue;
    }
    std::function<void()> f;
    switch (step.Action) {
      case Op::Read: f = [&lock] { lock.BeginRead(); }; break;
      case Op::Write: f = [&lock] { lock.BeginWrite(); }; break;
      case Op::EndRead: f = [&lock] { lock.EndRead(); }; break;
      case Op::EndWrite: f = [&lock] { lock.EndWrite(); }; break;
      // Release and retake happen in one task on the holder's thread.
      // ReaderWaitingGoesBeforeRewrite uses this to show that a reader already waiting gets in
      // between the two calls.
      case Op::Rewrite:
        f = [&lock] {
          lock.EndWrite();
          lock.BeginWrite();
        };
        break;
      default: break;
    }
    auto done = actor->Run(f);
    if (step.Outcome == Expect::Granted) {
      ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "expected to be granted";
    } else {
      // The future is kept so that a later Resumes or StillWaits step can check it.
      ASSERT_EQ(done.wait_for(150ms), std::future_status::timeout) << "expected to wait";
      pending[step.Actor] = done;
    }
  }
  // Actors are destroyed with every step finished: the last steps of each
  // scenario release what was taken.
}

constexpr Expect W = Expect::Waits;

// Every scenario ends with all locks released, so no actor is blocked when it is destroyed. In
// ReaderHoldsOffWriter, for example, A reads, B's write waits, and A's EndRead lets B's write
// finish.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, LockRules,
    ::testing::Values(
        TScenario{"WriterTakesWriteAgain",
                  {{'A', Op::Write}, {'A', Op::Write}, {'A', Op::EndWrite}, {'A', Op::EndWrite}}},
        TScenario{"WriterTakesRead",
                  {{'A', Op::Write}, {'A', Op::Read}, {'A', Op::EndRead}, {'A', Op::EndWrite}}},
        TScenario{"ReadersShare",
                  {{'A', Op::Read}, {'B', Op::Read}, {'A', Op::EndRead}, {'B', Op::EndRead}}},
        TScenario{"ReaderHoldsOffWriter",
                  {{'A', Op::Read},
                   {'B', Op::Write, W},
                   {'A', Op::EndRead},
                   {'B', Op::Resumes},
                   {'B', Op::EndWrite}}},
        TScenario{"WriterHoldsOffReader",
                  {{'A', Op::Write},
                   {'B', Op::Read, W},
                   {'A', Op::EndWrite},
                   {'B', Op::Resumes},
                   {'B', Op::EndRead}}},
        TScenario{"WaitingWriterHoldsOffNewReaders",
                  {{'A', Op::Read},
                   {'B', Op::Write, W},
                   {'C', Op::Read, W},
                   {'A', Op::EndRead},
                   {'B', Op::Resumes},
                   {'C', Op::StillWaits},
                   {'B', Op::EndWrite},
                   {'C', Op::Resumes},
                   {'C', Op::EndRead}}},
        TScenario{"ReaderWaitingGoesBeforeRewrite",
                  {{'A', Op::Write},
                   {'B', Op::Read, W},
                   {'A', Op::Rewrite, W},
                   {'B', Op::Resumes},
                   {'A', Op::StillWaits},
                   {'B', Op::EndRead},
                   {'A', Op::Resumes},
                   {'A', Op::EndWrite}}},
        TScenario{"NestedReadPassesWaitingWriter",
                  {{'A', Op::Read},
                   {'B', Op::Write, W},
                   {'A', Op::Read},
                   {'A', Op::EndRead},
                   {'B', Op::StillWaits},
                   {'A', Op::EndRead},
                   {'B', Op::Resumes},
                   {'B', Op::EndWrite}}},
        TScenario{"PromotionLetsWaitingWriterFirst",
                  {{'A', Op::Read},
                   {'B', Op::Write, W},
                   {'A', Op::Write, W},
                   {'B', Op::Resumes},
                   {'A', Op::StillWaits},
                   {'B', Op::EndWrite},
                   {'A', Op::Resumes},
                   // A's read lock is back after its write: a new writer waits for it.
                   {'A', Op::EndWrite},
                   {'C', Op::Write, W},
                   {'A', Op::EndRead},
                   {'C', Op::Resumes},
                   {'C', Op::EndWrite}}},
        TScenario{"PromotionWaitsForOtherReaders",
                  {{'A', Op::Read},
                   {'B', Op::Read},
                   {'A', Op::Write, W},
                   {'B', Op::EndRead},
                   {'A', Op::Resumes},
                   {'B', Op::Read, W},
                   {'A', Op::EndWrite},
                   {'B', Op::Resumes},
                   {'A', Op::EndRead},
                   {'B', Op::EndRead}}},
        TScenario{"WriterReadsAfterWriteEnds",
                  {{'A', Op::Write},
                   {'A', Op::Read},
                   {'A', Op::EndWrite},
                   {'B', Op::Write, W},
                   {'A', Op::EndRead},
                   {'B', Op::Resumes},
                   {'B', Op::EndWrite}}}),
    test::ByName());

// IsWriter is tied to the calling thread: while this thread holds the write lock, another thread
// sees false.
TEST(LockRules, IsWriterOnlyForTheHolder) {
  TMultiReadExclusiveWriteSynchronizer lock;
  EXPECT_FALSE(lock.IsWriter());
  lock.BeginWrite();
  EXPECT_TRUE(lock.IsWriter());
  bool otherSees = true;
  // The thread is joined at once, so otherSees is read only after the other thread has written it.
  std::thread([&] { otherSees = lock.IsWriter(); }).join();
  EXPECT_FALSE(otherSees);
  lock.EndWrite();
  EXPECT_FALSE(lock.IsWriter());
}

}  // namespace
}  // namespace quenby
