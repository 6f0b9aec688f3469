#include "app/QtSpeechDispatcher.h"

#include "controls/ItemsEvents.h"
#include "speech/EspeakFamily.h"
#include "speech/SpeechOptions.h"
#include "speech/SpeechdFamily.h"

namespace quenby {

namespace {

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

class TProgramSpeechOptions : private TDispatcherHolder, public TSpeechOptions {
 public:
  TProgramSpeechOptions()
      : TSpeechOptions(TSpeechFamilies{std::make_unique<TEspeakFamily>(TEspeakOutput::Playback),
                                       std::make_unique<TSpeechdFamily>()},
                       Dispatcher) {}
};

}  // namespace

void TQtSpeechDispatcher::Post(std::function<void()> task) {
  PostEvent(this, new TTaskEvent(std::move(task)));
}

bool TQtSpeechDispatcher::event(QEvent* event) {
  if (event->type() != EventType(kSpeechTask)) return QObject::event(event);
  AcceptPostedEvent(event);
  static_cast<TTaskEvent*>(event)->Task();
  return true;
}

std::unique_ptr<TPersistent> MakeProgramSpeechOptions() {
  return std::make_unique<TProgramSpeechOptions>();
}

}  // namespace quenby
