#pragma once
// The About box (language section "CopyRight"): the program's name and
// version as centred title lines, a line of text and one OK button.

#include <memory>

class QWidget;

namespace quenby {

class TDialog;

std::unique_ptr<TDialog> MakeAboutBox(QWidget* owner);
void ShowAboutBox(QWidget* owner);

}  // namespace quenby
