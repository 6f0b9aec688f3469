#include "app/ExplorerSearch.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <exception>

#include "controls/ItemsEvents.h"
#include "controls/MessageForm.h"
#include "model/mail/qt/MesgListView.h"
#include "search/IndexedMesg.h"
#include "search/SearchIndex.h"
#include "settings/FormatText.h"
#include "settings/LanguageKeys.h"
#include "settings/StreamErrorText.h"

namespace quenby {

namespace {

constexpr int kTypingPauseMs = 300;
constexpr int kSearchEvent = 1420;
constexpr int kFoundEvent = 1421;

// What the indexing thread tells the window.
class TSearchEvent : public QEvent {
 public:
  TSearchEvent(std::uint64_t run, std::int32_t done, std::int32_t total)
      : QEvent(EventType(kSearchEvent)), Run(run), Done(done), Total(total) {}
  std::uint64_t Run;
  std::int32_t Done, Total;
  bool Finished = false;
  bool Whole = false;       // finished, not stopped
  std::uint64_t Print = 0;  // CollectionPrint of the store as the run read it
  std::exception_ptr Error;
};

// What the reader thread found.
class TFoundEvent : public QEvent {
 public:
  TFoundEvent(std::uint64_t ticket, TSearchReader::THits hits, std::exception_ptr error)
      : QEvent(EventType(kFoundEvent)), Ticket(ticket), Hits(std::move(hits)), Error(error) {}
  std::uint64_t Ticket;
  TSearchReader::THits Hits;
  std::exception_ptr Error;
};

QString FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EStreamError& e) {
    return QString::fromStdString(StreamErrorText(e));
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  }
}

QString IndexingText(std::int32_t done, std::int32_t total) {
  return ToQString(
      FormatText(LangText(lang::search::Indexing), {TFormatArg(done), TFormatArg(total)}));
}

}  // namespace

TExplorerSearch::TExplorerSearch(QWidget* parent, QStatusBar* bar, TMesgListView& list,
                                 std::function<TExplorerStore::TSearchSource()> source)
    : QObject(parent),
      List_(list),
      Source_(std::move(source)),
      Field_(new QLineEdit(parent)),
      Progress_(new QProgressBar(bar)),
      Reader_([this](std::uint64_t ticket, TSearchReader::THits hits, std::exception_ptr error) {
        PostEvent(this, new TFoundEvent(ticket, std::move(hits), error));
      }) {
  Field_->setObjectName(QStringLiteral("SearchField"));
  Field_->setClearButtonEnabled(true);
  Field_->setPlaceholderText(ToQString(LangText(lang::search::Placeholder)));
  Field_->installEventFilter(this);
  Delay_.setSingleShot(true);
  Delay_.setInterval(kTypingPauseMs);
  connect(&Delay_, &QTimer::timeout, this, &TExplorerSearch::Run);
  connect(Field_, &QLineEdit::textChanged, this, [this] { Delay_.start(); });
  // Enter runs the search now.
  connect(Field_, &QLineEdit::returnPressed, this, [this] {
    Delay_.stop();
    Run();
  });
  Progress_->setObjectName(QStringLiteral("SearchProgress"));
  // Wide enough for its text with a million messages: a status bar gives a
  // progress bar only its small size hint, which cut the text to a stub.
  const QFontMetrics metrics = Progress_->fontMetrics();
  Progress_->setFixedWidth(metrics.horizontalAdvance(IndexingText(9999999, 9999999)) +
                           4 * metrics.averageCharWidth());
  bar->addPermanentWidget(Progress_);
  Progress_->hide();
}

TExplorerSearch::~TExplorerSearch() {
  Indexer_.Stop();
}

void TExplorerSearch::SourceChanged() {
  StopIndexing();
  IndexPath_.clear();
  IndexWhole_ = false;
  DropHits();
  List_.ClearRowFilter();
  if (!Field_->text().isEmpty()) Delay_.start();
}

void TExplorerSearch::ListChanged() {
  // A run's end looks at the list itself.
  if (!Query_ || Indexing_ || Delay_.isActive()) return;
  if (IndexWhole_ && !Fresh(IndexPath_)) Delay_.start();
}

bool TExplorerSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Field_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && Indexing_) {
    StopIndexing();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

bool TExplorerSearch::Fresh(const std::string& path) const {
  return IndexWhole_ && path == IndexPath_ && IndexedPrint_ == CollectionPrint(List_.MesgItems());
}

void TExplorerSearch::Run() {
  const std::string text = Field_->text().trimmed().toStdString();
  Field_->setToolTip({});
  if (text.empty()) {
    Query_.reset();
    StopIndexing();
    DropHits();
    List_.ClearRowFilter();
    return;
  }
  try {
    Query_ = ParseSearchQuery(text);
  } catch (const ESearchQuery& e) {
    Reject(QString::fromStdString(e.what()));
    return;
  }
  const TExplorerStore::TSearchSource source = Source_();
  if (source.Path.empty() || !source.Read) return;
  DropHits();
  if (!Fresh(source.Path) && !(Indexing_ && IndexPath_ == source.Path))
    return StartIndexing(source);  // the hits come with the index's batches
  ShowHits();
}

void TExplorerSearch::StartIndexing(const TExplorerStore::TSearchSource& source) {
  StopIndexing();
  IndexPath_ = source.Path;
  IndexWhole_ = false;
  Indexing_ = true;
  StartPrint_ = CollectionPrint(List_.MesgItems());
  const std::uint64_t run = ++Run_;
  // Both run on the worker, one after the other.
  auto print = std::make_shared<std::uint64_t>(0);
  TSearchIndexer::TReader read = [read = source.Read, print](TExtThread& thread) {
    std::unique_ptr<TMesgItems> items = read(thread);
    if (items) *print = CollectionPrint(*items);
    return items;
  };
  TSearchIndexer::TEvents events;
  events.OnProgress = [this, run](std::int32_t done, std::int32_t total) {
    PostEvent(this, new TSearchEvent(run, done, total));
  };
  events.OnDone = [this, run, print](const TIndexUpdate& result, std::exception_ptr error) {
    auto* event = new TSearchEvent(run, 0, 0);
    event->Finished = true;
    event->Whole = !result.Stopped && !result.Interrupted && !error;
    event->Print = *print;
    event->Error = error;
    PostEvent(this, event);
  };
  Progress_->setRange(0, 0);  // busy until the first batch counts
  Progress_->setFormat({});
  Progress_->show();
  // The run may set a damaged file aside and build the index anew.
  Reader_.Reopen();
  Indexer_.Start(std::move(read), source.Path, std::move(events));
}

void TExplorerSearch::StopIndexing() {
  // Events the run posted before its end are dropped by their number.
  ++Run_;
  Indexer_.Stop();
  Indexing_ = false;
  Progress_->hide();
}

void TExplorerSearch::customEvent(QEvent* event) {
  // Before the event is read at all: the indexing thread made it.
  AcceptPostedEvent(event);
  if (event->type() == EventType(kFoundEvent)) {
    auto* found = static_cast<TFoundEvent*>(event);
    return ShowFound(found->Ticket, std::move(found->Hits), found->Error);
  }
  if (event->type() != EventType(kSearchEvent)) return QObject::customEvent(event);
  const auto* e = static_cast<const TSearchEvent*>(event);
  if (e->Run != Run_) return;
  if (!e->Finished) {
    Progress_->setRange(0, std::max(1, e->Total));
    Progress_->setValue(e->Done);
    Progress_->setFormat(IndexingText(e->Done, e->Total));
    Progress_->setToolTip(Progress_->format());
    if (Query_) ShowHits();
    return;
  }
  Progress_->hide();
  Indexing_ = false;
  IndexWhole_ = e->Whole;
  // The index answers for the list when the list did not change during the
  // run (even a list that differs from the store, as a mailbox's with rows
  // deleted in the window only); else for what the run read, as the change
  // may have come after its read.
  const std::uint64_t shown = CollectionPrint(List_.MesgItems());
  IndexedPrint_ = shown == StartPrint_ ? shown : e->Print;
  // The run may have set a damaged file aside and built it anew.
  Reader_.Reopen();
  if (e->Error) {
    if (OnMessage) OnMessage(FailureText(e->Error));
    return;
  }
  if (!Query_) return;
  ShowHits();
  // A run broken off by a change under its batch leaves the rest to the
  // next, as does a list that changed after the run's read.
  if (!IndexWhole_ || IndexedPrint_ != shown) Delay_.start();
}

void TExplorerSearch::ShowHits() {
  Reader_.Find(Ticket_, IndexPath_, *Query_);
}

void TExplorerSearch::ShowFound(std::uint64_t ticket, TSearchReader::THits hits,
                                std::exception_ptr error) {
  // The reader found the index damaged and left an empty one, whichever
  // search it answered: it is built again (a run under way writes into the
  // file set aside), and the hits come with its batches.
  if (!error && hits.Rebuilt) {
    IndexWhole_ = false;
    const TExplorerStore::TSearchSource source = Source_();
    if (Query_ && !source.Path.empty() && source.Read) StartIndexing(source);
    return;
  }
  if (ticket != Ticket_) return;
  if (!error) {
    if (hits.Whole) return List_.SetRowFilter(std::move(hits.Added));
    // The list dropped its filter meanwhile (another collection): every
    // hit again.
    if (!List_.RowFilterActive()) {
      DropHits();
      return ShowHits();
    }
    return List_.ChangeRowKeys(hits.Added, hits.Removed);
  }
  try {
    std::rethrow_exception(error);
  } catch (const ESearchQuery& e) {
    Reject(QString::fromStdString(e.what()));
  } catch (...) {
    if (OnMessage) OnMessage(FailureText(std::current_exception()));
  }
}

void TExplorerSearch::Reject(const QString& text) {
  Query_.reset();
  DropHits();
  List_.ClearRowFilter();
  Field_->setToolTip(text);
  if (OnMessage) OnMessage(text);
}

}  // namespace quenby
