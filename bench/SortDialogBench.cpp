// A change of the sort order of a 1,000,000-message list through the sort
// dialog on the offscreen platform: the time from OK until the list has
// painted the new order, which a worker sorts (goal: under 1 s), and the
// longest gap between processed GUI events meanwhile (goal: under 100 ms). From date sent to
// subject, from subject to sender, and to sender reversed; three rounds,
// the median printed, with the process's CPU time for the same span (on
// a shared machine the wall time can be many times that).
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "EventTicks.h"
#include "app/SortDialog.h"
#include "controls/Dialog.h"
#include "model/mail/TestMesgItems.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/GlobStrings.h"

namespace {

using namespace quenby;

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::string Subject(std::mt19937& rng) {
  static const char* kWords[] = {"meeting", "report", "Invoice", "release", "build",  "question",
                                 "update",  "Urgent", "review",  "draft",   "budget", "travel"};
  std::string subject = rng() % 3 == 0 ? "Re: " : "";
  for (int w = 0, n = 3 + static_cast<int>(rng() % 5); w < n; ++w)
    subject += std::string(w ? " " : "") + kWords[rng() % 12] + std::to_string(rng() % 40);
  return subject;
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct TRound {
  double UntilPainted = 0;  // ms from OK
  double LongestGap = 0;    // ms between 1 ms ticks from OK on
  double Cpu = 0;           // ms of CPU from OK until painted
};

void WaitSorted(TMesgListView& view) {
  while (view.MesgItems().SortPending()) RunEvents(1);
}

TRound ChangeSort(TMesgListView& view, TMessageSort sort, bool invert) {
  bench::TEventTicks ticks;
  qint64 okAt = 0, painted = 0;
  double cpuAtOk = 0, cpuPainted = 0;
  SetDialogAnswerer([&](TDialog& dialog) {
    dialog.findChild<TVarRadio*>()->SetItemIndex(sort);
    dialog.findChild<TVarCheck*>()->setChecked(invert);
    okAt = ticks.Now();
    cpuAtOk = CpuMs();
    dialog.OkButton()->click();
  });
  QTimer::singleShot(20, [&] { EditMessageSort(&view); });
  RunEvents(30);
  // A large list is sorted on a worker; the view swaps the result in.
  WaitSorted(view);
  view.viewport()->repaint();
  painted = ticks.Now();
  cpuPainted = CpuMs();
  RunEvents(100);
  return {(painted - okAt) / 1e6, ticks.LongestGapAfterMs(okAt), cpuPainted - cpuAtOk};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
  constexpr int kCount = 1'000'000;
  auto items = std::make_unique<TMesgItems>();
  std::mt19937 rng(7);
  items->BeginUpdate();
  for (int i = 0; i < kCount; ++i) {
    auto* item = new test::TTextMesgItem(items.get(), {});
    item->SetSubject(Subject(rng));
    item->SetFromRealName("Sender " + std::to_string(rng() % 977));
    item->DateSent = 36000 + static_cast<double>(rng() % 100000000) / 10000.0;
    items->Add(item);
  }
  items->EndUpdate();
  TMesgListView view;
  view.resize(900, 700);
  view.SetItems(std::move(items));
  view.SetSortOrder(msDateSent, false);
  WaitSorted(view);
  view.show();
  RunEvents(1500);  // the list's start-up: its columns measured and fitted

  const struct {
    const char* Name;
    TMessageSort From, To;
    bool Invert;
  } changes[] = {{"date sent to subject", msDateSent, msSubject, false},
                 {"subject to sender", msSubject, msFrom, false},
                 {"sender to sender reversed", msFrom, msFrom, true}};
  for (const auto& change : changes) {
    std::vector<double> painted, gaps, cpu;
    for (int round = 0; round < 3; ++round) {
      view.SetSortOrder(change.From, false);
      WaitSorted(view);
      RunEvents(50);
      const TRound r = ChangeSort(view, change.To, change.Invert);
      painted.push_back(r.UntilPainted);
      gaps.push_back(r.LongestGap);
      cpu.push_back(r.Cpu);
    }
    std::printf("%d messages, %s: shown after %.0f ms (%.0f ms CPU), longest event gap %.0f ms\n",
                kCount, change.Name, Median(painted), Median(cpu), Median(gaps));
  }
  SetDialogAnswerer({});
  return 0;
}
