/*
 * Binds Qt editing controls to variables or to published ordinal properties of TPersistent
 * objects. Each control shows the bound value when bound and stores it only in WriteBack. Property
 * bindings go through LookUp, which demands a readable and writable property of the wanted kind
 * and raises EPropertyTypeError for another type. TIntEdit keeps its text a number in range,
 * TAutoFinishEdit proposes a completion as a selected tail, and TVarRadio builds its buttons from
 * language texts. Rejected input beeps through a hook that SetBoundControlsBeep can replace.
 */
#include "controls/BoundControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCompleter>
#include <QKeyEvent>
#include <QRadioButton>
#include <algorithm>

#include "controls/WideEditText.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/History.h"
#include "settings/LanguageKeys.h"
#include "settings/Persistent.h"
#include "settings/PropInfo.h"
#include "settings/WideText.h"

namespace quenby {

namespace {

// Process-wide and empty until SetBoundControlsBeep sets it; when empty, Beep falls back to the
// system beep.
std::function<void()>& BeepHook() {
  static std::function<void()> beep;
  return beep;
}

void Beep() {
  if (BeepHook())
    BeepHook()();
  else
    QApplication::beep();
}

std::string PropertyTypeMessage(const std::string& typeName) {
  const std::u16string format = LangText(lang::error::InvalidPropertyType);
  // Without a language text, the message is plain English with the type name appended.
  if (format.empty()) return "Invalid property type: " + typeName;
  return Utf16ToUtf8(FormatText(format, {typeName}));
}

std::string TypeName(const TPropInfo& p) {
  // Boolean is recognised by its type before the kind, as LookUp does.
  if (p.Type == &TOrdinalType::Boolean()) return "Boolean";
  switch (p.Kind) {
    case TPropKind::Integer: return "Integer";
    case TPropKind::Char: return "Char";
    case TPropKind::Enumeration: return "Enumeration";
    case TPropKind::WideChar: return "WideChar";
    case TPropKind::Float: return "Float";
    case TPropKind::String: return "String";
    case TPropKind::WideString: return "WideString";
    case TPropKind::Set: return "Set";
    case TPropKind::Int64: return "Int64";
    case TPropKind::Class: return "Class";
  }
  // Reached only for a kind value outside the listed ones.
  return "Unknown";
}

enum class TWanted { Boolean, Enumeration, Integer };

// The property of that name, readable and writable, of the wanted kind.
TBoundProperty LookUp(TPersistent& object, std::string_view name, TWanted wanted) {
  const TClassInfo* info = object.ClassInfo();
  const TPropInfo* p = info ? info->Find(name) : nullptr;
  // No class info, no such name, or a missing getter or setter raises logic_error rather than the
  // type error.
  if (!p || !p->GetOrdinal || !p->SetOrdinal)
    throw std::logic_error("no readable and writable property " + std::string(name));
  const bool boolean = p->Type == &TOrdinalType::Boolean();
  bool fits = false;
  switch (wanted) {
    case TWanted::Boolean: fits = boolean; break;
    // A Boolean is refused as an enumeration, so a radio group never binds a check's property.
    case TWanted::Enumeration: fits = p->Kind == TPropKind::Enumeration && !boolean; break;
    // Only TPropKind::Integer fits; an Int64 property is refused.
    case TWanted::Integer: fits = p->Kind == TPropKind::Integer; break;
  }
  // The message names the property's actual type; for example, binding a Boolean to a track bar
  // reports "Boolean".
  if (!fits) throw EPropertyTypeError(TypeName(*p));
  return {&object, p};
}

}  // namespace

EPropertyTypeError::EPropertyTypeError(const std::string& typeName)
    : std::runtime_error(PropertyTypeMessage(typeName)), TypeName_(typeName) {}

std::int64_t TBoundProperty::Get() const {
  return Prop->GetOrdinal(*Object);
}

void TBoundProperty::Set(std::int64_t value) const {
  Prop->SetOrdinal(*Object, value);
}

QString PropertyHint(std::string_view name) {
  return QString::fromStdU16String(HintText(Utf8ToUtf16(name)));
}

void SetBoundControlsBeep(std::function<void()> beep) {
  BeepHook() = std::move(beep);
}

void ShowControls(bool visible, std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls)
    if (c) c->setVisible(visible);
}

// ---- TVarEdit

TVarEdit::TVarEdit(QWidget* parent) : TWideEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &TVarEdit::CopyToMirror);
}

void TVarEdit::Bind(std::u16string* variable) {
  Variable_ = variable;
  // A null variable leaves the text as it is.
  if (variable) SetWideText(QString::fromStdU16String(*variable));
  // Selected, so that typing replaces the whole text.
  selectAll();
}

void TVarEdit::WriteBack() {
  // The variable sees the edits only here.
  if (Variable_) *Variable_ = text().toStdU16String();
}

void TVarEdit::CopyToMirror(const QString& text) {
  // Both flags are set, so the textChanged that setText raises in the mirror returns at once
  // instead of copying back.
  if (!Mirror || Mirroring_) return;
  Mirroring_ = true;
  Mirror->Mirroring_ = true;  // the mirror's own change must not come back
  Mirror->setText(text);
  Mirror->Mirroring_ = false;
  Mirroring_ = false;
}

void TVarEdit::keyPressEvent(QKeyEvent* event) {
  const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
  // Only Ctrl alone takes this path; Ctrl+Shift and other combinations go to the base class.
  if (ctrlOnly && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    const int caret = cursorPosition();
    setCursorPosition(event->key() == Qt::Key_Right ? NextWordStart(text(), caret)
                                                    : PreviousWordStart(text(), caret));
    event->accept();
    return;
  }
  TWideEdit::keyPressEvent(event);
}

void LinkMirror(TVarEdit* a, TVarEdit* b) {
  a->Mirror = b;
  b->Mirror = a;
}

// ---- TIntEdit

TIntEdit::TIntEdit(QWidget* parent) : TVarEdit(parent) {}

void TIntEdit::Bind(std::int32_t* variable, std::int32_t minValue, std::int32_t maxValue) {
  Variable_ = variable;
  Range_ = {minValue, maxValue};
  // SetValue clamps, so a stored value outside the range shows as the nearer limit; the variable
  // keeps its value until WriteBack.
  if (variable) SetValue(*variable);
  selectAll();
}

void TIntEdit::SetValue(std::int64_t n) {
  // For example, with the range 1..100 and n = 250, the edit shows "100".
  setText(QString::number(Range_.Clamp(n)));
}

void TIntEdit::WriteBack() {
  if (Variable_) *Variable_ = Value();
}

void TIntEdit::Paste() {
  if (isReadOnly()) return;
  // Only the clipboard's first line is pasted.
  const QString clip = FirstLine(QApplication::clipboard()->text()).toString();
  const int at = hasSelectedText() ? selectionEnd() : cursorPosition();
  // The whole paste is refused with a beep when PasteAccepted rejects the text at that position.
  if (!Range_.PasteAccepted(clip, text(), at)) {
    Beep();
    return;
  }
  TVarEdit::Paste();
}

void TIntEdit::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is dropped, so keypad arrows and digits count as plain keys.
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = !(mods & (Qt::AltModifier | Qt::ControlModifier));
  if (plain) {
    std::int64_t delta = 0;
    switch (event->key()) {
      case Qt::Key_Up: delta = 1; break;
      case Qt::Key_Down: delta = -1; break;
      case Qt::Key_PageUp: delta = Range_.PageStep(); break;
      case Qt::Key_PageDown: delta = -Range_.PageStep(); break;
      default: break;
    }
    if (delta != 0) {
      // Range_.Step computes the new value from the current one and the delta.
      setText(QString::number(Range_.Step(Value(), delta)));
      event->accept();
      return;
    }
  }
  const QString typed = event->text();
  const bool character = plain && !typed.isEmpty() && typed.front().isPrint();
  // A plain printable key other than a single digit is stopped here; keys that type nothing, and
  // Ctrl or Alt combinations, go on to the base class.
  if (character && !(typed.size() == 1 && typed.front().isDigit())) {
    const bool minus = typed == QStringLiteral("-");
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    // A minus passes only where MinusAllowed agrees; a refused minus is dropped silently, while
    // any other character beeps.
    if (!minus || !Range_.MinusAllowed(text(), caret)) {
      if (!minus) Beep();
      event->accept();
      return;
    }
  }
  TVarEdit::keyPressEvent(event);
}

// ---- TAutoFinishEdit

TAutoFinishEdit::TAutoFinishEdit(QWidget* parent) : TVarEdit(parent) {
  // Any change not made by the proposal itself ends the proposal.
  connect(this, &QLineEdit::selectionChanged, this, [this] {
    // Propose's own setSelection also fires this, but Proposing is true then, so the proposal
    // survives.
    if (ProposalStart_ >= 0 && !Proposing()) ProposalStart_ = -1;
  });
}

bool TAutoFinishEdit::Proposing() const {
  // A proposal is live only while exactly its tail, from ProposalStart_ to the end, is selected.
  return ProposalStart_ >= 0 && hasSelectedText() && selectionStart() == ProposalStart_ &&
         selectionEnd() == text().size();
}

void TAutoFinishEdit::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    TVarEdit::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) && Proposing()) {
    // Tab, Return or Enter keep the proposed text by moving the caret to the end; the key is then
    // handled as usual.
    setCursorPosition(static_cast<int>(text().size()));  // accept, then let the key go on
    ProposalStart_ = -1;
  }
  // The text before the key, so that Propose runs only when the key changed it.
  const QString before = text();
  TVarEdit::keyPressEvent(event);
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    // Deleting never proposes again; otherwise Backspace would bring back the tail it removed.
    ProposalStart_ = -1;
    return;
  }
  // Only keys that typed something propose: moving or selecting never
  // changes the text.
  const bool typed = !event->text().isEmpty() && event->text().front().isPrint();
  if (typed && text() != before) Propose();
}

void TAutoFinishEdit::Propose() {
  ProposalStart_ = -1;
  if (Completions.isEmpty() || hasSelectedText()) return;
  const int caret = cursorPosition();
  // Proposals are made only at the end of the text, with nothing selected and some completions
  // given.
  if (caret != text().size()) return;
  const QString rest = CompletionRest(text(), Completions);
  if (rest.isEmpty()) return;
  insert(rest);
  ProposalStart_ = caret;
  // For example, if CompletionRest gives "don" for "Lon", the text becomes "London" with positions
  // 3 to 6 selected and ProposalStart_ = 3.
  setSelection(caret, static_cast<int>(rest.size()));
}

// ---- TVarCombo

TVarCombo::TVarCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Typed text never becomes an item; WriteBack adds it to the bound list instead.
  setInsertPolicy(QComboBox::NoInsert);
}

void TVarCombo::Bind(std::u16string* variable, QStringList* list) {
  Variable_ = variable;
  BoundList_ = list;
  if (list) {
    // Only a given list replaces the items; BindHistory passes none, so its history items stay.
    clear();
    addItems(*list);
  }
  // Removes the completer that an editable combo box gets, so typing is not completed from the
  // items.
  setCompleter(nullptr);
  if (count() > 0) setCurrentIndex(0);
  // The variable's text overrides the first item just selected.
  if (variable) setEditText(QString::fromStdU16String(*variable));
  if (lineEdit()) lineEdit()->selectAll();
}

void TVarCombo::BindHistory(std::u16string* variable, THistory* history, const std::string& name) {
  History_ = history;
  HistoryName_ = name;
  if (history && !name.empty()) {
    history->SetListName(name);
    clear();
    // At most THistory::kShown entries; empty ones are skipped.
    for (std::int32_t i = 0; i < THistory::kShown; ++i) {
      const std::string entry = history->Get(i);
      if (!entry.empty()) addItem(QString::fromStdString(entry));
    }
  }
  Bind(variable, nullptr);
}

void TVarCombo::WriteBack() {
  const QString text = currentText();
  if (Variable_) *Variable_ = text.toStdU16String();
  // New text is appended once; text already in the list is not added again.
  if (BoundList_ && !BoundList_->contains(text)) BoundList_->append(text);
  // Empty text never enters the history.
  if (History_ && !HistoryName_.empty() && !text.isEmpty())
    History_->MoveToTop(HistoryName_, text.toStdString());
}

// ---- TVarCheck

TVarCheck::TVarCheck(QWidget* parent) : QCheckBox(parent) {
  setObjectName(QStringLiteral("CheckBox"));
  connect(this, &QCheckBox::toggled, this, [this](bool on) {
    // The dependent is enabled only while the box is checked.
    if (Dependent_) Dependent_->setEnabled(on);
  });
}

void TVarCheck::BindVar(bool* variable) {
  Variable_ = variable;
  if (variable) setChecked(*variable);
}

void TVarCheck::BindProperty(TPersistent& object, std::string_view name) {
  Property_ = LookUp(object, name, TWanted::Boolean);
  setChecked(Property_.Get() != 0);
  setToolTip(PropertyHint(name));
}

void TVarCheck::SetDependent(QWidget* dependent) {
  Dependent_ = dependent;
  // The dependent takes the box's current state at once.
  if (dependent) dependent->setEnabled(isChecked());
}

void TVarCheck::WriteBack() {
  // A disabled check leaves its property alone, but the variable is written either way.
  if (Property_ && isEnabled()) Property_.Set(isChecked() ? 1 : 0);
  if (Variable_) *Variable_ = isChecked();
}

// ---- TVarRadio

TVarRadio::TVarRadio(QWidget* parent) : QGroupBox(parent), Group_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("RadioButton"));
  // After each toggle the tab stop moves to the checked button.
  connect(Group_, &QButtonGroup::idToggled, this, &TVarRadio::UpdateTabStop);
}

// Tab enters the group at its selected item (the first when none is);
// the arrows move between the items and select them.
void TVarRadio::UpdateTabStop() {
  const auto buttons = Group_->buttons();
  QAbstractButton* stop = Group_->checkedButton();
  if (!stop && !buttons.isEmpty()) stop = buttons.front();
  // Only one button takes Tab focus; the others take focus by click.
  for (QAbstractButton* b : buttons)
    b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TVarRadio::BindFilled(std::uint8_t* variable, const TFill& fill) {
  QStringList items;
  if (fill) fill(items);
  SetItems(items);
  StoreVar_ = [variable](int i) {
    if (variable) *variable = static_cast<std::uint8_t>(i);
  };
  // An index with no button clears the selection (see SetItemIndex).
  if (variable) SetItemIndex(*variable);
}

void TVarRadio::BindFilled(std::int32_t* variable, const TFill& fill) {
  QStringList items;
  if (fill) fill(items);
  SetItems(items);
  StoreVar_ = [variable](int i) {
    if (variable) *variable = i;
  };
  if (variable) SetItemIndex(*variable);
}

void TVarRadio::BindPair(std::uint8_t* variable, std::u16string_view section, std::int32_t id1,
                         std::int32_t id2) {
  // The lambda captures the ids and section by reference; BindFilled calls it before returning.
  BindFilled(variable, [&](QStringList& items) {
    items << QString::fromStdU16String(SectionTextByName(id1, section))
          << QString::fromStdU16String(SectionTextByName(id2, section));
  });
}

void TVarRadio::BindProperty(TPersistent& object, std::string_view name,
                             std::u16string_view section, std::int32_t firstId) {
  Property_ = LookUp(object, name, TWanted::Enumeration);
  QStringList items;
  const TOrdinalType& type = *Property_.Prop->Type;
  // One item per value from MinValue to MaxValue with text id firstId + v; for example, values
  // 0..2 and firstId 40 give ids 40, 41 and 42.
  for (std::int64_t v = type.MinValue; v <= type.MaxValue; ++v)
    items << QString::fromStdU16String(
        SectionTextByName(firstId + static_cast<std::int32_t>(v), section));
  SetItems(items);
  // Button ids start at 0, so the value is shifted down by MinValue.
  SetItemIndex(static_cast<int>(Property_.Get() - type.MinValue));
  setToolTip(PropertyHint(name));
}

void TVarRadio::SetItems(const QStringList& items) {
  for (QAbstractButton* b : Group_->buttons()) {
    // Old buttons are deleted first, so the new ids restart at 0 and match the item indexes.
    Group_->removeButton(b);
    delete b;
  }
  int id = 0;
  for (const QString& item : items) {
    auto* button = new QRadioButton(item, this);
    Group_->addButton(button, id++);
    // Children added to a group box that is already shown stay hidden until shown.
    button->show();
  }
  PlaceButtons();
  UpdateTabStop();
}

QStringList TVarRadio::Items() const {
  QStringList items;
  for (QAbstractButton* b : Group_->buttons()) items << b->text();
  return items;
}

int TVarRadio::ItemIndex() const {
  return Group_->checkedId();
}

void TVarRadio::SetItemIndex(int index) {
  if (QAbstractButton* b = Group_->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton* checked = Group_->checkedButton()) {
    // An exclusive group won't let its checked button be unchecked, so exclusivity is turned off
    // for the moment.
    Group_->setExclusive(false);
    checked->setChecked(false);
    Group_->setExclusive(true);
    UpdateTabStop();
  }
}

QRadioButton* TVarRadio::Button(int index) const {
  return qobject_cast<QRadioButton*>(Group_->button(index));
}

void TVarRadio::WriteBack() {
  const int index = ItemIndex();
  if (index < 0) return;  // nothing selected: never an index of -1
  // The index is shifted back up by MinValue; a disabled group leaves the property alone.
  if (Property_ && isEnabled()) Property_.Set(Property_.Prop->Type->MinValue + index);
  if (StoreVar_) StoreVar_(index);
}

void TVarRadio::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  PlaceButtons();
}

// One item per line height: the group is (items + 1) lines high, half a
// line above and below the items.
void TVarRadio::PlaceButtons() {
  const auto buttons = Group_->buttons();
  if (buttons.isEmpty()) return;
  // For example, a height of 80 with 3 buttons gives a line of 20 and buttons at 10, 30 and 50.
  const int line = height() / static_cast<int>(buttons.size() + 1);
  const int indent = fontMetrics().averageCharWidth() / 2;
  int top = line / 2;
  for (QAbstractButton* b : buttons) {
    // Inset by half an average character on each side, never narrower than 0.
    b->setGeometry(indent, top, std::max(0, width() - 2 * indent), line);
    top += line;
  }
}

// ---- TVarTrackBar

TVarTrackBar::TVarTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksBelow);
  setTickInterval(1);
  // The range stays 0..0 until a bound value or SetTrackRange widens it.
  setRange(0, 0);
}

void TVarTrackBar::BindVar(std::int32_t* variable) {
  Variable_ = variable;
  if (variable) ShowValue(*variable);
}

// The range grows to hold the bound value until SetTrackRange sets it.
void TVarTrackBar::ShowValue(int value) {
  // For example, the range 0..0 and the value 90 give the range 0..90.
  setRange(std::min(minimum(), value), std::max(maximum(), value));
  setValue(value);
}

void TVarTrackBar::BindProperty(TPersistent& object, std::string_view name) {
  Property_ = LookUp(object, name, TWanted::Integer);
  ShowValue(static_cast<int>(Property_.Get()));
  setToolTip(PropertyHint(name));
}

void TVarTrackBar::SetTrackRange(int position, int minimum, int maximum) {
  setRange(minimum, maximum);
  setValue(position);
  // For example, 10..100 gives a page step of 9.
  setPageStep((maximum - minimum) / 10);
}

void TVarTrackBar::WriteBack() {
  // A disabled bar leaves its property alone; the variable is written either way.
  if (Property_ && isEnabled()) Property_.Set(value());
  if (Variable_) *Variable_ = value();
}

// ---- TVarListBox

TVarListBox::TVarListBox(QWidget* parent) : QListWidget(parent) {}

void TVarListBox::WriteBack() {
  // currentRow is -1 when no row is current, and is stored as is.
  if (Variable_) *Variable_ = currentRow();
}

}  // namespace quenby
