/*
 * Joins body lines into one UTF-16 text with italic runs for quote lines, then hands it out in
 * slices ending just after line breaks. TTextSlices keeps its position and run index between
 * calls, so each Next resumes where the last stopped, splitting a run that crosses a slice edge.
 */
#include "text/MarkedText.h"

#include <algorithm>

#include "text/MesgDisplay.h"

namespace quenby {

TMarkedText MarkBodyView(const TBodyView& view) {
  TMarkedText marked;
  std::size_t size = 0;
  for (const std::u16string& line : view.Lines) size += line.size() + 1;
  marked.Text.reserve(size);
  const auto mark = [&marked](std::size_t end, bool italic) {
    // A run of the same style is extended; otherwise a new one starts where the last ended, unless
    // it would be empty.
    if (!marked.Runs.empty() && marked.Runs.back().Italic == italic)
      marked.Runs.back().End = end;
    else if (end > (marked.Runs.empty() ? 0 : marked.Runs.back().End))
      marked.Runs.push_back({marked.Runs.empty() ? 0 : marked.Runs.back().End, end, italic});
  };
  for (std::size_t i = 0; i < view.Lines.size(); ++i) {
    const bool quote = i < view.Quote.size() && view.Quote[i];
    if (i > 0) {
      const bool joined = quote && view.Quote[i - 1];
      marked.Text += u'\n';
      mark(marked.Text.size(), joined);
    }
    marked.Text += view.Lines[i];
    mark(marked.Text.size(), quote);
  }
  return marked;
}

std::vector<TMarkedRun> TTextSlices::Next(std::size_t size) {
  std::vector<TMarkedRun> runs;
  const std::u16string& text = Text_.Text;
  if (Done()) return runs;
  // Size 0 counts as 1 so each call advances; searching from wanted - 1 lets a break at the last
  // wanted unit end the slice: in "ab\ncd" from 0, size 2 gives [0, 3).
  const std::size_t wanted = std::min(Position_ + std::max<std::size_t>(size, 1), text.size());
  const std::size_t lineEnd = text.find(u'\n', wanted - 1);
  const std::size_t end = lineEnd == std::u16string::npos ? text.size() : lineEnd + 1;
  while (Position_ < end) {
    while (Run_ < Text_.Runs.size() && Text_.Runs[Run_].End <= Position_) ++Run_;
    // Runs that fall short of the text leave the rest plain.
    const bool inRun = Run_ < Text_.Runs.size();
    const std::size_t stop = inRun ? std::min(Text_.Runs[Run_].End, end) : end;
    runs.push_back({Position_, stop, inRun && Text_.Runs[Run_].Italic});
    Position_ = stop;
  }
  return runs;
}

}  // namespace quenby
