// The folder monitor on real temporary folders and real inotify.
#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TestNames.h"
#include "transfer/InotifyHub.h"
#include "transfer/MonitorFolders.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A watched folder.
struct TTempDir {
  test::TTempDir Dir;
  // Dir is declared first, so it is built before Path reads its location.
  fs::path Path{Dir.Path()};
};

void Touch(const fs::path& p) {
  // The unnamed stream is written and closed within this statement, creating or modifying the file
  // at once.
  std::ofstream(p) << "x";
}

// Records the plans a monitor runs, in order.
struct TJournal {
  // The plans run on the monitor's worker while the test thread reads the journal, so every access
  // takes the lock.
  std::mutex Mutex;
  std::vector<int> Plans;
  void Add(int plan) {
    std::lock_guard g(Mutex);
    Plans.push_back(plan);
  }
  std::vector<int> Get() {
    std::lock_guard g(Mutex);
    return Plans;
  }
  std::size_t Count() {
    std::lock_guard g(Mutex);
    return Plans.size();
  }
};

// Polls every 2 ms. It checks once more after the deadline, so a condition met during the last
// sleep still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return condition();
}

struct TMonitorRef {
  // Filled through the pointer handed to the TMonitorFolder constructor.
  TThreadRef Ref{nullptr};
  TMonitorFolder* Get() { return static_cast<TMonitorFolder*>(Ref.load()); }
  // Declared after the objects the plans capture, so the monitor is freed before they are
  // destroyed, even when an ASSERT ends the test early.
  ~TMonitorRef() { FreeThread(Ref, true); }
};

TEST(MonitorFolder, AHigherRequestRunsNextAndOutranksALowerOne) {
  TJournal journal;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> changeRunning{false};
  TMonitorRef m;
  // The first function runs for plan 2 and the second for plan 1 and for folder changes. The last
  // argument is the settle time.
  new TMonitorFolder(
      &m.Ref, [&](TMonitorFolder&) { journal.Add(2); },
      [&](TMonitorFolder&) {
        changeRunning = true;
        gate.wait();  // no CheckBreakPlan: the plan cannot be abandoned
        journal.Add(1);
      },
      50ms);
  m.Get()->RequestPlan(1);
  ASSERT_TRUE(WaitUntil([&] { return changeRunning.load(); }));
  m.Get()->RequestPlan(2);
  // Plan 2 is pending at this point, so this lower request adds nothing.
  m.Get()->RequestPlan(1);  // after 2, before the worker took it: 2 stays pending
  release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 2; }));
  // Three settle times pass with no further run, which shows the later request for 1 was not kept.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(journal.Get(), (std::vector<int>{1, 2}));
}

TEST(MonitorFolder, AReloadRequestAbandonsTheRunningPlan) {
  TJournal journal;
  std::atomic<bool> running{false};
  TMonitorRef m;
  new TMonitorFolder(
      &m.Ref,
      [&](TMonitorFolder& self) {
        journal.Add(2);
        self.CheckBreakPlan();  // nothing to abandon
        journal.Add(20);
      },
      [&](TMonitorFolder& self) {
        running = true;
        try {
          for (;;) {
            // Once plan 2 is requested, this throws EBreakPlan. The plan notes -1 and rethrows,
            // and plan 2 then runs.
            self.CheckBreakPlan();
            std::this_thread::sleep_for(1ms);
          }
        } catch (const EBreakPlan&) {
          journal.Add(-1);
          throw;
        }
      },
      50ms);
  m.Get()->RequestPlan(1);
  ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
  m.Get()->RequestPlan(2);
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 3; }));
  EXPECT_EQ(journal.Get(), (std::vector<int>{-1, 2, 20}));
}

// Reloads requested in a tight loop, as quick folder changes make them:
// whatever the timing against the worker taking, running or ending a plan,
// the last request is never dropped. Each reload notes the request it
// answers and counts only when it was not abandoned for a newer one.
TEST(MonitorFolder, TheLastOfManyQuickReloadsAlwaysRuns) {
  std::atomic<int> requested{0};
  std::atomic<int> completed{0};
  TMonitorRef m;
  new TMonitorFolder(
      &m.Ref,
      [&](TMonitorFolder& self) {
        // Read before the check. If a newer request came first, the check throws and this run does
        // not store its stale count. completed equals requested only after a run that began after
        // the last request.
        const int answers = requested.load();
        self.CheckBreakPlan();
        completed.store(answers);
      },
      {}, 50ms);
  for (int round = 1; round <= 3000; ++round) {
    // Bursts of different lengths end at every point of the worker's cycle.
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(round % 500);
    do {
      requested.fetch_add(1);
      m.Get()->RequestPlan(2);
    } while (std::chrono::steady_clock::now() < end);
    ASSERT_TRUE(WaitUntil([&] { return completed.load() == requested.load(); }, 5s))
        << "round " << round << ": the last reload was lost";
  }
}

TEST(MonitorFolder, ABurstOfChangesGivesOneJobPerQuietPeriod) {
  TTempDir dir;
  TJournal journal;
  TMonitorRef m;
  new TMonitorFolder(
      &m.Ref, {}, [&](TMonitorFolder&) { journal.Add(1); }, 1s);
  m.Get()->WatchFolder(dir.Path);
  // 0 means the watch was set up.
  ASSERT_EQ(m.Get()->LastError(), 0);
  // The quiet period is far longer than the 10 ms between changes, so that a
  // loaded machine's late wake-ups cannot split the burst.
  for (int i = 0; i < 100; ++i) {  // 100 files over about a second
    Touch(dir.Path / ("a" + std::to_string(i) + ".eml"));
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() >= 1; }));
  // Waits longer than the settle time to show the burst gave only one job.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(journal.Count(), 1u);
  for (int i = 0; i < 10; ++i) Touch(dir.Path / ("b" + std::to_string(i) + ".eml"));
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() >= 2; }));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(journal.Count(), 2u);
}

TEST(MonitorFolder, ChangesDuringAJobStartTheNextOne) {
  TTempDir dir;
  TJournal journal;
  TMonitorRef m;
  new TMonitorFolder(
      &m.Ref,
      [&](TMonitorFolder&) {
        journal.Add(2);
        // A file created while plan 2 runs must still be seen, so plan 1 runs afterwards.
        Touch(dir.Path / "arrived-while-loading.eml");
      },
      [&](TMonitorFolder&) { journal.Add(1); }, 50ms);
  m.Get()->WatchFolder(dir.Path);
  m.Get()->RequestPlan(2);
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 2; }));
  EXPECT_EQ(journal.Get(), (std::vector<int>{2, 1}));
}

TEST(MonitorFolder, UnwatchableFoldersLeaveNoWatchAndPlansStillRun) {
  TTempDir dir;
  TJournal journal;
  TMonitorRef m;
  new TMonitorFolder(
      &m.Ref, [&](TMonitorFolder&) { journal.Add(2); }, [&](TMonitorFolder&) { journal.Add(1); },
      50ms);
  m.Get()->WatchFolder((dir.Path / "missing").string());
  // A missing folder gives ENOENT. An empty path then clears both the error and the folder path,
  // and later changes start nothing.
  EXPECT_EQ(m.Get()->LastError(), ENOENT);
  m.Get()->WatchFolder("");
  EXPECT_EQ(m.Get()->LastError(), 0);
  EXPECT_EQ(m.Get()->FolderPath(), "");
  m.Get()->RequestPlan(2);
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 1; }));
  Touch(dir.Path / "unwatched.eml");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(journal.Get(), std::vector<int>{2});
}

TEST(MonitorFolder, DeletingTheWatchedFolderIsAChangeAndANewWatchWorks) {
  TTempDir dir;
  const fs::path watched = dir.Path / "inbox";
  fs::create_directory(watched);
  TJournal journal;
  TMonitorRef m;
  new TMonitorFolder(
      &m.Ref, {}, [&](TMonitorFolder&) { journal.Add(1); }, 50ms);
  m.Get()->WatchFolder(watched);
  // Removing the watched folder itself must start a job. A later WatchFolder on another folder
  // must then work.
  fs::remove_all(watched);
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 1; }));
  fs::create_directory(dir.Path / "other");
  m.Get()->WatchFolder(dir.Path / "other");
  EXPECT_EQ(m.Get()->LastError(), 0);
  Touch(dir.Path / "other" / "new.eml");
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 2; }));
}

TEST(MonitorFolder, TwoMonitorsOnOneFolderBothSeeItsChanges) {
  TTempDir dir;
  TJournal a, b;
  TMonitorRef ma, mb;
  new TMonitorFolder(
      &ma.Ref, {}, [&](TMonitorFolder&) { a.Add(1); }, 50ms);
  new TMonitorFolder(
      &mb.Ref, {}, [&](TMonitorFolder&) { b.Add(1); }, 50ms);
  ma.Get()->WatchFolder(dir.Path);
  mb.Get()->WatchFolder(dir.Path);
  Touch(dir.Path / "shared.eml");
  ASSERT_TRUE(WaitUntil([&] { return a.Count() == 1 && b.Count() == 1; }));
  // Only ma drops its watch. mb keeps reporting changes in the shared folder.
  ma.Get()->WatchFolder("");  // one leaves; the other keeps its watch
  Touch(dir.Path / "second.eml");
  ASSERT_TRUE(WaitUntil([&] { return b.Count() == 2; }));
  EXPECT_EQ(a.Count(), 1u);
}

TEST(MonitorFolder, AFailingJobIsReportedAndTheWorkerGoesOn) {
  TJournal journal;
  std::atomic<int> errors{0};
  TMonitorRef m;
  auto* monitor = new TMonitorFolder(
      &m.Ref, [&](TMonitorFolder&) { journal.Add(2); },
      [&](TMonitorFolder&) { throw std::runtime_error("unreadable folder"); }, 50ms);
  // Receives each exception a job throws. The next request still runs, so the worker outlives a
  // failing job.
  monitor->OnJobError = [&](const std::exception&) { ++errors; };
  monitor->RequestPlan(1);
  ASSERT_TRUE(WaitUntil([&] { return errors.load() == 1; }));
  monitor->RequestPlan(2);
  ASSERT_TRUE(WaitUntil([&] { return journal.Count() == 1; }));
}

TEST(MonitorFolder, StoppingEndsAWaitAndARunningJobAtOnce) {
  // The settle time is far longer than the limit: a stop that waited for
  // the time-out would fail the test.
  {
    TThreadRef ref{nullptr};
    // With a 60 s settle time, FreeThread must return within 10 s, so stopping has to wake the
    // wait.
    new TMonitorFolder(&ref, {}, {}, 60s);
    auto stopped = std::async(std::launch::async, [&] { FreeThread(ref, true); });
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
  }
  {
    TThreadRef ref{nullptr};
    std::atomic<bool> running{false};
    std::atomic<bool> ended{false};
    auto* m = new TMonitorFolder(
        &ref,
        [&](TMonitorFolder& self) {
          running = true;
          struct TEnd {
            std::atomic<bool>& Flag;
            // Runs only as the plan's frame unwinds, which shows the stop ended the running plan.
            ~TEnd() { Flag = true; }
          } end{ended};
          for (;;) {
            self.CheckBreakPlan();
            std::this_thread::sleep_for(1ms);
          }
        },
        {}, 60s);
    m->RequestPlan(2);
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
    auto stopped = std::async(std::launch::async, [&] { FreeThread(ref, true); });
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(ended);
  }
}

TEST(MonitorFolder, RequestsRacingTheWorkersEndAreHarmless) {
  for (int round = 0; round < 50; ++round) {
    TThreadRef ref{nullptr};
    std::atomic<int> runs{0};
    auto* m = new TMonitorFolder(
        &ref, [&](TMonitorFolder&) { ++runs; }, [&](TMonitorFolder&) { ++runs; }, 5ms);
    std::atomic<bool> stop{false};
    std::thread requester([&] {
      // Alternates requests for plans 1 and 2 with no pause.
      for (int i = 0; !stop; ++i) m->RequestPlan(1 + i % 2);
    });
    std::this_thread::sleep_for(1ms);
    // Stops the worker while requests keep arriving. Finished is then awaited, and requests go on
    // for 1 ms after it, before the requester is joined and the monitor freed.
    m->Break();  // the worker ends while requests keep coming
    ASSERT_TRUE(WaitUntil([&] { return m->Finished(); }));
    std::this_thread::sleep_for(1ms);
    stop = true;
    requester.join();
    FreeThread(ref, true);
  }
}

struct TFilterCase {
  const char* Name;
  std::uint32_t Filter;
  std::uint32_t Event;
  bool Matches;
};

class NotifyFilters : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(NotifyFilters, SelectTheChangeKinds) {
  // With filter 27, file creation matches and attribute or access changes do not. With 18,
  // creation matches only for folders, and writes match. Overflow, deletion of the watched folder
  // and a dropped watch match any filter, even 0.
  EXPECT_EQ(InotifyMatches(GetParam().Filter, GetParam().Event), GetParam().Matches);
}

INSTANTIATE_TEST_SUITE_P(
    Events, NotifyFilters,
    ::testing::Values(TFilterCase{"FileCreatedDefault", 27, IN_CREATE, true},
                      TFilterCase{"FolderCreatedTreeFilter", 18, IN_CREATE | IN_ISDIR, true},
                      TFilterCase{"FileCreatedTreeFilter", 18, IN_CREATE, false},
                      TFilterCase{"WriteTreeFilter", 18, IN_MODIFY, true},
                      TFilterCase{"AttributesNotWatched", 27, IN_ATTRIB, false},
                      TFilterCase{"AccessNotWatched", 27, IN_ACCESS, false},
                      TFilterCase{"OverflowAlways", 0, IN_Q_OVERFLOW, true},
                      TFilterCase{"FolderGoneAlways", 18, IN_DELETE_SELF, true},
                      TFilterCase{"WatchDroppedAlways", 18, IN_IGNORED, true}),
    test::ByName());

}  // namespace
}  // namespace quenby
