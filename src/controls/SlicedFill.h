#pragma once
// Fills a read-only text edit with a marked text a slice per turn of the
// event loop, the first slice at once: a QTextEdit lays out what it
// receives, and 5 MB in one piece keeps the window from answering for
// seconds. The edit's plain text grows in place, so its positions are
// the marked text's positions from the start.

#include <QBasicTimer>
#include <QObject>
#include <optional>

#include "text/MarkedText.h"

class QTextEdit;

namespace quenby {

class TSlicedFill : public QObject {
  Q_OBJECT

 public:
  // Units of text per slice: about ten milliseconds of insertion and
  // layout. The first is smaller, still more than a tall window shows.
  static constexpr std::size_t FirstSliceSize = 8 * 1024;
  static constexpr std::size_t SliceSize = 32 * 1024;

  explicit TSlicedFill(QTextEdit& edit);

  // Replaces the edit's text. An editable edit gets it all at once: the
  // user's typing must never land between two slices.
  void Start(TMarkedText text);
  // Whatever is still to come, at once; for those who need the whole text.
  void Complete();
  bool Running() const { return Slices_.has_value(); }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void InsertNext(std::size_t size);
  void Stop();

  QTextEdit& Edit_;
  std::optional<TTextSlices> Slices_;
  QBasicTimer Timer_;
  bool Inserting_ = false;
};

}  // namespace quenby
