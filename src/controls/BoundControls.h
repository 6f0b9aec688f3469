#pragma once
// Input controls bound to the value they edit: a variable held by the
// caller (by pointer; it must outlive the control) or a published property
// of an options object found by name in its property table. Binding shows
// the value; nothing is stored until WriteBack, which TDialog runs for every
// bound control when OK is accepted. Cancel, Escape and closing store
// nothing.
//
//   auto* edit = dialog->AddEdit(name, tr("Name:"));      // std::u16string name
//   edit->Validator = [](const QString& t) { return !t.isEmpty(); };
//   auto* check = dialog->AddCheck(options, "AutoRecode");  // a Boolean property
//   check->Dependent = edit;                                 // enabled while checked
//
// A property is written only from an enabled control; a variable always.
// Binding to a property of the wrong type raises EPropertyTypeError.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QSlider>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "controls/BoundEditRules.h"
#include "controls/WideRichEdit.h"

class QButtonGroup;
class QRadioButton;

namespace quenby {

class TPersistent;
struct TPropInfo;
class THistory;

// "Invalid property type: %s" with the property's type name.
class EPropertyTypeError : public std::runtime_error {
 public:
  explicit EPropertyTypeError(const std::string& typeName);
  const std::string& TypeName() const { return TypeName_; }

 private:
  std::string TypeName_;
};

// What the dialog asks of every bound control.
class IBoundControl {
 public:
  virtual ~IBoundControl() = default;
  // Whether the current value may be stored; only edits and combos with a
  // validator may refuse.
  virtual bool Accepts() const { return true; }
  virtual void WriteBack() = 0;
};

// Accepts or refuses a text before it is stored.
using TValidator = std::function<bool(const QString& text)>;

// A published property reached by name: Bind* looks it up (ASCII case
// ignored) and checks its kind.
struct TBoundProperty {
  TPersistent* Object = nullptr;
  const TPropInfo* Prop = nullptr;

  explicit operator bool() const { return Prop != nullptr; }
  std::int64_t Get() const;
  void Set(std::int64_t value) const;
};

// The hint of a property's control: key name of the language section "Hint".
QString PropertyHint(std::string_view name);

// A wide single-line edit bound to a string variable.
class TVarEdit : public TWideEdit, public IBoundControl {
  Q_OBJECT

 public:
  explicit TVarEdit(QWidget* parent = nullptr);

  // Shows the variable's text, all of it selected.
  void Bind(std::u16string* variable);

  bool Accepts() const override { return !Validator || Validator(text()); }
  void WriteBack() override;

  TValidator Validator;
  TVarEdit* Mirror = nullptr;  // kept equal to this edit; see LinkMirror

 protected:
  // Ctrl+Left and Ctrl+Right move by words, digits and letters of any
  // script counting as word characters.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CopyToMirror(const QString& text);

  std::u16string* Variable_ = nullptr;
  bool Mirroring_ = false;
};

// Each edit becomes the other's mirror: typing in one updates the other.
void LinkMirror(TVarEdit* a, TVarEdit* b);

// An integer edit: digits only, Up/Down step by 1, Page Up/Down by
// max(10, Max div 10), never a value outside [Min, Max] (when Min != Max).
class TIntEdit : public TVarEdit {
  Q_OBJECT

 public:
  explicit TIntEdit(QWidget* parent = nullptr);

  void Bind(std::int32_t* variable, std::int32_t minValue = 0, std::int32_t maxValue = 0);
  void SetRange(std::int32_t minValue, std::int32_t maxValue) { Range_ = {minValue, maxValue}; }
  TIntRange Range() const { return Range_; }

  std::int32_t Value() const { return Range_.ValueOf(text()); }
  void SetValue(std::int64_t n);

  void WriteBack() override;
  void Paste() override;  // refused with a beep unless the text is a plain integer

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::int32_t* Variable_ = nullptr;
  TIntRange Range_;
};

// An edit that proposes the rest of a matching entry as the user types
// (the part after the last ";" or "," is matched). The proposal is the
// selected tail: Backspace or Delete removes it, Tab or Enter accepts it.
// Only a selection the edit proposed itself is ever replaced.
class TAutoFinishEdit : public TVarEdit {
  Q_OBJECT

 public:
  explicit TAutoFinishEdit(QWidget* parent = nullptr);

  QStringList Completions;  // empty: no completion

  bool Proposing() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Propose();

  int ProposalStart_ = -1;  // where the proposed tail starts; -1 for none
};

// An editable combo box bound to a string variable, with an optional list
// and an optional named history, both given the stored text on WriteBack.
class TVarCombo : public QComboBox, public IBoundControl {
  Q_OBJECT

 public:
  explicit TVarCombo(QWidget* parent = nullptr);

  // With a list, it fills the items. The platform's completion is off.
  void Bind(std::u16string* variable, QStringList* list = nullptr);
  // The items are the history's entries; WriteBack moves the text to the top.
  void BindHistory(std::u16string* variable, THistory* history, const std::string& name);

  bool Accepts() const override { return !Validator || Validator(currentText()); }
  void WriteBack() override;

  TValidator Validator;

 private:
  std::u16string* Variable_ = nullptr;
  QStringList* BoundList_ = nullptr;
  THistory* History_ = nullptr;
  std::string HistoryName_;
};

// A check box bound to a bool variable or a Boolean property.
class TVarCheck : public QCheckBox, public IBoundControl {
  Q_OBJECT

 public:
  explicit TVarCheck(QWidget* parent = nullptr);

  void BindVar(bool* variable);
  void BindProperty(TPersistent& object, std::string_view name);
  // The control enabled exactly while the box is checked (now and after
  // each toggle).
  void SetDependent(QWidget* dependent);

  void WriteBack() override;

 private:
  bool* Variable_ = nullptr;
  TBoundProperty Property_;
  QWidget* Dependent_ = nullptr;
};

// A group of radio buttons bound to a small integer variable (the index
// of the selected item) or an enumerated property. Nothing selected
// stores nothing.
class TVarRadio : public QGroupBox, public IBoundControl {
  Q_OBJECT

 public:
  explicit TVarRadio(QWidget* parent = nullptr);

  using TFill = std::function<void(QStringList& items)>;
  void BindFilled(std::uint8_t* variable, const TFill& fill);
  void BindFilled(std::int32_t* variable, const TFill& fill);
  // Items from the numbered entries id1 and id2 of the language section.
  void BindPair(std::uint8_t* variable, std::u16string_view section, std::int32_t id1,
                std::int32_t id2);
  // Items are the entries firstId + each ordinal of the enumeration.
  void BindProperty(TPersistent& object, std::string_view name, std::u16string_view section,
                    std::int32_t firstId);

  void SetItems(const QStringList& items);
  QStringList Items() const;
  int ItemIndex() const;  // -1 when none is selected
  void SetItemIndex(int index);
  QRadioButton* Button(int index) const;

  void WriteBack() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceButtons();
  void UpdateTabStop();

  QButtonGroup* Group_;
  std::function<void(int)> StoreVar_;
  TBoundProperty Property_;
};

// A horizontal value bar (ticks below) bound to an integer variable or an
// integer property.
class TVarTrackBar : public QSlider, public IBoundControl {
  Q_OBJECT

 public:
  explicit TVarTrackBar(QWidget* parent = nullptr);

  void BindVar(std::int32_t* variable);
  void BindProperty(TPersistent& object, std::string_view name);
  // Range and position; the page step is a tenth of the range.
  void SetTrackRange(int position, int minimum, int maximum);

  void WriteBack() override;

 private:
  void ShowValue(int value);

  std::int32_t* Variable_ = nullptr;
  TBoundProperty Property_;
};

// A list box storing its selected row (-1 for none) in an integer.
class TVarListBox : public QListWidget, public IBoundControl {
  Q_OBJECT

 public:
  explicit TVarListBox(QWidget* parent = nullptr);

  void Bind(std::int32_t* variable) { Variable_ = variable; }
  void WriteBack() override;

 private:
  std::int32_t* Variable_ = nullptr;
};

void ShowControls(bool visible, std::initializer_list<QWidget*> controls);

// The beep of refused keys and pastes; tests install a counter. Empty
// restores the platform's beep.
void SetBoundControlsBeep(std::function<void()> beep);

}  // namespace quenby
