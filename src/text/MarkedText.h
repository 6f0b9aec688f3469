#pragma once
// A text with italic runs, as the message pane fills its body, and the
// slices it is filled in: a text edit lays out what it receives at once,
// so a body of megabytes goes in a slice per turn of the event loop.

#include <cstddef>
#include <string>
#include <vector>

namespace quenby {

struct TBodyView;

// [Start, End) in UTF-16 units of the text.
struct TMarkedRun {
  std::size_t Start = 0;
  std::size_t End = 0;
  bool Italic = false;

  bool operator==(const TMarkedRun&) const = default;
};

struct TMarkedText {
  std::u16string Text;
  // Cover the text in order; neighbours differ in Italic.
  std::vector<TMarkedRun> Runs;
};

// The lines joined by '\n' (no break after the last), so a position in
// the text is the same position in the edit's plain text. A quote line is
// italic; the break between two quote lines is too, so a block of quotes
// is one run.
TMarkedText MarkBodyView(const TBodyView& view);

// Cuts a marked text into slices that end just after a line break (the
// last slice ends with the text), each given as its runs.
class TTextSlices {
 public:
  explicit TTextSlices(TMarkedText text) : Text_(std::move(text)) {}

  const std::u16string& Text() const { return Text_.Text; }
  bool Done() const { return Position_ >= Text_.Text.size(); }
  // The runs of the next slice of at least size units (unless the text
  // ends first); empty when Done.
  std::vector<TMarkedRun> Next(std::size_t size);

 private:
  TMarkedText Text_;
  std::size_t Position_ = 0;
  std::size_t Run_ = 0;  // the run that holds Position_
};

}  // namespace quenby
