#pragma once
// Modal option dialogs built in code. Rows are added top to bottom at a
// cursor; places come from the dialog's own font (W: average character
// width, H: line height, R = H + 8), and the dialog widens whenever a
// control would not fit (never beyond the screen's work area). Execute adds
// OK and Cancel in golden-ratio proportions and shows the dialog; OK
// validates every bound control (BoundControls.h), then writes them all
// back; Cancel, Escape and closing write nothing.
//
//   bool wrap = options.Wrap;  std::uint8_t kind = 0;  std::u16string file;
//   auto dlg = std::make_unique<TDialog>(7, u"MySection");  // caption: entry 7
//   dlg->AddCheckVar(wrap, 1);                              // caption: entry 1
//   dlg->AddCheck(options, "AutoRecode");   // Boolean property, caption: key "AutoRecode"
//   dlg->AddRadioPair(kind, 3, 2, 4);       // label: entry 2, items: entries 3 and 4
//   auto* bar = dlg->AddTrackBarFor(options, "Volume");  // an integer property
//   bar->SetTrackRange(bar->value(), 0, 100);
//   auto* edit = dlg->AddEditById(file, 5);                // label above: entry 5
//   dlg->AddBrowseButton(u"eml", edit);                    // key of section "FileExt"
//   if (TDialog::Execute(std::move(dlg))) { ... wrap, kind, file are written ... }
//
// Execute and ShowModalAndFree take the dialog and free it in every case;
// a builder step that throws (EPropertyTypeError) frees the half-built
// dialog with its unique_ptr. The variables bound must outlive the call.
// Controls made by the caller (new TIntEdit(dlg.get()) and the like) are
// placed with AddControl<T>, or by hand; every bound control among the
// dialog's children takes part in Validate and WriteBack. SetHost makes a
// tab page the parent of the rows that follow.

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/BoundControls.h"
#include "controls/DialogLayout.h"

class QLabel;
class QLineEdit;

namespace quenby {

class THistory;
class TPersistent;

// A button that fills Target (a line edit or an editable combo box) with a
// chosen file; Filter is a key of the language section "FileExt".
class TBrowseButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

  QWidget* Target = nullptr;
  std::u16string Filter;

  QString TargetText() const;
  void SetTargetText(const QString& text) const;
};

class TDialog : public QDialog {
  Q_OBJECT

 public:
  // The dialog is owned by the active window and uses its font. Numbered
  // texts (the ById operations) come from the language section given (the
  // thread's current section when empty). A non-empty caption makes the
  // dialog at least its width + 3W and twice its first width wide.
  explicit TDialog(const QString& caption, std::u16string_view section = {},
                   QWidget* owner = nullptr);
  TDialog(std::int32_t captionId, std::u16string_view section, QWidget* owner = nullptr);

  // Adds OK and Cancel (section "Common" keys "Ok" and "Cancel"), then
  // ShowModalAndFree. True when closed with OK.
  static bool Execute(std::unique_ptr<TDialog> dialog);
  // Shows the dialog as built (centred, fixed size) and frees it.
  static bool ShowModalAndFree(std::unique_ptr<TDialog> dialog);
  // The size as built, fixed, and the place centred on the screen.
  void FixAndCentre();

  // ---- Metrics and the cursor
  const TLayoutMetrics& Metrics() const { return Flow_.M; }
  const TDialogFlow& Flow() const { return Flow_; }
  int ClientWidth() const { return Flow_.ClientWidth; }
  int LeftMargin() const { return Flow_.LeftMargin(); }
  int InnerWidth() const { return Flow_.InnerWidth(); }
  int CursorY() const { return Flow_.Y; }
  void SetCursorY(int y) { Flow_.Y = y; }  // may move the cursor up
  void MoveCursorTo(int y) { Flow_.MoveCursorTo(y); }
  void EnsureClientWidth(int w);
  void FitControl(const QWidget* c);
  // The parent of the rows added from now on (a tab page); nullptr: the
  // dialog itself.
  void SetHost(QWidget* host) { Host_ = host ? host : this; }

  // ---- Texts
  QString Text(std::int32_t id) const;            // numbered entry; empty for id < 0
  QString NamedText(std::string_view key) const;  // named entry of the section
  int TextWidth(const QString& text) const;
  int MaxTextWidth(const QStringList& texts) const;
  int MaxTextWidthById(const std::vector<std::int32_t>& ids) const;
  static int MaxControlWidth(const std::vector<QWidget*>& controls);

  // ---- Rows: each starts at the cursor and moves it down
  QLabel* AddLabel(const QString& text);       // + H + 5
  QLabel* AddLabelById(std::int32_t id);       // id < 1: an empty, wide label
  QLabel* AddTitleLabel(const QString& text);  // centred, as wide as the dialog
  template <class T>
  T* AddControl(const QString& label = {}) {  // label above; + R + H
    auto* control = new T(Host_);
    PlaceControl(control, label);
    return control;
  }
  template <class T>
  T* AddControlById(std::int32_t id) {
    return AddControl<T>(Text(id));
  }
  TVarEdit* AddEdit(std::u16string& text, const QString& label);
  TVarEdit* AddEditById(std::u16string& text, std::int32_t id);
  TVarCombo* AddHistoryCombo(std::u16string& text, THistory& history,
                             const std::string& historyName, std::int32_t id);
  TVarCheck* AddCheckVar(bool& flag, std::int32_t id);  // caption when id > 0; + 2H
  TVarCheck* AddCheck(TPersistent& object, std::string_view property);
  TVarRadio* AddRadioFilled(std::uint8_t& value, const TVarRadio::TFill& fill,
                            std::int32_t labelId);  // no label for labelId < 0
  TVarRadio* AddRadio(TPersistent& object, std::string_view property, std::int32_t firstId);
  TVarRadio* AddRadioPair(std::uint8_t& value, std::int32_t id1, std::int32_t labelId,
                          std::int32_t id2);
  TVarTrackBar* AddTrackBar();  // bind it, then SetTrackRange
  TVarTrackBar* AddTrackBarFor(TPersistent& object, std::string_view property);
  QPushButton* AddButton(const QString& caption);  // at (W, Y); the client ends below it
  // Right of target, which narrows; the cursor stays.
  TBrowseButton* AddBrowseButton(std::u16string_view filter, QWidget* target);
  QPushButton* AddOkButton();  // one centred button: Enter and Escape both close with OK
  void AddOkCancel(const QString& okText, const QString& cancelText);

  // ---- Placement
  // A label in front of control, which moves right and ends W before the
  // client's right edge; width -1: the text's width.
  QLabel* AddLabelLeft(QWidget* control, const QString& text, int width = -1);
  QLabel* AddLabelLeftById(QWidget* control, std::int32_t id);
  static void LinkLabel(QLabel* label, QWidget* control);
  void AlignButtonRight(QWidget* button, QWidget* control);
  void ArrangeButtons(const std::vector<QPushButton*>& buttons);  // one row at the cursor
  void FitRadio(TVarRadio* group);
  // Moves right beside left (both added one below another).
  void ArrangeTwoColumns(const std::vector<QWidget*>& left, const std::vector<QWidget*>& right);

  QPushButton* OkButton() const { return OkButton_; }
  QPushButton* CancelButton() const { return CancelButton_; }
  TBrowseButton* BrowseButton() const { return BrowseButton_; }

  // ---- Running
  // Asks every bound control in turn; at the first refusal its tab page
  // comes to the front and it gets the focus.
  bool Validate();
  virtual void WriteBack();
  // OK: Validate, then WriteBack and close with OK; else stay open.
  virtual void OkClick();
  virtual void BrowseFile(TBrowseButton* button);
  virtual void BrowseFolder(TBrowseButton* button);

  void reject() override;  // Escape and closing; OK for a dialog with AddOkButton

 private:
  void InitLayout();
  QWidget* Host() const { return Host_; }
  int HostWidth() const;
  QLabel* NewLabel(const QString& text);  // at (LeftMargin, Y), text width x H
  void LabelAbove(const QString& text);
  void PlaceControl(QWidget* control, const QString& label);
  TVarCheck* PlaceCheck(TVarCheck* check, const QString& caption);
  TVarRadio* PlaceRadio(TVarRadio* group);
  void SetRect(QWidget* w, const TLayoutRect& r) const;
  static TLayoutRect RectOf(const QWidget* w);
  // Controls anchored to the right edge follow a wider client area.
  enum class TAnchor { Stretch, Move };
  void Anchor(QWidget* w, TAnchor anchor);
  void FollowWidth(int oldWidth);
  template <class F>
  void Grow(F&& step) {
    const int old = Flow_.ClientWidth;
    step();
    FollowWidth(old);
  }
  std::vector<IBoundControl*> BoundControls() const;

  std::u16string Section_;
  TDialogFlow Flow_;
  QWidget* Host_ = this;
  std::vector<std::pair<QWidget*, TAnchor>> Anchored_;
  QPushButton* OkButton_ = nullptr;
  QPushButton* CancelButton_ = nullptr;
  TBrowseButton* BrowseButton_ = nullptr;
  bool OkOnly_ = false;
  QLabel* PendingLabel_ = nullptr;  // the label above, linked to the next control
};

// Runs a dialog instead of a person (tests): called with the built dialog
// where it would be shown modally; the answer is the dialog's result()
// afterwards. Empty restores the ordinary modal run.
using TDialogAnswerer = std::function<void(TDialog&)>;
void SetDialogAnswerer(TDialogAnswerer answerer);

}  // namespace quenby
