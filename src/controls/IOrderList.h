#pragma once
// The ordered-list interface: a model says which operations it offers and
// carries them out; an ordered list box shows it and forwards to it. Also
// the one rule that decides whether a list action shows and is enabled.
// No Qt here, so models and the rule are tested headless.

#include <cstdint>
#include <string>

namespace quenby {

// The operation codes; 6 is not used.
enum TOrderOperation : std::uint8_t {
  ooAdd = 0,
  ooDelete = 1,
  ooMoveDown = 2,
  ooMoveUp = 3,
  ooLoad = 4,
  ooSave = 5,
  ooMakeDefault = 7,
  ooProperties = 8
};

class IOrderList {
 public:
  virtual ~IOrderList() = default;

  virtual bool Supports(TOrderOperation operation) const = 0;
  virtual bool CanAdd() const = 0;
  // The model decides which item and where.
  virtual void Add() = 0;
  virtual bool CanDelete(int index) const = 0;
  virtual void Delete(int index) = 0;
  virtual void Move(int from, int to) = 0;
  virtual void Load(int index) = 0;
  virtual void Save(int index) = 0;
  virtual void Properties(int index) = 0;
  virtual void MakeDefault(int index) = 0;
  virtual int Count() const = 0;
  virtual std::u16string GetText(int index) const = 0;
};

struct TOrderActionState {
  bool Visible = false;
  bool Enabled = false;
};

// An operation the list does not support hides its action. Otherwise the
// action is enabled by the selected line (-1: none): add by CanAdd, delete
// only for a real selection the list may delete, move down below the last
// line and move up above the first are off, every other operation needs a
// selected line.
TOrderActionState OrderActionState(const IOrderList& list, TOrderOperation operation, int selected);

}  // namespace quenby
