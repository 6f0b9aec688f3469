/*
 * Builds dialogs row by row: each Add* call creates a control on Host_, sets its rectangle from
 * Flow_'s metrics at Flow_.Y and moves Flow_.Y down. Layout steps that may change the client width
 * run inside Grow, and FollowWidth then stretches or moves the controls anchored to the dialog by
 * the change. Execute adds OK and Cancel below the rows, fixes the size, centres the dialog and
 * runs it modally, or hands it to the answerer when one is set. OK first asks every IBoundControl
 * child whether it accepts, then writes them all back before accepting.
 */
#include "controls/Dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>

#include "settings/FileDialogFilter.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/WideText.h"

namespace quenby {

namespace {

TDialogAnswerer& Answerer() {
  // A function-local static, so it exists on first use; it is empty until SetDialogAnswerer, and
  // empty means exec runs.
  static TDialogAnswerer answerer;
  return answerer;
}

QString Q(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

QString LangQ(const lang::TLangKey& key) {
  return Q(LangText(key));
}

}  // namespace

void SetDialogAnswerer(TDialogAnswerer answerer) {
  Answerer() = std::move(answerer);
}

// ---- TBrowseButton

QString TBrowseButton::TargetText() const {
  // A target that is neither a line edit nor a combo yields empty text, and SetTargetText leaves
  // it untouched.
  if (auto* edit = qobject_cast<QLineEdit*>(Target)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(Target)) return combo->currentText();
  return {};
}

void TBrowseButton::SetTargetText(const QString& text) const {
  if (auto* edit = qobject_cast<QLineEdit*>(Target))
    edit->setText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(Target))
    combo->setEditText(text);
}

// ---- Creation and running

TDialog::TDialog(const QString& caption, std::u16string_view section, QWidget* owner)
    : QDialog(owner ? owner : QApplication::activeWindow()), Section_(section) {
  // Flow_ is built here, so the layout must exist before FitCaption measures the caption. An empty
  // caption leaves the title unset.
  InitLayout();
  if (!caption.isEmpty()) {
    Flow_.FitCaption(TextWidth(caption));
    setWindowTitle(caption);
  }
}

TDialog::TDialog(std::int32_t captionId, std::u16string_view section, QWidget* owner)
    : TDialog(Q(SectionTextByName(captionId, section)), section, owner) {}

void TDialog::InitLayout() {
  // A dialog frame: a title and a close button, no minimising or maximising.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The owner's font, as a child's would be.
  setAttribute(Qt::WA_WindowPropagation);
  if (parentWidget()) setFont(parentWidget()->font());
  const QScreen* screen =
      parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Without an owner the primary screen is used, and without any screen an 800-pixel width.
  const int screenWidth = screen ? screen->availableGeometry().width() : 800;
  Flow_ = TDialogFlow(TLayoutMetrics::FromCharSize(AverageCharSize(fontMetrics())), screenWidth);
  // The starting height is only the top margin; rows grow it later.
  resize(Flow_.ClientWidth, Flow_.TopMargin());
}

bool TDialog::Execute(std::unique_ptr<TDialog> dialog) {
  // OK and Cancel are added last, so they land below every row already placed.
  dialog->AddOkCancel(Q(OkText()), Q(CancelText()));
  return ShowModalAndFree(std::move(dialog));
}

void TDialog::FixAndCentre() {
  // A ClientHeight of 0, meaning no AddButton set it, falls back to the current row position.
  const int height = Flow_.ClientHeight > 0 ? Flow_.ClientHeight : Flow_.Y;
  setFixedSize(Flow_.ClientWidth, height);
  if (const QScreen* screen = this->screen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

bool TDialog::ShowModalAndFree(std::unique_ptr<TDialog> dialog) {
  dialog->FixAndCentre();
  // The owner may go while the dialog runs, and take it along.
  const QPointer<TDialog> alive(dialog.get());
  if (Answerer())
    Answerer()(*dialog);
  else
    dialog->exec();
  // The QPointer went null because the dialog was deleted elsewhere, so ownership is dropped
  // rather than deleting twice, and the result counts as not accepted.
  if (!alive) {
    (void)dialog.release();
    return false;
  }
  return dialog->result() == QDialog::Accepted;
}

// ---- Metrics

void TDialog::EnsureClientWidth(int w) {
  Grow([&] { Flow_.EnsureClientWidth(w); });
}

void TDialog::FitControl(const QWidget* c) {
  // The dialog is made wide enough for the control's right edge plus one average character width.
  EnsureClientWidth(RectOf(c).Right() + Flow_.M.W);
}

int TDialog::HostWidth() const {
  // When controls go onto a host other than the dialog, that host's own width bounds them.
  return Host_ == this ? Flow_.ClientWidth : Host_->width();
}

// ---- Texts

QString TDialog::Text(std::int32_t id) const {
  if (id < 0) return {};
  // Negative ids give empty text; without a section the global string table is read by id.
  if (Section_.empty()) return Q(GlobStrings()->Get(id));
  return Q(SectionTextByName(id, Section_));
}

QString TDialog::NamedText(std::string_view key) const {
  const auto table = GlobStrings();
  const std::u16string name = Utf8ToUtf16(key);
  return Q(Section_.empty() ? table->ValueByName(name) : table->SectionValue(Section_, name));
}

int TDialog::TextWidth(const QString& text) const {
  return fontMetrics().horizontalAdvance(text);
}

int TDialog::MaxTextWidth(const QStringList& texts) const {
  int widest = 0;
  for (const QString& t : texts) widest = std::max(widest, TextWidth(t));
  return widest;
}

int TDialog::MaxTextWidthById(const std::vector<std::int32_t>& ids) const {
  QStringList texts;
  for (const std::int32_t id : ids) texts << Text(id);
  return MaxTextWidth(texts);
}

int TDialog::MaxControlWidth(const std::vector<QWidget*>& controls) {
  int widest = 0;
  for (const QWidget* c : controls) widest = std::max(widest, c->width());
  return widest;
}

// ---- Geometry helpers

void TDialog::SetRect(QWidget* w, const TLayoutRect& r) const {
  w->setGeometry(r.Left, r.Top, r.Width, r.Height);
}

TLayoutRect TDialog::RectOf(const QWidget* w) {
  const QRect g = w->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

void TDialog::Anchor(QWidget* w, TAnchor anchor) {
  // Only direct children of the dialog follow its width; controls on another host are left to it.
  if (w->parentWidget() == this) Anchored_.emplace_back(w, anchor);
}

void TDialog::FollowWidth(int oldWidth) {
  // Example: the width grows from 300 to 360, so stretched controls get 60 pixels wider and moved
  // ones shift 60 pixels right.
  const int delta = Flow_.ClientWidth - oldWidth;
  if (delta == 0) return;
  for (auto& [w, anchor] : Anchored_) {
    QRect g = w->geometry();
    if (anchor == TAnchor::Stretch)
      g.setWidth(g.width() + delta);
    else
      g.translate(delta, 0);
    w->setGeometry(g);
  }
  resize(Flow_.ClientWidth, height());
}

// ---- Rows

QLabel* TDialog::NewLabel(const QString& text) {
  auto* label = new QLabel(text, Host_);
  // One text row high; NewLabel leaves Flow_.Y where it is, and callers advance it.
  SetRect(label, {Flow_.LeftMargin(), Flow_.Y, TextWidth(text), Flow_.M.H});
  FitControl(label);
  return label;
}

QLabel* TDialog::AddLabel(const QString& text) {
  QLabel* label = NewLabel(text);
  // Advances by a text row plus 5 pixels of gap.
  Flow_.Y += Flow_.M.H + 5;
  return label;
}

QLabel* TDialog::AddLabelById(std::int32_t id) {
  // Ids below 1 give an empty label as wide as the host less four character widths.
  if (id >= 1) return AddLabel(Text(id));
  QLabel* label = AddLabel({});
  label->resize(HostWidth() - 4 * Flow_.M.W, label->height());
  return label;
}

QLabel* TDialog::AddTitleLabel(const QString& text) {
  QLabel* label = AddLabel(text);
  // Spans from the left margin to one character width short of the right edge, and stretches with
  // the dialog.
  label->resize(HostWidth() - Flow_.LeftMargin() - Flow_.M.W, label->height());
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Anchor(label, TAnchor::Stretch);
  return label;
}

void TDialog::LabelAbove(const QString& text) {
  // A non-empty label is placed now, above the control, and waits in PendingLabel_ until the next
  // control takes it as buddy.
  PendingLabel_ = text.isEmpty() ? nullptr : AddLabel(text);
}

void TDialog::PlaceControl(QWidget* control, const QString& label) {
  LabelAbove(label);
  const TLayoutMetrics& m = Flow_.M;
  const int left = Flow_.LeftMargin() + m.W;
  // It is first set 30 characters wide so FitControl widens the dialog to that minimum, then
  // stretched to one character width short of the host's right edge.
  SetRect(control, {left, Flow_.Y, 30 * m.W, m.R});
  FitControl(control);
  control->resize(HostWidth() - left - m.W, m.R);
  Anchor(control, TAnchor::Stretch);
  LinkLabel(PendingLabel_, control);
  PendingLabel_ = nullptr;
  // The next row starts a control height plus a text row lower.
  Flow_.Y += m.R + m.H;
}

TVarEdit* TDialog::AddEdit(std::u16string& text, const QString& label) {
  auto* edit = AddControl<TVarEdit>(label);
  edit->Bind(&text);
  return edit;
}

TVarEdit* TDialog::AddEditById(std::u16string& text, std::int32_t id) {
  return AddEdit(text, Text(id));
}

TVarCombo* TDialog::AddHistoryCombo(std::u16string& text, THistory& history,
                                    const std::string& historyName, std::int32_t id) {
  auto* combo = AddControlById<TVarCombo>(id);
  combo->BindHistory(&text, &history, historyName);
  return combo;
}

TVarCheck* TDialog::PlaceCheck(TVarCheck* check, const QString& caption) {
  const TLayoutMetrics& m = Flow_.M;
  check->setText(caption);
  // The box gets its caption width plus two character widths plus 20 pixels.
  SetRect(check, {Flow_.LeftMargin(), Flow_.Y, TextWidth(caption) + 2 * m.W + 20, m.H});
  FitControl(check);
  Flow_.Y += 2 * m.H;
  return check;
}

TVarCheck* TDialog::AddCheckVar(bool& flag, std::int32_t id) {
  auto* check = new TVarCheck(Host_);
  check->BindVar(&flag);
  // An id of 0 or below gives a check with no caption.
  return PlaceCheck(check, id > 0 ? Text(id) : QString());
}

TVarCheck* TDialog::AddCheck(TPersistent& object, std::string_view property) {
  auto check = std::make_unique<TVarCheck>(Host_);
  check->BindProperty(object, property);  // may throw: the control goes with it
  return PlaceCheck(check.release(), NamedText(property));
}

TVarRadio* TDialog::PlaceRadio(TVarRadio* group) {
  // It starts with zero size; FitRadio sizes it from its items.
  SetRect(group, {Flow_.LeftMargin() + Flow_.M.W, Flow_.Y, 0, 0});
  FitRadio(group);
  return group;
}

TVarRadio* TDialog::AddRadioFilled(std::uint8_t& value, const TVarRadio::TFill& fill,
                                   std::int32_t labelId) {
  // The label is placed before the group exists, so the group goes below it.
  LabelAbove(Text(labelId));
  auto group = std::make_unique<TVarRadio>(Host_);
  group->BindFilled(&value, fill);
  LinkLabel(PendingLabel_, group.get());
  PendingLabel_ = nullptr;
  return PlaceRadio(group.release());
}

TVarRadio* TDialog::AddRadio(TPersistent& object, std::string_view property, std::int32_t firstId) {
  auto group = std::make_unique<TVarRadio>(Host_);
  group->BindProperty(object, property, Section_, firstId);
  return PlaceRadio(group.release());
}

TVarRadio* TDialog::AddRadioPair(std::uint8_t& value, std::int32_t id1, std::int32_t labelId,
                                 std::int32_t id2) {
  const QStringList items{Text(id1), Text(id2)};
  return AddRadioFilled(
      value, [&](QStringList& out) { out = items; }, labelId);
}

TVarTrackBar* TDialog::AddTrackBar() {
  return AddControl<TVarTrackBar>();
}

TVarTrackBar* TDialog::AddTrackBarFor(TPersistent& object, std::string_view property) {
  auto bar = std::make_unique<TVarTrackBar>(Host_);
  bar->BindProperty(object, property);  // may throw: the control goes with it
  PlaceControl(bar.get(), {});
  return bar.release();
}

QPushButton* TDialog::AddButton(const QString& caption) {
  const TLayoutMetrics& m = Flow_.M;
  auto* button = new QPushButton(caption, Host_);
  // With autoDefault off, Enter stays with the default OK button even while this button has focus.
  button->setAutoDefault(false);
  SetRect(button, {m.W, Flow_.Y, TextWidth(caption) + 2 * m.W, m.R});
  Flow_.Y += m.R + m.H;
  // Fixes the client height at the row after this button, which FixAndCentre then uses.
  Flow_.ClientHeight = Flow_.Y;
  return button;
}

TBrowseButton* TDialog::AddBrowseButton(std::u16string_view filter, QWidget* target) {
  const QString caption = LangQ(lang::common::Browse);
  auto* button = new TBrowseButton(caption, Host_);
  button->setAutoDefault(false);
  button->Target = target;
  button->Filter = std::u16string(filter);
  button->resize(TextWidth(caption) + 2 * Flow_.M.W, Flow_.M.R);
  connect(button, &QPushButton::clicked, this, [this, button] { BrowseFile(button); });
  // It sits on the target's row at the right edge, and the target narrows to make room.
  AlignButtonRight(button, target);
  BrowseButton_ = button;
  return button;
}

QPushButton* TDialog::AddOkButton() {
  const QString caption = Q(OkText());
  TLayoutRect r;
  // The dialog may widen to fit the button; FollowWidth-style shifts of anchored controls happen
  // inside Grow.
  Grow([&] { r = Flow_.PlaceOkButton(TextWidth(caption) + 2 * Flow_.M.W); });
  auto* ok = new QPushButton(caption, this);
  SetRect(ok, r);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  OkButton_ = ok;
  // With only OK, reject() accepts instead, so Escape and closing end as OK, though nothing is
  // written back.
  OkOnly_ = true;
  return ok;
}

void TDialog::AddOkCancel(const QString& okText, const QString& cancelText) {
  // Both buttons share the wider caption's width plus two character widths.
  const int w = std::max(TextWidth(okText), TextWidth(cancelText)) + 2 * Flow_.M.W;
  TDialogFlow::TOkCancel place;
  Grow([&] { place = Flow_.PlaceOkCancel(w); });
  OkButton_ = new QPushButton(okText, this);
  SetRect(OkButton_, place.Ok);
  OkButton_->setDefault(true);
  // OK goes through validation and write-back, while Cancel rejects at once and stores nothing.
  connect(OkButton_, &QPushButton::clicked, this, &TDialog::OkClick);
  CancelButton_ = new QPushButton(cancelText, this);
  SetRect(CancelButton_, place.Cancel);
  connect(CancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Placement

QLabel* TDialog::AddLabelLeft(QWidget* control, const QString& text, int width) {
  const TLayoutMetrics& m = Flow_.M;
  // A width of -1 means the label is as wide as its text.
  const int labelWidth = width == -1 ? TextWidth(text) : width;
  auto* label = new QLabel(text, control->parentWidget());
  SetRect(label, {control->x(), control->y(), labelWidth, m.H});
  // The control moves right past the label plus two character widths and ends one character width
  // short of the host's right edge.
  const int left = control->x() + labelWidth + 2 * m.W;
  control->setGeometry(left, control->y(), HostWidth() - m.W - left, control->height());
  LinkLabel(label, control);
  return label;
}

QLabel* TDialog::AddLabelLeftById(QWidget* control, std::int32_t id) {
  return AddLabelLeft(control, Text(id));
}

void TDialog::LinkLabel(QLabel* label, QWidget* control) {
  // A null label, from an empty caption, links nothing.
  if (label) label->setBuddy(control);
}

void TDialog::AlignButtonRight(QWidget* button, QWidget* control) {
  const int w = Flow_.M.W;
  button->move(HostWidth() - w - button->width(), control->y());
  // The control narrows so that two character widths separate it from the button.
  control->resize(button->x() - 2 * w - control->x(), control->height());
  Anchor(button, TAnchor::Move);
}

void TDialog::ArrangeButtons(const std::vector<QPushButton*>& buttons) {
  QStringList captions;
  for (const QPushButton* b : buttons) captions << b->text();
  std::vector<TLayoutRect> places;
  Grow([&] {
    places = Flow_.ArrangeButtons(MaxTextWidth(captions), static_cast<int>(buttons.size()));
  });
  for (std::size_t i = 0; i < places.size(); ++i) SetRect(buttons[i], places[i]);
}

void TDialog::FitRadio(TVarRadio* group) {
  const TLayoutRect r = RectOf(group);
  TLayoutRect fitted;
  Grow([&] {
    fitted = Flow_.FitRadio(r.Left, r.Top, MaxTextWidth(group->Items()),
                            static_cast<int>(group->Items().size()));
  });
  SetRect(group, fitted);
}

void TDialog::ArrangeTwoColumns(const std::vector<QWidget*>& left,
                                const std::vector<QWidget*>& right) {
  std::vector<TLayoutRect> leftRects;
  for (const QWidget* c : left) leftRects.push_back(RectOf(c));
  std::vector<TDialogFlow::TColumnItem> rightItems;
  for (const QWidget* c : right)
    rightItems.push_back({RectOf(c), qobject_cast<const QLabel*>(c) != nullptr});
  Grow([&] { Flow_.ArrangeTwoColumns(leftRects, rightItems); });
  for (std::size_t i = 0; i < right.size() && i < rightItems.size(); ++i)
    SetRect(right[i], rightItems[i].Rect);
}

// ---- Running

std::vector<IBoundControl*> TDialog::BoundControls() const {
  std::vector<IBoundControl*> bound;
  // findChildren searches recursively, so controls on tab pages and inside group boxes are
  // included.
  for (QWidget* w : findChildren<QWidget*>())
    if (auto* b = dynamic_cast<IBoundControl*>(w)) bound.push_back(b);
  return bound;
}

bool TDialog::Validate() {
  for (IBoundControl* b : BoundControls()) {
    if (b->Accepts()) continue;
    auto* control = dynamic_cast<QWidget*>(b);
    // Walks up from the refusing control; a widget whose grandparent is a QTabWidget is a page,
    // and its tab is made current, so nested tab widgets all switch.
    for (QWidget* w = control; w && w != this; w = w->parentWidget()) {
      QWidget* stack = w->parentWidget();
      if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) {
        const int page = tabs->indexOf(w);
        if (page >= 0) tabs->setCurrentIndex(page);
      }
    }
    // Only the first refusing control gets focus, and the dialog stays open.
    control->setFocus();
    return false;
  }
  return true;
}

void TDialog::WriteBack() {
  for (IBoundControl* b : BoundControls()) b->WriteBack();
}

void TDialog::OkClick() {
  if (!Validate()) return;
  // Validation runs over all controls before any is written, so a refusal stores nothing.
  WriteBack();
  accept();
}

void TDialog::reject() {
  if (OkOnly_)
    accept();
  else
    QDialog::reject();
}

void TDialog::BrowseFile(TBrowseButton* button) {
  QString filter = Q(FileDialogFilter({button->Filter, u"all"}));
  // The filter joins the given one with "all"; an empty result falls back to matching every file.
  if (filter.isEmpty()) filter = QStringLiteral("All files (*)");
  const QString file = QFileDialog::getOpenFileName(this, LangQ(lang::common::OpenFile),
                                                    button->TargetText(), filter);
  // A cancelled dialog returns empty text, which leaves the target unchanged.
  if (!file.isEmpty()) button->SetTargetText(file);
}

void TDialog::BrowseFolder(TBrowseButton* button) {
  const QString start = button->TargetText();
  const QString folder = QFileDialog::getExistingDirectory(
      this, {}, QFileInfo(start).isDir() ? start : QString(), QFileDialog::ShowDirsOnly);
  if (!folder.isEmpty()) button->SetTargetText(folder);
}

}  // namespace quenby
