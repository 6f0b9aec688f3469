#include "app/DropVirtualMesgs.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include "app/DragImage.h"
#include "app/DragMime.h"
#include "controls/FileError.h"
#include "controls/MessageForm.h"
#include "controls/ThreadDialog.h"
#include "model/FastMemoryStream.h"
#include "model/ScopedValue.h"
#include "model/mail/qt/MesgEvents.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "stores/MesgFiles.h"
#include "transfer/CopierThread.h"
#include "transfer/DropCopiers.h"

namespace quenby {

namespace {

TDropAction ActionOf(Qt::DropAction action) {
  switch (action) {
    case Qt::MoveAction: return TDropAction::Move;
    case Qt::LinkAction: return TDropAction::Link;
    default: return TDropAction::Copy;
  }
}

// Around a drop's work the list holds back its own rescans, and after it
// shows what arrived.
class TDropNotice {
 public:
  explicit TDropNotice(TMesgListView& view) : View_(&view) {
    TMesgNotifyEvent started(WM_DROP_STARTED);
    QCoreApplication::sendEvent(View_, &started);
  }
  ~TDropNotice() {
    if (!View_) return;
    TMesgNotifyEvent finished(WM_DROP_FINISHED);
    QCoreApplication::sendEvent(View_, &finished);
  }
  TDropNotice(const TDropNotice&) = delete;
  TDropNotice& operator=(const TDropNotice&) = delete;

 private:
  QPointer<TMesgListView> View_;
};

// A message dropped as data, written as a file into folder, to be copied
// like any dropped file.
std::string WriteMessageData(const QByteArray& message, const std::string& folder) {
  TDragFile file;
  file.Name = UniqueDragNames({""}).front();
  file.Stream = std::make_unique<TFastMemoryStream>();
  file.Stream->WriteBuffer(message.constData(), message.size());
  file.LastWrite = FileTimeFromTimespec([] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }());
  std::vector<TDragFile> files;
  files.push_back(std::move(file));
  return WriteDragFiles(files, folder).front();
}

void CopyFiles(const std::string& folder, const std::vector<std::string>& paths, bool move,
               QWidget* owner, const TTakenFiles& taken = {}) {
  std::vector<TDroppedFile> files;
  for (const std::string& path : paths) files.push_back({path, {}});
  TThreadDialog::RunModal(std::make_unique<TDropCopierThread>(
                              TCopyOptions{folder, false, move ? TCopyKind::Move : TCopyKind::Copy},
                              std::move(files), taken),
                          owner);
}

// Reads and writes out files into folder on the copier's worker; paths
// gets their paths only when every one was written.
TCopierThread::TJob WriteOutJob(std::vector<TDragFile>& files, const std::string& folder,
                                std::shared_ptr<std::vector<std::string>> paths) {
  return [&files, folder, paths](TCopierThread& thread) {
    TCopyCounters& counters = thread.JobCounters();
    counters.Size.store(static_cast<std::int64_t>(files.size()));
    std::vector<std::string> done;
    for (TDragFile& file : files) {
      if (thread.BreakRequested()) throw EMyBreakThread();
      thread.SetTexts({file.Name, {}, folder});
      RenderDragFile(file);
      done.push_back(WriteDragFile(file, folder));
      // The file holds the text from here on: thousands of texts are not
      // kept in memory while the clipboard offers them, and a paste into a
      // list reads the files.
      file.Stream.reset();
      counters.Done.fetch_add(1);
    }
    // A cancel during the last file still cancels the copy.
    if (thread.BreakRequested()) throw EMyBreakThread();
    *paths = std::move(done);
  };
}

QByteArray MessageData(const QMimeData& data) {
  return data.data(QString::fromLatin1(kMessageFormat));
}

void MakeLinks(const std::string& folder, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const std::string link =
        IncludeTrailingBackslash(folder) + std::filesystem::path(path).stem().string();
    if (!GuardedFileCall(link + ".lnk", [&] { CreateShellLink(path, link); })) return;
  }
}

}  // namespace

TVirtualDrop::TVirtualDrop() = default;

TVirtualDrop::~TVirtualDrop() {
  std::error_code ignored;
  for (const std::string& folder : TempFolders_) std::filesystem::remove_all(folder, ignored);
}

std::string TVirtualDrop::NewTempFolder(const char* kind) {
  std::string folder = TempFolder() + kind + std::to_string(Serial_) + "/";
  std::filesystem::create_directories(folder);
  TempFolders_.push_back(folder);
  return folder;
}

void TVirtualDrop::Clear() {
  Files_.clear();
  RealPaths_.clear();
  TempPaths_.clear();
  PreparedView_ = nullptr;
  PreparedCut_ = false;
  ++Serial_;
}

void TVirtualDrop::AddFile(TDragFile file) {
  const auto* real = dynamic_cast<const TMesgFileItem*>(file.Item);
  RealPaths_.push_back(real ? real->FullPath() : std::string());
  Files_.push_back(std::move(file));
}

void TVirtualDrop::ClearDragData() {
  Clear();
}

std::unique_ptr<QMimeData> TVirtualDrop::PreparedMimeData(bool realFiles, bool cut) {
  TDragContent content;
  content.Serial = Serial_;
  content.RealFiles = realFiles;
  if (realFiles) {
    for (const std::string& path : RealPaths_)
      if (!path.empty()) content.Files.push_back(path);
    // A cut of messages that are not files is a copy: nobody tells the
    // program that a paste took them.
    content.Cut = cut;
  } else {
    if (TempPaths_.empty() && !Files_.empty() && !WriteOut()) return nullptr;
    content.Files = TempPaths_;
    if (Files_.size() == 1)
      content.Message = QByteArray::fromStdString(Files_[0].Stream->ToString());
  }
  return MakeDragMimeData(content);
}

bool TVirtualDrop::WriteOut() {
  const std::string folder = NewTempFolder("drag-");
  // Nothing of a cancelled or failed write-out stays behind.
  struct TRemoveUnlessKept {
    const std::string& Folder;
    bool Kept = false;
    ~TRemoveUnlessKept() {
      std::error_code ignored;
      if (!Kept) std::filesystem::remove_all(Folder, ignored);
    }
  } written{folder};
  auto paths = std::make_shared<std::vector<std::string>>();
  if (Files_.size() < kWriteOnWorkerFrom) {
    for (TDragFile& file : Files_) {
      RenderDragFile(file);
      paths->push_back(WriteDragFile(file, folder));
    }
  } else {
    // The GUI thread only runs the progress dialog: reading thousands of
    // messages from their store takes seconds. The files stay as they are
    // until the worker has been joined, and nothing else starts meanwhile.
    const TScopedValue busy(Busy_, true);
    TThreadDialog::RunModal(
        std::make_unique<TCopierThread>(TCopyOptions{folder, false, TCopyKind::Copy},
                                        WriteOutJob(Files_, folder, paths)),
        QApplication::activeWindow());
    if (paths->size() != Files_.size()) return false;  // cancelled
  }
  TempPaths_ = std::move(*paths);
  written.Kept = true;
  return true;
}

void TVirtualDrop::CopyToClipboard(TMesgListView& source, bool realFiles, bool move) {
  try {
    auto data = PreparedMimeData(realFiles, move);
    if (!data) return;
    QApplication::clipboard()->setMimeData(data.release());
    PreparedView_ = &source;
    // Message files are cut through the clipboard's own mark.
    PreparedCut_ = move && !realFiles;
  } catch (...) {
    ShowFileError({}, std::current_exception());
  }
}

void TVirtualDrop::StartDrag(TMesgListView& source, bool realFiles) {
  auto data = PreparedMimeData(realFiles, false);
  if (!data) return;
  DragView_ = &source;
  PreparedView_ = &source;
  const QPointer<TMesgListView> view(&source);
  auto* drag = new QDrag(&source);
  drag->setMimeData(data.release());
  const TDragImage image = DragImage(Files_.size());
  drag->setPixmap(image.Pixmap);
  drag->setHotSpot(image.HotSpot);
  // A store that is read, never changed, offers no move: the messages
  // would only come back at its next reading.
  Qt::DropActions actions = Qt::CopyAction;
  if (source.Modifiable()) actions |= Qt::MoveAction;
  if (realFiles) actions |= Qt::LinkAction;
  Busy_ = true;
  const Qt::DropAction result = drag->exec(actions, Qt::CopyAction);
  Busy_ = false;
  DragView_ = nullptr;
  // Moved files are gone from their folder, which its monitor notices;
  // moved messages of a list are removed from it here.
  if (view && result == Qt::MoveAction && !realFiles)
    QCoreApplication::postEvent(view, new TMesgNotifyEvent(WM_DRAG_DONE, 1, 0));
}

TDropKind TVirtualDrop::PlanFor(TMesgListView& target, const QMimeData& data,
                                TDropAction proposed) const {
  TDropOffer offer = ReadDropOffer(data, Serial_);
  return Plan(target, offer, proposed);
}

TDropKind TVirtualDrop::Plan(TMesgListView& target, TDropOffer& offer, TDropAction proposed) const {
  const TDropTarget how = target.DropTargetQuerry();
  // Streams are imported only while they are still prepared and held;
  // otherwise their temporary files are read, and never moved.
  if (offer.Own && !offer.OwnRealFiles && !StreamsHeld()) {
    offer.Own = false;
    offer.Cut = false;
    proposed = TDropAction::Copy;
  }
  return PlanDrop(offer, how.Accept, proposed);
}

bool TVirtualDrop::CanPaste(TMesgListView& target) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && PlanFor(target, *data, TDropAction::Copy) != TDropKind::None;
}

void TVirtualDrop::Paste(TMesgListView& target) {
  // Another program's clipboard is fetched from it per format read: the
  // files are read once, the message only when the paste takes it.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  try {
    const TDropOffer offer = ReadDropOffer(*data, Serial_);
    // The first paste of a cut moves the messages; later ones copy them.
    const bool cut = offer.Own && !offer.OwnRealFiles && PreparedCut_;
    PreparedCut_ = false;
    DropOffer(
        target, offer, cut ? TDropAction::Move : TDropAction::Copy,
        [data] { return MessageData(*data); }, cut ? PreparedView_ : nullptr);
  } catch (const EDropRefused&) {
    // A list that takes no pastes offers none.
  } catch (...) {
    ShowFileError({}, std::current_exception());
  }
}

void TVirtualDrop::Drop(TMesgListView& target, const QMimeData& data, TDropAction proposed) {
  try {
    DropOffer(target, ReadDropOffer(data, Serial_), proposed,
              [&data] { return MessageData(data); });
  } catch (...) {
    ShowFileError({}, std::current_exception());
  }
}

void TVirtualDrop::DropOffer(TMesgListView& target, TDropOffer offer, TDropAction proposed,
                             const std::function<QByteArray()>& message,
                             const QPointer<TMesgListView>& moveFrom) {
  // Decided before the plan, which copies messages whose streams are gone
  // from their files: the move is carried out here either way.
  const bool ownMove = moveFrom && proposed == TDropAction::Move && offer.Own &&
                       !offer.OwnRealFiles && offer.Files.size() == Files_.size();
  const TDropKind kind = Plan(target, offer, proposed);
  std::vector<const TMesgItem*> items;
  if (ownMove)
    for (const TDragFile& file : Files_) items.push_back(file.Item);
  const TTakenFiles taken = ownMove ? std::make_shared<std::vector<bool>>(items.size()) : nullptr;
  // What was taken before a failure or a cancel has moved all the same.
  std::exception_ptr failure;
  try {
    Execute(target, kind, offer, message, taken);
  } catch (...) {
    failure = std::current_exception();
  }
  if (taken && moveFrom) {
    std::vector<const TMesgItem*> moved;
    for (std::size_t i = 0; i < items.size(); ++i)
      if ((*taken)[i]) moved.push_back(items[i]);
    moveFrom->RemoveMoved(moved);
  }
  if (failure) std::rethrow_exception(failure);
}

void TVirtualDrop::Execute(TMesgListView& target, TDropKind kind, const TDropOffer& offer,
                           const std::function<QByteArray()>& message, const TTakenFiles& taken) {
  if (kind == TDropKind::None) return;
  const TDropTarget how = target.DropTargetQuerry();
  const TScopedValue busy(Busy_, true);
  const TDropNotice notice(target);
  switch (kind) {
    case TDropKind::Links: MakeLinks(how.Folder, offer.Files); break;
    case TDropKind::CopyFiles:
    case TDropKind::MoveFiles:
      CopyFiles(how.Folder, offer.Files, kind == TDropKind::MoveFiles, &target, taken);
      break;
    case TDropKind::WriteMessageData:
      CopyFiles(how.Folder, {WriteMessageData(message(), NewTempFolder("drop-"))}, false, &target);
      break;
    case TDropKind::ImportOwnStreams: ImportOwnStreams(how.StreamHandler, taken); break;
    case TDropKind::ImportFiles:
    case TDropKind::MoveImportFiles:
      TThreadDialog::RunModal(
          std::make_unique<TDropCopierThreadToStream>(
              TCopyOptions{{},
                           false,
                           kind == TDropKind::MoveImportFiles ? TCopyKind::Move : TCopyKind::Copy},
              offer.Files, how.StreamHandler, taken),
          &target);
      break;
    case TDropKind::ImportMessageData: {
      const QByteArray bytes = message();
      TFastMemoryStream stream;
      stream.WriteBuffer(bytes.constData(), bytes.size());
      stream.SetPosition(0);
      how.StreamHandler(stream);
      break;
    }
    case TDropKind::None: break;
  }
}

bool TVirtualDrop::StreamsHeld() const {
  return !Files_.empty() && Files_.front().Stream;
}

void TVirtualDrop::ImportOwnStreams(const std::function<void(TStream&)>& handler,
                                    const TTakenFiles& taken) {
  for (std::size_t i = 0; i < Files_.size(); ++i) {
    Files_[i].Stream->SetPosition(0);
    handler(*Files_[i].Stream);
    MarkTaken(taken, i);
  }
}

void TVirtualDrop::SetDropTarget(TMesgListView& view, bool accepts) {
  view.viewport()->setAcceptDrops(accepts);
  if (accepts)
    view.viewport()->installEventFilter(this);
  else
    view.viewport()->removeEventFilter(this);
}

TDropKind TVirtualDrop::DragOver(TMesgListView& view, TDropOffer& offer,
                                 TDropAction proposed) const {
  // A drag dropped back onto its own list would only make duplicates.
  if (&view == DragView_.data()) return TDropKind::None;
  try {
    return Plan(view, offer, proposed);
  } catch (const EDropRefused&) {
    return TDropKind::None;
  }
}

bool TVirtualDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  auto* view = qobject_cast<TMesgListView*>(watched->parent());
  if (!view) return false;
  auto& drop = static_cast<QDropEvent&>(*event);
  const TDropAction proposed = ActionOf(drop.proposedAction());
  const TDropOffer offer = ReadDropOffer(*drop.mimeData(), Serial_);
  TDropOffer planned = offer;
  const TDropKind kind = DragOver(*view, planned, proposed);
  if (kind == TDropKind::None) {
    drop.ignore();
    return true;
  }
  // Another program is told of a copy: a move of its files is carried out
  // here, so it never deletes a file the copier left out. A message-file
  // folder's own files are moved by the copier itself. Own messages are
  // moved by the drop, which removes from their list only those the target
  // took (a cancel or a failure may cut it short): the drag is shown a move
  // but told of a copy once dropped, or it would remove them all.
  const bool moveAnswered = offer.Own && (offer.OwnRealFiles || type != QEvent::Drop);
  drop.setDropAction(moveAnswered ? drop.proposedAction() : Qt::CopyAction);
  drop.accept();
  if (type != QEvent::Drop) return true;
  // The copier runs after the drop has been answered: the other program's
  // drag must not wait for it. The drop's data goes with the drop, so what
  // the call needs of it is read now.
  const QPointer<TMesgListView> target(view);
  const QPointer<TMesgListView> moveFrom = offer.Own ? PreparedView_ : nullptr;
  const QByteArray message = offer.HasMessageData ? MessageData(*drop.mimeData()) : QByteArray();
  QMetaObject::invokeMethod(
      this,
      [this, target, proposed, offer, message, moveFrom] {
        if (!target) return;
        try {
          DropOffer(
              *target, offer, proposed, [message] { return message; }, moveFrom);
        } catch (...) {
          ShowFileError({}, std::current_exception());
        }
      },
      Qt::QueuedConnection);
  return true;
}

}  // namespace quenby
