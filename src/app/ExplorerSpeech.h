#pragma once
// An explorer window reading its messages aloud: the Speak! menu's six
// actions with their enable rules, and the window's list and the message
// being read as the reader sees them. The reader speaks the texts the
// pane's fields show and moves their carets; the pane keeps the message
// being read while the user selects others. Without a pane the message
// is parsed for the reader when the reader selects it.

#include <functional>
#include <memory>

#include "speech/MesgReader.h"
#include "text/MimeMessage.h"

class QAction;
class QWidget;

namespace quenby {

class TMesgListView;
class TSpeechOptions;

class TExplorerSpeech : public IReaderList, public IReaderPane {
 public:
  // pane gives the window's message pane, or null while it has none;
  // options may be null (a program without speech): the actions stay off.
  TExplorerSpeech(QWidget& window, TMesgListView& list, std::function<QWidget*()> pane,
                  TSpeechOptions* options);
  ~TExplorerSpeech() override;

  bool SpeechHoldsPane() const { return Reader_ && Reader_->SpeechHoldsPane(); }
  void UpdateActions();

  std::int64_t Count() const override;
  std::int64_t SelectedIndex() const override;
  void Select(std::int64_t index) override;
  std::u16string FieldText(TPaneField field) const override;
  void SetCaret(TPaneField field, std::int32_t offset) override;

 private:
  QAction* Action(const char* name) const;
  // The pane's edit showing field; null without a pane.
  QWidget* FieldEdit(TPaneField field) const;
  void ShowEngines();
  void ShowFields();
  void Start();

  QWidget& Window_;
  TMesgListView& List_;
  const std::function<QWidget*()> Pane_;
  TSpeechOptions* Options_;
  std::unique_ptr<ISpeechDispatcher> Dispatcher_;
  std::unique_ptr<TMesgReader> Reader_;
  std::uint64_t Subscription_ = 0;  // to the engine's state
  TMimeMessage Message_;            // the message being read while there is no pane
};

}  // namespace quenby
