#pragma once
// Answers the find dialog through its own controls, so that a test runs the
// dialog's proposal and write-back as a person's answer would.
#include <QString>
#include <functional>

#include "controls/BoundControls.h"
#include "controls/Dialog.h"
#include "controls/FindDialog.h"

namespace quenby::test {

// answer is given what the dialog proposes, sets what is entered and
// returns whether OK is clicked (else Cancel). Clear with SetDialogAnswerer({}).
inline void AnswerFindDialog(std::function<bool(QString& text, TFindOptions& options)> answer) {
  SetDialogAnswerer([answer = std::move(answer)](TDialog& dialog) {
    auto* edit = dialog.findChild<TVarEdit*>(QStringLiteral("FindText"));
    auto* wholeWord = dialog.findChild<TVarCheck*>(QStringLiteral("WholeWord"));
    auto* matchCase = dialog.findChild<TVarCheck*>(QStringLiteral("MatchCase"));
    auto* direction = dialog.findChild<TVarRadio*>(QStringLiteral("Direction"));
    if (!edit || !wholeWord || !matchCase || !direction) return dialog.reject();
    QString text = edit->text();
    TFindOptions options{wholeWord->isChecked(), matchCase->isChecked(),
                         direction->ItemIndex() == 1};
    if (!answer(text, options)) return dialog.reject();
    edit->setText(text);
    wholeWord->setChecked(options.WholeWord);
    matchCase->setChecked(options.MatchCase);
    direction->SetItemIndex(options.FindDown ? 1 : 0);
    dialog.OkButton()->click();
  });
}

}  // namespace quenby::test
