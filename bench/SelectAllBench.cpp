// Select All on a message list of 100,000 and of 1,000,000 messages on the
// offscreen platform, through the Edit menu's action: the longest gap
// between processed GUI events from the call on (goal: under 50 ms),
// beside the same window of time without the call (what a busy machine's
// scheduling alone gives) and what checking every item under the write
// lock would cost. Five rounds each; the median round is printed.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EventTicks.h"
#include "controls/ActionRouter.h"
#include "controls/EditActions.h"
#include "model/mail/TestMesgItems.h"
#include "model/mail/qt/MesgListView.h"

namespace {

using quenby::test::TTextMesgItem;

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The longest gap between 1 ms ticks from the moment action runs.
double LongestGapMs(const std::function<void()>& action) {
  quenby::bench::TEventTicks ticks;
  qint64 calledAt = 0;
  QTimer::singleShot(50, [&] {
    calledAt = ticks.Now();
    action();
  });
  RunEvents(300);
  return ticks.LongestGapAfterMs(calledAt);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Measure(int count) {
  auto items = std::make_unique<quenby::TMesgItems>();
  for (int i = 0; i < count; ++i) {
    auto* item = new TTextMesgItem(items.get(), {});
    item->SetSubject("Subject of message number " + std::to_string(i));
    item->SetFromRealName("Sender " + std::to_string(i % 977));
    item->Flags = quenby::mfSeen;
    items->Add(item);
  }
  quenby::TMesgListView view;
  view.resize(900, 700);
  view.SetItems(std::move(items));
  view.show();
  view.SetItemIndex(0);
  QObject owner;
  const quenby::TEditActions actions =
      quenby::MakeEditActions(&owner, quenby::TShortcutScope::Window);
  RunEvents(1500);  // the list's start-up: its columns measured and fitted

  std::vector<double> selectAll, idle;
  for (int round = 0; round < 5; ++round) {
    view.SetItemIndex(0);
    RunEvents(20);
    selectAll.push_back(
        LongestGapMs([&] { quenby::ActionRouter().Execute(actions.SelectAll, &view); }));
    if (view.SelCount() != count) std::fprintf(stderr, "not all selected: %d\n", view.SelCount());
    idle.push_back(LongestGapMs([] {}));
  }
  QElapsedTimer check;
  check.start();
  view.Items().CheckRange(0, count - 1);
  std::printf(
      "%9d messages: longest gap %.1f ms after Select All, %.1f ms idle;"
      " checking every item would take %.1f ms\n",
      count, Median(selectAll), Median(idle), check.nsecsElapsed() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (const int count : {100'000, 1'000'000}) Measure(count);
  return 0;
}
