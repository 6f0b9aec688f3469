#pragma once
// A speech client that records what the switch tells it: everything in
// order in Log, and the positions and done errors apart.

#include <string>
#include <vector>

#include "speech/MultiSapiEngines.h"

namespace quenby::test {

struct TRecordingClient : ISpeechClient {
  std::vector<std::string> Log;
  std::vector<std::int32_t> Positions;
  std::vector<std::string> Done;

  void SpeakPosition(std::int32_t position) override {
    Positions.push_back(position);
    Log.push_back("pos " + std::to_string(position));
  }
  void SpeakDone(const std::string& error) override {
    Done.push_back(error);
    Log.push_back(error.empty() ? "done" : "error: " + error);
  }
  void SpeechTakenOver() override { Log.push_back("taken over"); }
};

}  // namespace quenby::test
