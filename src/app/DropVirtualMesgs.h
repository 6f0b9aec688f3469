#pragma once
// The one drag source, clipboard source and drop target of all message
// lists, made once with the options. Everything runs on the GUI thread:
// QDrag::exec runs a nested event loop, so the program's own lists take
// drops meanwhile. Messages that are not files are written once, when a
// drag or copy is prepared, to files in the private temporary folder and
// offered as those files (one message also as its data); a message-file
// folder offers its real files. A drop onto the program's own list imports
// the prepared streams directly; anything else is read from the drop's own
// data, never from the program's last drag.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/mail/MesgDrag.h"
#include "model/mail/qt/MesgDragService.h"
#include "model/mail/qt/MesgListView.h"
#include "transfer/DropCopiers.h"
#include "transfer/DropPlan.h"

class QMimeData;

namespace quenby {

class TVirtualDrop : public QObject, public IMesgDragService, public IMesgDragSink {
  Q_OBJECT

 public:
  TVirtualDrop();
  ~TVirtualDrop() override;

  // From this many messages, they are read and written out on a worker
  // under the progress dialog.
  static constexpr std::size_t kWriteOnWorkerFrom = 50;

  // IMesgDragService
  bool IsIdle() const override { return !Busy_; }
  IMesgDragSink& DragSink() override { return *this; }
  void CopyToClipboard(TMesgListView& source, bool realFiles, bool move) override;
  void StartDrag(TMesgListView& source, bool realFiles) override;
  bool CanPaste(TMesgListView& target) override;
  void Paste(TMesgListView& target) override;
  void ClearDragData() override;
  void SetDropTarget(TMesgListView& view, bool accepts) override;

  // IMesgDragSink
  void Clear() override;
  void AddFile(TDragFile file) override;

  // The drop handler: the plan for data dropped on target with the
  // proposed action. Raises EDropRefused when the list takes no drops.
  TDropKind PlanFor(TMesgListView& target, const QMimeData& data, TDropAction proposed) const;
  // Carries out the drop (the copier's dialog shows long work); failures
  // are shown.
  void Drop(TMesgListView& target, const QMimeData& data, TDropAction proposed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The data of the prepared drag: the messages written out first; null
  // when the user cancelled that.
  std::unique_ptr<QMimeData> PreparedMimeData(bool realFiles, bool cut);
  // Reads the prepared messages and writes them to a new temporary
  // folder (TempPaths_); false, with nothing kept, when cancelled.
  bool WriteOut();
  // The plan for offer; its Own is dropped when the streams are gone.
  TDropKind Plan(TMesgListView& target, TDropOffer& offer, TDropAction proposed) const;
  TDropKind DragOver(TMesgListView& view, TDropOffer& offer, TDropAction proposed) const;
  // message: the dropped message's bytes, asked for only when taken.
  // moveFrom: the list whose prepared messages a move of own messages
  // takes; it loses those the drop took, and keeps the others.
  void DropOffer(TMesgListView& target, TDropOffer offer, TDropAction proposed,
                 const std::function<QByteArray()>& message,
                 const QPointer<TMesgListView>& moveFrom = {});
  // taken, when given, learns which of the offered files or own streams
  // the target took.
  void Execute(TMesgListView& target, TDropKind kind, const TDropOffer& offer,
               const std::function<QByteArray()>& message, const TTakenFiles& taken);
  // Whether the prepared messages' texts are in memory: a few are kept
  // once written out, many only in their files.
  bool StreamsHeld() const;
  void ImportOwnStreams(const std::function<void(TStream&)>& handler, const TTakenFiles& taken);
  std::string NewTempFolder(const char* kind);

  std::vector<TDragFile> Files_;
  std::vector<std::string> RealPaths_;  // per file: its own path, for message files
  std::vector<std::string> TempPaths_;  // the files written out, once per drag
  // The folders of written files, kept while a paste elsewhere may read
  // them and removed at exit.
  std::vector<std::string> TempFolders_;
  std::uint64_t Serial_ = 0;
  bool Busy_ = false;  // while set, no other drag, copy or paste starts
  QPointer<TMesgListView> DragView_;
  // The list whose messages are prepared, and whether they were cut: the
  // first paste of a cut moves them.
  QPointer<TMesgListView> PreparedView_;
  bool PreparedCut_ = false;
};

}  // namespace quenby
