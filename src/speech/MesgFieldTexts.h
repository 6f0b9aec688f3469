#pragma once
// The texts of a message's pane fields without a pane: what the
// command-line tool reads aloud. Addresses show their decoded names (the
// address where there is none), the date in the user's locale, the body
// as the pane shows it (one character per line break).

#include <string>

#include "speech/MesgReader.h"

namespace quenby {

class TMimeMessage;

std::u16string MesgFieldText(const TMimeMessage& message, TPaneField field);

// A pane that only gives the texts; the caret goes nowhere.
class TMesgTextPane : public IReaderPane {
 public:
  explicit TMesgTextPane(const TMimeMessage& message) : Message_(message) {}
  std::u16string FieldText(TPaneField field) const override {
    return MesgFieldText(Message_, field);
  }
  void SetCaret(TPaneField, std::int32_t) override {}

 private:
  const TMimeMessage& Message_;
};

}  // namespace quenby
