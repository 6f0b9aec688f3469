#pragma once
// The copier's modal progress dialog: the current file, where it comes
// from and where it goes, a percentage and a bar, and Cancel. It hosts the
// worker (TCopierThread): the worker's posts arrive here as events, its
// questions are asked here, and the dialog closes when the worker says it
// has finished, so the GUI thread never waits for the worker outside its
// event loop. Cancel asks the worker to stop and keeps the dialog up (its
// button disabled) until the worker has cleaned up.

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "controls/Dialog.h"
#include "transfer/CopierThread.h"

class QLabel;
class QProgressBar;

namespace quenby {

class TThreadDialog : public TDialog, public ICopierHost {
  Q_OBJECT

 public:
  TThreadDialog(std::unique_ptr<TCopierThread> thread, QWidget* owner = nullptr);
  ~TThreadDialog() override;

  // Runs the job with the dialog up; raises what ended it other than a
  // cancel, once the worker is gone.
  static void RunModal(std::unique_ptr<TCopierThread> thread, QWidget* owner = nullptr);

  // Shown every 60 ms, on the worker's update when the last showing is
  // older, and before each question.
  static constexpr int kRefreshMs = 60;

  QLabel* NameLabel() const { return Name_; }
  QLabel* PercentLabel() const { return Percent_; }
  QProgressBar* Bar() const { return Bar_; }
  QPushButton* CancelCopyButton() const { return Cancel_; }

  void reject() override;  // Cancel, Escape and the close button

  // ICopierHost: posted by the worker.
  void PostCall() override;
  void PostUpdate() override;
  void PostFinished() override;
  // ICopierHost: asked on the GUI thread.
  TOverwriteAnswer AskOverwrite(const std::string& target) override;
  TErrorAnswer AskError(const std::u16string& text) override;
  void Refuse(const std::u16string& text, const std::string& folder) override;

 protected:
  void customEvent(QEvent* event) override;

 private:
  void ShowProgress();
  void Start();

  std::unique_ptr<TCopierThread> Thread_;
  QLabel* Name_ = nullptr;
  QLabel* From_ = nullptr;
  QLabel* To_ = nullptr;
  QLabel* Percent_ = nullptr;
  QProgressBar* Bar_ = nullptr;
  QPushButton* Cancel_ = nullptr;
  QTimer Refresh_;
  QElapsedTimer Shown_;  // since the progress was last shown
  bool Finished_ = false;
};

}  // namespace quenby
