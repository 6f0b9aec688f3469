#pragma once
// The message pane: header fields above, pages for the body, the
// attachments, the further fields and (for advanced users) the raw header
// below. Read-only for a received message, shown through the core's
// display pipeline (text/MesgDisplay.h) with a charset the user may
// change; editable for an unsent message of the program's own, which is
// saved as .eml or as text. The widget only draws and collects fields.

#include <QGroupBox>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/MesgPane.h"
#include "settings/LanguageKeys.h"
#include "text/MesgDisplay.h"
#include "text/MimeMessage.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QTabWidget;

namespace quenby {

class IStoreDialogs;
class TFindRichEdit;
class TOrderListBox;
class TOptions;
class TWideEdit;

class TMesgEditor : public QGroupBox, public IMesgPane {
  Q_OBJECT

 public:
  // options: the display switches and search flags (null: the defaults);
  // dialogs: the file dialogs of the attachment commands.
  TMesgEditor(TOptions* options, IStoreDialogs* dialogs, QWidget* parent = nullptr);

  // IMesgPane
  QWidget* Widget() override { return this; }
  void LoadMesg(const TMimeMessage& message, std::string stored, bool digest) override;
  // Nothing shown, read-only.
  void ClearMesg() override;

  // Builds the children; the raw header page only when Profy is on now.
  void Init();
  // An empty editable message.
  void NewMesg();
  // Shows Mesg() in the charset it declares.
  void LoadMesg();
  // Shows Mesg(); forced decodes every field and the body in that charset.
  void DisplayMesg(std::optional<TCharsetNumber> forced);
  // The fields of an editable message into message (attachments kept).
  void StoreMesg(TMimeMessage& message);
  // A received message is written as stored; an editable one from its
  // fields. Raise EStreamError.
  void SaveAsEml(const std::string& path);
  void SaveAsText(const std::string& path);

  bool ReadOnly() const { return ReadOnly_; }
  void SetReadOnly(bool readOnly);
  bool IsModified() const;
  void SetModified(bool modified);

  TMimeMessage& Mesg() { return Mesg_; }
  // What the Subject field holds now.
  QString SubjectText() const;
  TFindRichEdit* Body() const { return Body_; }
  TFindRichEdit* RawHeader() const { return RawHeader_; }
  QTabWidget* Pages() const { return Pages_; }
  QComboBox* CharsetList() const { return Charsets_; }
  TOrderListBox* AttachmentList() const { return Attachments_; }
  // As the list shows them.
  const std::vector<TAttachmentInfo>& Attachments() const { return AttachmentInfo_; }

  // The attachment commands on the list's index-th entry; an index out of
  // range does nothing. Add and Delete only when editable.
  void SaveAttachment(int index);
  void AddAttachment();
  void DeleteAttachment(int index);
  void OpenAttachment(int index);

 private:
  struct TRow {
    QLabel* Label;
    TWideEdit* Edit;
  };
  struct TRowPlace {
    TRow* Row;
    const char* Name;  // the edit's object name
    const lang::TLangKey* Key;
    int Line, Column, Span;  // the label at Column, the edit spanning Span columns after it
  };
  std::array<TRow*, 16> AllRows();
  // Makes each row on the grid's widget and places it.
  static void BuildRows(QGridLayout& grid, std::initializer_list<TRowPlace> rows);
  QWidget* MakeAttachPage();
  QWidget* MakeAddPage();
  void ShowBody(const TMesgDisplay& display);
  void ReloadAttachments();
  TMesgDisplay Fields() const;
  void CharsetChosen(int index);
  std::string AttachmentData(int index, std::string* name) const;

  TOptions* Options_;
  IStoreDialogs* Dialogs_;
  TMimeMessage Mesg_;
  std::string Stored_;  // the received message's bytes as the store holds them
  std::u16string SenderText_;
  std::vector<TAttachmentInfo> AttachmentInfo_;
  QString AttachmentDir_;  // where the attachment dialogs start; ends in '/'
  bool ReadOnly_ = false;
  bool Built_ = false;
  bool Digest_ = false;  // of the message shown

  TRow FromRealName_{}, FromEmail_{}, ToRealName_{}, ToEmail_{}, Date_{};
  TRow To_{}, CC_{}, BC_{}, Subject_{};
  TRow AddTo_{}, AddCC_{}, AddBC_{}, Sender_{}, ReplyTo_{}, Organization_{}, NewsGroup_{};
  QTabWidget* Pages_ = nullptr;
  TFindRichEdit* Body_ = nullptr;
  TFindRichEdit* RawHeader_ = nullptr;
  TOrderListBox* Attachments_ = nullptr;
  QComboBox* Charsets_ = nullptr;
  int AttachPage_ = -1;
};

}  // namespace quenby
