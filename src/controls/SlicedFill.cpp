#include "controls/SlicedFill.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimerEvent>

namespace quenby {

TSlicedFill::TSlicedFill(QTextEdit& edit) : QObject(&edit), Edit_(edit) {
  // Someone else's change (a new text, a clear) ends the fill: the rest
  // belongs to a text that is gone.
  connect(edit.document(), &QTextDocument::contentsChange, this, [this] {
    if (!Inserting_) Stop();
  });
}

void TSlicedFill::Start(TMarkedText text) {
  Stop();
  Edit_.document()->clear();
  Slices_.emplace(std::move(text));
  InsertNext(FirstSliceSize);
  // A text the first slice held whole leaves nothing for a timer, which
  // would wake the event loop without end.
  if (!Slices_) return;
  if (Edit_.isReadOnly())
    Timer_.start(0, this);
  else
    Complete();
}

void TSlicedFill::Complete() {
  while (Slices_) InsertNext(SliceSize);
}

void TSlicedFill::Stop() {
  Timer_.stop();
  Slices_.reset();
}

void TSlicedFill::timerEvent(QTimerEvent* event) {
  if (event->timerId() == Timer_.timerId())
    InsertNext(SliceSize);
  else
    QObject::timerEvent(event);
}

void TSlicedFill::InsertNext(std::size_t size) {
  if (!Slices_) return;
  QTextDocument& document = *Edit_.document();
  // Filling is not editing: the flag says what the user changed.
  const bool modified = document.isModified();
  QTextCharFormat plain;
  QTextCharFormat italic;
  italic.setFontItalic(true);
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  Inserting_ = true;
  // One change for the document's layout and listeners, not one per run.
  cursor.beginEditBlock();
  for (const TMarkedRun& run : Slices_->Next(size)) {
    const std::u16string_view part =
        std::u16string_view(Slices_->Text()).substr(run.Start, run.End - run.Start);
    cursor.insertText(QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size())),
                      run.Italic ? italic : plain);
  }
  cursor.endEditBlock();
  Inserting_ = false;
  document.setModified(modified);
  if (Slices_->Done()) Stop();
}

}  // namespace quenby
