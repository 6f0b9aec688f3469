#pragma once
// The status bar's progress bar of a load: shown once a load has run for
// half a second, filled by what the collection has read (bytes of a file,
// files of a folder), gone when it ends. The loader only sets two numbers;
// the bar looks at them ten times a second while a load may run.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "model/mail/MesgItems.h"

class QProgressBar;
class QStatusBar;

namespace quenby {

// The bar's value in per mille, or -1 while it stays hidden: no load, or
// one that has run for less than half a second.
int LoadProgressValue(const TMesgItems::TLoadProgress& progress, std::int64_t elapsedMs);

class TLoadProgressBar : public QObject {
 public:
  // source: the progress of the window's collection (none: no load).
  TLoadProgressBar(QStatusBar* bar, std::function<TMesgItems::TLoadProgress()> source);

  // A load may have begun: it is watched until it ends.
  void Watch();
  QProgressBar* Bar() const { return Bar_; }

 private:
  void Poll();
  void Stop();

  std::function<TMesgItems::TLoadProgress()> Source_;
  QProgressBar* Bar_;
  QTimer Timer_;
  QElapsedTimer Since_;  // since the load was first seen
  int IdlePolls_ = 0;    // polls that saw no load yet
};

}  // namespace quenby
