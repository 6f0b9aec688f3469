#pragma once
// Speech engine events into Qt's event loop, to be run on the GUI thread.

#include <QObject>
#include <memory>

#include "speech/SpeechDispatcher.h"
#include "speech/SpeechOptions.h"

namespace quenby {

class TQtSpeechDispatcher : public QObject, public ISpeechDispatcher {
 public:
  void Post(std::function<void()> task) override;

 protected:
  bool event(QEvent* event) override;
};

// Speech options over families, their events through a dispatcher of
// their own.
std::unique_ptr<TSpeechOptions> MakeQtSpeechOptions(TSpeechFamilies families);

// The program's speech options: eSpeak NG through the sound device and
// speech-dispatcher.
std::unique_ptr<TPersistent> MakeProgramSpeechOptions();

}  // namespace quenby
