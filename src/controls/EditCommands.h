#pragma once
// The command interfaces through which the edit actions reach a control.
// A control takes part by implementing one of them; the actions find it
// with dynamic_cast and never know its class. Each query answers whether
// its command may run now; each command does nothing when it may not.

namespace quenby {

class IEditCommands {
 public:
  virtual ~IEditCommands() = default;
  virtual bool CanCopy() = 0;
  virtual void Copy() = 0;
  virtual bool CanCut() = 0;
  virtual void Cut() = 0;
  virtual bool CanPaste() = 0;
  virtual void Paste() = 0;
  virtual bool CanDelete() = 0;
  virtual void Delete() = 0;
  virtual bool CanSelectAll() = 0;
  virtual void SelectAll() = 0;
};

class IUndoCommands {
 public:
  virtual ~IUndoCommands() = default;
  virtual bool CanUndo() = 0;
  virtual void Undo() = 0;
  virtual bool CanRedo() = 0;
  virtual void Redo() = 0;
};

class IFindCommands {
 public:
  virtual ~IFindCommands() = default;
  virtual bool CanSearch() = 0;
  // Asks for the text, then searches it.
  virtual void Find() = 0;
  // Searches the last text again; before any search, as Find.
  virtual void FindNext() = 0;
};

}  // namespace quenby
