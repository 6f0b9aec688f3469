#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "DbxWriter.h"
#include "TempDir.h"
#include "model/ExtThread.h"
#include "stores/MesgFiles.h"
#include "stores/MesgOeItems.h"

namespace quenby::test {
namespace {

std::string Message(int i) {
  return "From: a@example.org\r\nSubject: m" + std::to_string(i) + "\r\n\r\nbody\r\n";
}

// A read whose thread was told to stop before it began ends at its first
// check, with nothing of the store read: a window that stops a search's
// indexing waits no longer than that.
TEST(StoreReadStop, AReadOnAStoppedThreadEndsAtOnce) {
  TTempDir dir;
  {
    TDbxFileBuilder builder(dir / "f.dbx");
    for (int i = 1; i <= 20; ++i) builder.AddMessage(i, Message(i), 0, 0);
    builder.Finish();
  }
  for (int i = 1; i <= 20; ++i) WriteAll(dir / ("m" + std::to_string(i) + ".eml"), Message(i));

  struct TCase {
    const char* Store;
    std::function<std::unique_ptr<TMesgItems>(TExtThread*)> Read;
  };
  const TCase cases[] = {
      {".dbx folder",
       [&](TExtThread* thread) {
         auto items = std::make_unique<TMesgOeItems>();
         items->ReadFile(dir / "f.dbx", thread);
         return std::unique_ptr<TMesgItems>(std::move(items));
       }},
      {"message-file folder",
       [&](TExtThread* thread) {
         auto items = std::make_unique<TMesgFileItems>();
         items->LoadFolder(dir.Path(), thread);
         return std::unique_ptr<TMesgItems>(std::move(items));
       }},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Read(nullptr)->Count(), 20) << c.Store << ": read whole without a thread";

    TThreadRef ref{nullptr};
    std::atomic<bool> broken{false}, whole{false};
    TExtThread* thread = TExtThread::Create(&ref, true, [&](TExtThread& self) {
      try {
        c.Read(&self);
        whole = true;
      } catch (const EBreakThread&) {
        broken = true;
        throw;
      }
    });
    thread->Break();  // not on the thread: only asks it to stop
    thread->Start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ref.load() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(ref.load(), nullptr) << c.Store << ": the thread ended";
    EXPECT_TRUE(broken) << c.Store;
    EXPECT_FALSE(whole) << c.Store;
  }
}

}  // namespace
}  // namespace quenby::test
