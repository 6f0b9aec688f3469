/*
 * Carries speech tasks into Qt's event loop. Post wraps a task in a custom event posted to the
 * dispatcher object, and event() runs the task when that event arrives. The options class derives
 * privately from a holder of the dispatcher before deriving from TSpeechOptions. C++ constructs
 * base classes in the order they are listed and destroys them in reverse, so the dispatcher exists
 * before the options built on it and outlives them.
 */
#include "app/QtSpeechDispatcher.h"

#include "controls/ItemsEvents.h"
#include "speech/EspeakFamily.h"
#include "speech/SpeechdFamily.h"

namespace quenby {

namespace {

// The number given to EventType marks these events apart from Qt's own in event().
constexpr int kSpeechTask = 1410;

class TTaskEvent : public QEvent {
 public:
  explicit TTaskEvent(std::function<void()> task)
      : QEvent(EventType(kSpeechTask)), Task(std::move(task)) {}
  std::function<void()> Task;
};

// The dispatcher goes before the options built on it, and after them.
struct TDispatcherHolder {
  TQtSpeechDispatcher Dispatcher;
};

// The base order here is what gives the dispatcher its lifetime; swapping the two bases would hand
// TSpeechOptions a dispatcher not yet constructed.
class TQtSpeechOptions : private TDispatcherHolder, public TSpeechOptions {
 public:
  explicit TQtSpeechOptions(TSpeechFamilies families)
      : TSpeechOptions(std::move(families), Dispatcher) {}
};

}  // namespace

void TQtSpeechDispatcher::Post(std::function<void()> task) {
  PostEvent(this, new TTaskEvent(std::move(task)));
}

bool TQtSpeechDispatcher::event(QEvent* event) {
  // Before the first read: the event was made on the posting thread.
  AcceptPostedEvent(event);
  if (event->type() != EventType(kSpeechTask)) return QObject::event(event);
  // Runs the posted task; returning true tells Qt the event was handled.
  static_cast<TTaskEvent*>(event)->Task();
  return true;
}

std::unique_ptr<TSpeechOptions> MakeQtSpeechOptions(TSpeechFamilies families) {
  return std::make_unique<TQtSpeechOptions>(std::move(families));
}

std::unique_ptr<TPersistent> MakeProgramSpeechOptions() {
  return MakeQtSpeechOptions(
      TSpeechFamilies{std::make_unique<TEspeakFamily>(TEspeakOutput::Playback),
                      std::make_unique<TSpeechdFamily>()});
}

}  // namespace quenby
