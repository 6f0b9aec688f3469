/*
 * Adapts a message editor's attachment list to IOrderList. Count and GetText read the editor's
 * list on every call, so they follow its changes. Add, Delete and Save forward to the editor
 * through Reported, which catches any exception and shows it instead of letting it escape.
 */
#include "app/OrderAttachments.h"

#include <exception>

#include "app/MailerApp.h"
#include "app/MesgEditor.h"
#include "text/CharsetConvert.h"

namespace quenby {

namespace {

// Any exception, of any type, is caught and passed to ShowFailure; the caller sees a normal
// return.
template <typename Command>
void Reported(Command command) {
  try {
    command();
  } catch (...) {
    ShowFailure(std::current_exception());
  }
}

}  // namespace

bool TOrderAttachments::Supports(TOrderOperation operation) const {
  return operation == ooAdd || operation == ooDelete || operation == ooSave;
}

bool TOrderAttachments::CanAdd() const {
  return !Editor_.ReadOnly();
}

bool TOrderAttachments::CanDelete(int index) const {
  // Both the read-only state and the index range are checked, so a stale index from the list box
  // is refused.
  return !Editor_.ReadOnly() && index >= 0 && index < Count();
}

void TOrderAttachments::Add() {
  Reported([this] { Editor_.AddAttachment(); });
}

void TOrderAttachments::Delete(int index) {
  Reported([this, index] { Editor_.DeleteAttachment(index); });
}

void TOrderAttachments::Save(int index) {
  Reported([this, index] { Editor_.SaveAttachment(index); });
}

int TOrderAttachments::Count() const {
  return static_cast<int>(Editor_.Attachments().size());
}

std::u16string TOrderAttachments::GetText(int index) const {
  // An out-of-range index gives an empty text instead of reading past the list.
  if (index < 0 || index >= Count()) return {};
  return Utf8ToWide(Editor_.Attachments()[static_cast<std::size_t>(index)].FileName);
}

}  // namespace quenby
