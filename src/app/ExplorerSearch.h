#pragma once
// The explorer's search field above the message list. Typing a search
// narrows the list to the messages of the shown folder or mailbox that
// match it, as a filter over the same collection (sorting, selection, the
// pane and the edit commands work on the rows shown); clearing it shows
// every message again. A search the index rejects says why and filters
// nothing. The store's index is first brought up to date on a worker
// thread, with a progress bar in the status bar; the hits committed so far
// show while it runs. Searches run on a reader thread of their own: the
// window never waits on the database. Escape in the field stops it; the next search goes on
// from where it stopped.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/ExplorerStore.h"
#include "search/SearchIndexer.h"
#include "search/SearchQuery.h"
#include "search/SearchReader.h"

class QLineEdit;
class QProgressBar;
class QStatusBar;

namespace quenby {

class TMesgListView;

class TExplorerSearch : public QObject {
 public:
  // source: what the list shows now; an empty path: nothing to search.
  TExplorerSearch(QWidget* parent, QStatusBar* bar, TMesgListView& list,
                  std::function<TExplorerStore::TSearchSource()> source);
  ~TExplorerSearch() override;  // stops indexing and waits

  QLineEdit* Field() const { return Field_; }
  QProgressBar* Progress() const { return Progress_; }
  // From the start of a run until the window has taken its end in.
  bool Indexing() const { return Indexing_; }
  // Its batch size applies to the runs started from then on.
  TSearchIndexer& Indexer() { return Indexer_; }
  // The list shows another folder, mailbox or kind: the search, if any,
  // runs again over it.
  void SourceChanged();
  // The list's messages changed (a store's monitor read it again): a search
  // shown is run again once its index no longer answers for them.
  void ListChanged();
  // Says why a search was rejected or indexing failed.
  std::function<void(const QString& text)> OnMessage;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  void Run();
  void StartIndexing(const TExplorerStore::TSearchSource& source);
  void StopIndexing();
  // Asks for the query's hits: whole after DropHits, else as a change to those shown.
  void ShowHits();
  void ShowFound(std::uint64_t ticket, TSearchReader::THits hits, std::exception_ptr error);
  void DropHits() { ++Ticket_; }  // hits asked for before are not shown
  void Reject(const QString& text);
  bool Fresh(const std::string& path) const;

  TMesgListView& List_;
  std::function<TExplorerStore::TSearchSource()> Source_;
  QLineEdit* Field_;
  QProgressBar* Progress_;
  QTimer Delay_;  // typing pauses before a search runs
  TSearchIndexer Indexer_;
  std::optional<TSearchQuery> Query_;
  std::string IndexPath_;           // the store the index run is or was for
  bool Indexing_ = false;           // a run started and its end not yet taken in
  bool IndexWhole_ = false;         // its last run ended whole, not stopped
  std::uint64_t IndexedPrint_ = 0;  // the CollectionPrint its last run answers for
  std::uint64_t StartPrint_ = 0;    // the list's CollectionPrint when the run began
  std::uint64_t Run_ = 0;           // numbers the runs: events of an older one are dropped
  // Numbers the searches: only the latest's hits show. The same search
  // asked again as its index grows keeps its number, and every answer to
  // it is a change to the hits shown.
  std::uint64_t Ticket_ = 0;
  TSearchReader Reader_;
};

}  // namespace quenby
