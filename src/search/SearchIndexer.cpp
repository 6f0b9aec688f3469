#include "search/SearchIndexer.h"

#include <sys/resource.h>
#include <unistd.h>

#include "model/mail/MesgItems.h"

namespace quenby {

TSearchIndexer::~TSearchIndexer() {
  Stop();
}

void TSearchIndexer::Start(TReader read, const std::string& storePath, TEvents events,
                           const std::string& indexFile) {
  Stop();
  auto* thread =
      new TExtThread(&Thread_, [read = std::move(read), storePath, indexFile, batchSize = BatchSize,
                                events = std::move(events)](TExtThread& self) {
        // The index is the user's least urgent work: the window and the loads
        // come first. Only this thread's nice value is raised.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        TIndexUpdate result;
        std::exception_ptr error;
        try {
          std::unique_ptr<TSearchIndex> index =
              indexFile.empty() ? std::make_unique<TSearchIndex>(storePath)
                                : std::make_unique<TSearchIndex>(storePath, indexFile);
          const std::unique_ptr<TMesgItems> items = read(self);
          // A read broken off is no whole store: its missing messages would
          // be dropped from the index.
          if (self.Terminated()) {
            result.Stopped = true;
          } else {
            TIndexProgress progress;
            progress.OnProgress = events.OnProgress;
            progress.BatchSize = batchSize;
            progress.Stopped = [&self] { return self.Terminated(); };
            result = index->UpdateOrRebuild(*items, progress);
          }
        } catch (...) {
          error = std::current_exception();
        }
        if (events.OnDone) events.OnDone(result, error);
      });
  thread->Start();
}

void TSearchIndexer::Stop() {
  Stopping_ = true;
  FreeThread(Thread_, true);
  Stopping_ = false;
}

bool TSearchIndexer::Running() const {
  return Thread_.load() != nullptr;
}

}  // namespace quenby
