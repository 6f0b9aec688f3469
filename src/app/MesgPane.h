#pragma once
// The message pane as the explorer sees it: a widget that shows one parsed
// message. The window knows only IMesgPane; TMesgEditor (MesgEditor.h) is
// the pane.

#include <string>

class QWidget;

namespace quenby {

class TMimeMessage;

class IMesgPane {
 public:
  virtual ~IMesgPane() = default;
  virtual QWidget* Widget() = 0;
  // message: the whole stored message, parsed; stored: its bytes as the
  // store holds them, which saving a received message writes unchanged.
  // digest: shown without the advertisement filter (also in another
  // charset), whatever the option says; the option is left alone.
  virtual void LoadMesg(const TMimeMessage& message, std::string stored, bool digest) = 0;
  virtual void ClearMesg() = 0;
};

}  // namespace quenby
