/*
 * Implements the message pane. Init builds the header rows on a four-column grid and a tab widget
 * holding the body, the attachment list, the further fields and, optionally, the raw header.
 * LoadMesg, ClearMesg and NewMesg set Mesg_, Stored_ and Digest_; the first two then go through
 * DisplayMesg, which runs the core display pipeline, fills every edit and lets SetReadOnly swap
 * which rows are visible. Fields reads the edits back into a TMesgDisplay, which StoreMesg and the
 * save commands use. The attachment commands index AttachmentInfo_, whose entries point at parts
 * of Mesg_. Several methods return early until Init has run.
 */
#include "app/MesgEditor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include "app/MailerApp.h"
#include "app/OrderAttachments.h"
#include "app/StoreDialogs.h"
#include "controls/FindRichEdit.h"
#include "controls/MessageForm.h"
#include "controls/OrderList.h"
#include "controls/RichTextDocument.h"
#include "controls/ShellOpen.h"
#include "controls/WideRichEdit.h"
#include "platform/Files.h"
#include "platform/RegularFile.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"
#include "settings/SafeFileWriter.h"
#include "text/CharsetConvert.h"
#include "text/MarkedText.h"
#include "text/MesgSave.h"
#include "text/MesgUtils.h"
#include "text/RtfReader.h"

namespace quenby {

namespace {

QString Wide(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

std::u16string Wide(const QString& text) {
  return text.toStdU16String();
}

// When the language has no text for the key, the key's own Name is shown instead.
QString Label(const lang::TLangKey& key) {
  const std::u16string text = LangText(key);
  return Wide(text.empty() ? std::u16string(key.Name) : text);
}

// A one-way link that keeps two edits showing the same text.
void LinkMirror(TWideEdit* a, TWideEdit* b) {
  // When the source edit changes, the target takes its text. The comparison ends the round trip:
  // the target's change comes back with equal text and stops there.
  const auto copy = [](TWideEdit* from, TWideEdit* to) {
    QObject::connect(from, &QLineEdit::textChanged, to, [to](const QString& text) {
      if (to->text() != text) to->setText(text);
    });
  };
  // Connected in both directions, so typing in either edit updates the other.
  copy(a, b);
  copy(b, a);
}

// Writes the bytes through SaveFileWhole with the backup option switched off.
void SaveWhole(const std::string& path, std::string_view bytes) {
  TSafeWriteOptions options;
  options.Backup = false;
  SaveFileWhole(path, bytes, options);
}

}  // namespace

// AttachmentDir_ starts as the default save folder plus '/', so it ends in '/' from the start.
TMesgEditor::TMesgEditor(TOptions* options, IStoreDialogs* dialogs, QWidget* parent)
    : QGroupBox(parent),
      Options_(options),
      Dialogs_(dialogs),
      AttachmentDir_(DefaultSaveFolder() + QLatin1Char('/')) {
  setObjectName(QStringLiteral("MesgPane"));
}

void TMesgEditor::BuildRows(QGridLayout& grid, std::initializer_list<TRowPlace> rows) {
  QWidget* page = grid.parentWidget();
  for (const TRowPlace& place : rows) {
    TRow& row = *place.Row;
    row.Label = new QLabel(Label(*place.Key) + QLatin1Char(':'), page);
    row.Edit = new TWideEdit(page);
    row.Edit->setObjectName(QString::fromLatin1(place.Name));
    row.Label->setBuddy(row.Edit);
    grid.addWidget(row.Label, place.Line, place.Column);
    grid.addWidget(row.Edit, place.Line, place.Column + 1, 1, place.Span);
  }
}

void TMesgEditor::Init() {
  // A second call does nothing, so the children are built only once.
  if (Built_) return;
  namespace f = lang::mesg_fields;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  // Columns 0 and 2 hold labels and columns 1 and 3 hold edits. Half-width pairs span one column,
  // and the full-width rows span 3.
  BuildRows(*grid, {{&FromRealName_, "FromRealName", &f::FromRealName, 0, 0, 1},
                    {&FromEmail_, "FromEmail", &f::FromEMail, 0, 2, 1},
                    {&ToRealName_, "ToRealName", &f::ToRealName, 1, 0, 1},
                    {&ToEmail_, "ToEmail", &f::ToEmail, 1, 2, 1},
                    {&Date_, "Date", &f::Date, 2, 0, 3},
                    {&To_, "To", &f::To, 3, 0, 3},
                    {&CC_, "CC", &f::CC, 4, 0, 3},
                    {&BC_, "BC", &f::BC, 5, 0, 3},
                    {&Subject_, "Subject", &f::Subject, 6, 0, 3}});

  Pages_ = new QTabWidget(this);
  Pages_->setObjectName(QStringLiteral("Pages"));
  // Row 7 takes all spare height, so the pages grow with the pane while the fields keep their
  // height.
  grid->addWidget(Pages_, 7, 0, 1, 4);
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  Body_ = new TFindRichEdit(Options_, Pages_);
  Body_->setObjectName(QStringLiteral("Body"));
  Body_->setAcceptRichText(false);
  Body_->setTabChangesFocus(true);
  Body_->setLineWrapMode(QTextEdit::WidgetWidth);
  Pages_->addTab(Body_, Label(lang::mesg_editor::Body));
  // The page's index is kept so ReloadAttachments can enable or disable that tab.
  AttachPage_ = Pages_->addTab(MakeAttachPage(), Label(lang::mesg_editor::Attach));
  Pages_->addTab(MakeAddPage(), Label(lang::mesg_editor::Add));
  // Only when the option is on now; switching it on later adds no page.
  if (Options_ && Options_->Profy) {
    RawHeader_ = new TFindRichEdit(Options_, Pages_);
    RawHeader_->setObjectName(QStringLiteral("RawHeader"));
    RawHeader_->setReadOnly(true);
    RawHeader_->setLineWrapMode(QTextEdit::NoWrap);
    Pages_->addTab(RawHeader_, Label(lang::mesg_editor::Header));
  }
  // The To, CC and BC edits on the main grid mirror those on the Add page. SetReadOnly shows only
  // one edit of each pair at a time.
  LinkMirror(To_.Edit, AddTo_.Edit);
  LinkMirror(CC_.Edit, AddCC_.Edit);
  LinkMirror(BC_.Edit, AddBC_.Edit);
  Built_ = true;
  // The first application must run whatever the field held.
  ReadOnly_ = false;
  SetReadOnly(true);
}

QWidget* TMesgEditor::MakeAttachPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  Attachments_ = new TOrderListBox(page);
  Attachments_->setObjectName(QStringLiteral("Attachments"));
  Attachments_->SetModel(std::make_shared<TOrderAttachments>(*this));
  layout->addWidget(Attachments_, 1);
  // Save, Add and Delete go through the list actions, as the list's keys
  // and pop-up menu do; the captions are the pane's own.
  auto* buttons = new TOrderButtons(Attachments_, page);
  buttons->setFlat(true);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  // A button is placed only when AddButton returns one.
  for (const auto& [operation, key] : {std::pair{ooSave, &lang::mesg_editor::SaveAttachment},
                                       std::pair{ooAdd, &lang::mesg_editor::AddAttachment},
                                       std::pair{ooDelete, &lang::mesg_editor::DeleteAttachment}})
    if (QPushButton* button = buttons->AddButton(operation, Label(*key))) row->addWidget(button);
  row->addStretch(1);
  layout->addWidget(buttons);
  // Any exception from opening, such as a failed write, is shown to the user rather than left to
  // escape the Qt slot.
  connect(Attachments_, &QListWidget::itemDoubleClicked, this, [this] {
    try {
      OpenAttachment(Attachments_->Selected());
    } catch (...) {
      ShowFailure(std::current_exception());
    }
  });
  return page;
}

QWidget* TMesgEditor::MakeAddPage() {
  namespace f = lang::mesg_fields;
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  BuildRows(*grid, {{&AddTo_, "AddTo", &f::To, 0, 0, 3},
                    {&AddCC_, "AddCC", &f::CC, 1, 0, 1},
                    {&AddBC_, "AddBC", &f::BC, 1, 2, 1},
                    {&Sender_, "Sender", &f::Sender, 2, 0, 1},
                    {&ReplyTo_, "ReplyTo", &f::ReplyTo, 2, 2, 1},
                    {&Organization_, "Organization", &f::Organization, 3, 0, 1},
                    {&NewsGroup_, "NewsGroup", &f::NewsGroup, 3, 2, 1}});
  auto* charsetLabel = new QLabel(Label(f::Charset) + QLatin1Char(':'), page);
  Charsets_ = new QComboBox(page);
  Charsets_->setObjectName(QStringLiteral("Charset"));
  // Each entry's charset number is stored as item data, which CharsetChosen and Fields read back.
  for (const TCharsetListEntry& entry : quenby::CharsetList())
    Charsets_->addItem(QString::fromLatin1(entry.Name.data(), entry.Name.size()), entry.Number);
  charsetLabel->setBuddy(Charsets_);
  grid->addWidget(charsetLabel, 4, 0);
  grid->addWidget(Charsets_, 4, 1, 1, 3);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // The activated signal fires on a user's choice, not on setCurrentIndex, so only the user's
  // choice reaches CharsetChosen.
  connect(Charsets_, &QComboBox::activated, this, &TMesgEditor::CharsetChosen);
  return page;
}

// All sixteen rows. They are used to switch read-only, reset the modified flags and clear the
// edits.
std::array<TMesgEditor::TRow*, 16> TMesgEditor::AllRows() {
  return {&FromRealName_, &FromEmail_, &ToRealName_,   &ToEmail_,  &Date_,  &To_,
          &CC_,           &BC_,        &Subject_,      &AddTo_,    &AddCC_, &AddBC_,
          &Sender_,       &ReplyTo_,   &Organization_, &NewsGroup_};
}

void TMesgEditor::SetReadOnly(bool readOnly) {
  // Returns early when the mode is unchanged or before Init, since the rows do not exist yet.
  if (readOnly == ReadOnly_ || !Built_) return;
  ReadOnly_ = readOnly;
  // Read-only shows the From and To names and addresses, the Date and the Add page's To, CC and
  // BC. Editable hides those and shows the main grid's To, CC and BC instead.
  for (TRow* row :
       {&FromRealName_, &FromEmail_, &ToRealName_, &ToEmail_, &Date_, &AddTo_, &AddCC_, &AddBC_}) {
    row->Label->setVisible(readOnly);
    row->Edit->setVisible(readOnly);
  }
  for (TRow* row : {&To_, &CC_, &BC_}) {
    row->Label->setVisible(!readOnly);
    row->Edit->setVisible(!readOnly);
  }
  for (TRow* row : AllRows()) row->Edit->setReadOnly(readOnly);
  Body_->setReadOnly(readOnly);
  // Add and Delete follow the mode.
  Attachments_->Refresh();
}

// Only the rows the user can edit and Fields collects are checked, plus the body. Attachment
// changes count because they mark the body document.
bool TMesgEditor::IsModified() const {
  if (!Built_) return false;
  for (const TRow* row :
       {&To_, &CC_, &BC_, &Subject_, &Sender_, &ReplyTo_, &Organization_, &NewsGroup_})
    if (row->Edit->isModified()) return true;
  return Body_->document()->isModified();
}

void TMesgEditor::SetModified(bool modified) {
  if (!Built_) return;
  for (TRow* row : AllRows()) row->Edit->setModified(modified);
  Body_->document()->setModified(modified);
}

// The stored bytes are moved in, and LoadMesg then shows the message in the charset it declares.
void TMesgEditor::LoadMesg(const TMimeMessage& message, std::string stored, bool digest) {
  Mesg_ = message;
  Stored_ = std::move(stored);
  Digest_ = digest;
  LoadMesg();
}

void TMesgEditor::ClearMesg() {
  Mesg_.Clear();
  Stored_.clear();
  Digest_ = false;
  DisplayMesg(std::nullopt);
}

void TMesgEditor::LoadMesg() {
  DisplayMesg(std::nullopt);
}

void TMesgEditor::NewMesg() {
  Mesg_.Clear();
  Stored_.clear();
  Digest_ = false;
  SenderText_.clear();
  if (!Built_) return;
  for (TRow* row : AllRows()) row->Edit->clear();
  // Undo is off while clearing, so the clear is not an undoable step.
  Body_->document()->setUndoRedoEnabled(false);
  Body_->clear();
  Body_->document()->setUndoRedoEnabled(true);
  if (RawHeader_) RawHeader_->clear();
  // A new message starts in the default charset.
  Charsets_->setCurrentIndex(quenby::CharsetListIndex(DefaultMesgCharset()));
  SetReadOnly(false);
  AttachmentInfo_.clear();
  Attachments_->clear();
  ReloadAttachments();
  SetModified(false);
}

void TMesgEditor::DisplayMesg(std::optional<TCharsetNumber> forced) {
  if (!Built_) return;
  // With no options the display pipeline gets default options, and Digest_ is passed to it.
  const TDisplayOptions options =
      Options_ ? DisplayOptionsOf(*Options_, Digest_) : TDisplayOptions{};
  const TMesgDisplay d = quenby::DisplayMesg(Mesg_, options, forced);
  {
    // The blocker keeps the combo silent while the pipeline's charset index is set.
    const QSignalBlocker blocker(Charsets_);
    Charsets_->setCurrentIndex(d.CharsetIndex);
  }
  FromRealName_.Edit->setText(Wide(d.FromRealName));
  FromEmail_.Edit->setText(Wide(d.FromEmail));
  ToRealName_.Edit->setText(Wide(d.ToRealName));
  ToEmail_.Edit->setText(Wide(d.ToEmail));
  Date_.Edit->setText(Wide(d.Date));
  Subject_.Edit->setText(Wide(d.Subject));
  To_.Edit->setText(Wide(d.To));
  CC_.Edit->setText(Wide(d.CC));
  BC_.Edit->setText(Wide(d.BC));
  Sender_.Edit->setText(Wide(d.Sender));
  ReplyTo_.Edit->setText(Wide(d.ReplyTo));
  Organization_.Edit->setText(Wide(d.Organization));
  NewsGroup_.Edit->setText(Wide(d.NewsGroups));
  SenderText_ = d.SenderText;
  // Whether the pane is editable comes from the pipeline's result, not from the caller.
  SetReadOnly(d.ReadOnly);
  ShowBody(d);
  if (RawHeader_) RawHeader_->setPlainText(Wide(d.RawHeaders));
  AttachmentInfo_ = d.Attachments;
  Attachments_->clear();  // another message starts at its first attachment
  ReloadAttachments();
  // Runs last, so the freshly loaded message counts as unmodified.
  SetModified(false);
}

void TMesgEditor::ShowBody(const TMesgDisplay& display) {
  QTextDocument& document = *Body_->document();
  Body_->setUpdatesEnabled(false);
  document.setUndoRedoEnabled(false);
  // RTF is drawn styled only when read-only. An editable RTF body is shown through the marked-text
  // path like any other.
  if (display.BodyFormat == TBodyFormat::Rtf && display.ReadOnly) {
    SetStyledText(document, ReadRtf(display.RtfBytes));
  } else {
    // Italics go with the text, never line by line through the cursor; a
    // long body arrives a slice at a time.
    Body_->SetMarkedText(MarkBodyView(display.Body));
  }
  // Undo is enabled only for an editable message.
  document.setUndoRedoEnabled(!display.ReadOnly);
  Body_->moveCursor(QTextCursor::Start);
  // The empty format keeps new typing from inheriting the style at the start of the body.
  Body_->setCurrentCharFormat({});
  Body_->setUpdatesEnabled(true);
}

void TMesgEditor::ReloadAttachments() {
  Attachments_->Refresh();
  // A received message without attachments has nothing to show there; an
  // editable one may get some.
  Pages_->setTabEnabled(AttachPage_, !ReadOnly_ || !AttachmentInfo_.empty());
}

void TMesgEditor::CharsetChosen(int index) {
  // An editable message only takes the charset for saving.
  if (!ReadOnly_ || index < 0) return;
  DisplayMesg(Charsets_->itemData(index).toInt());
}

QString TMesgEditor::SubjectText() const {
  return Built_ ? Subject_.Edit->text() : QString();
}

TMesgDisplay TMesgEditor::Fields() const {
  TMesgDisplay fields;
  fields.ReadOnly = ReadOnly_;
  const QVariant charset = Charsets_->currentData();
  // With no current entry the default charset is used.
  fields.Charset = charset.isValid() ? charset.toInt() : DefaultMesgCharset();
  fields.SenderText = SenderText_;
  fields.To = Wide(To_.Edit->text());
  fields.CC = Wide(CC_.Edit->text());
  fields.BC = Wide(BC_.Edit->text());
  fields.Subject = Wide(Subject_.Edit->text());
  fields.Date = Wide(Date_.Edit->text());
  fields.Sender = Wide(Sender_.Edit->text());
  fields.ReplyTo = Wide(ReplyTo_.Edit->text());
  fields.Organization = Wide(Organization_.Edit->text());
  fields.NewsGroups = Wide(NewsGroup_.Edit->text());
  // Logical lines: what the window's width wraps stays one line.
  Body_->CompleteText();
  for (QTextBlock block = Body_->document()->begin(); block.isValid(); block = block.next())
    fields.Body.Lines.push_back(Wide(block.text()));
  // A document always has at least one block, so an empty body would give one empty line. It
  // becomes no lines instead.
  if (fields.Body.Lines.size() == 1 && fields.Body.Lines[0].empty()) fields.Body.Lines.clear();
  return fields;
}

void TMesgEditor::StoreMesg(TMimeMessage& message) {
  quenby::StoreMesg(Fields(), message);
}

void TMesgEditor::SaveAsEml(const std::string& path) {
  if (ReadOnly_) {
    // A received message is never rebuilt from what the pane shows.
    SaveWhole(path, Stored_.empty() ? Mesg_.Render() : Stored_);
    return;
  }
  // The fields go into Mesg_ first, so the file holds what the pane shows. After saving, the pane
  // counts as unmodified.
  StoreMesg(Mesg_);
  SaveMesgToFile(&Mesg_, path);
  SetModified(false);
}

void TMesgEditor::SaveAsText(const std::string& path) {
  SaveMesgAsText(path, Fields());
}

std::string TMesgEditor::AttachmentData(int index, std::string* name) const {
  // Does no bounds check; every caller checks index first. info.Part indexes Mesg_.Parts().
  const TAttachmentInfo& info = AttachmentInfo_[static_cast<std::size_t>(index)];
  if (name) *name = info.FileName;
  return Mesg_.Parts()[info.Part].Data;
}

void TMesgEditor::SaveAttachment(int index) {
  // Needs a dialog provider as well as an index in range.
  if (index < 0 || index >= static_cast<int>(AttachmentInfo_.size()) || !Dialogs_) return;
  std::string name;
  const std::string data = AttachmentData(index, &name);
  // The proposed path is the attachment's name inside the last folder used.
  const QString proposed = AttachmentDir_ + QString::fromStdString(name);
  const QString path =
      Dialogs_->SaveFile(this, Wide(CommonText(u"SaveFile")), QString(), proposed, QString());
  if (path.isEmpty()) return;
  // The chosen folder becomes the start for the next dialog.
  AttachmentDir_ = QFileInfo(path).absolutePath() + QLatin1Char('/');
  SaveWhole(path.toStdString(), data);
}

void TMesgEditor::AddAttachment() {
  if (ReadOnly_ || !Dialogs_) return;
  const QString path =
      Dialogs_->OpenFile(this, Wide(CommonText(u"OpenFile")), QString(), AttachmentDir_);
  if (path.isEmpty()) return;
  const QFileInfo file(path);
  AttachmentDir_ = file.absolutePath() + QLatin1Char('/');
  // The whole file is read into memory and attached under its bare file name.
  Mesg_.AddAttachment(file.fileName().toStdString(), ReadRegularFile(path.toStdString()));
  // The list data is rebuilt from the message, so list entries and parts stay in step.
  AttachmentInfo_ = MesgAttachments(Mesg_);
  ReloadAttachments();
  // Selects the attachment just added, which is the last entry.
  Attachments_->setCurrentRow(Attachments_->count() - 1);
  // The body document's flag records the change, since IsModified has no separate attachment flag.
  Body_->document()->setModified(true);
}

void TMesgEditor::DeleteAttachment(int index) {
  if (ReadOnly_ || index < 0 || index >= static_cast<int>(AttachmentInfo_.size())) return;
  Mesg_.DeleteAttachment(static_cast<std::size_t>(index));
  AttachmentInfo_ = MesgAttachments(Mesg_);
  ReloadAttachments();
  Body_->document()->setModified(true);
}

void TMesgEditor::OpenAttachment(int index) {
  if (index < 0 || index >= static_cast<int>(AttachmentInfo_.size())) return;
  std::string name;
  const std::string data = AttachmentData(index, &name);
  // The associated program gets a copy in the private temporary folder.
  const std::string path = TempFolder() + name;
  SaveWhole(path, data);
  // The associated program is started only after the copy has been written whole.
  ShellOpen(path);
}

}  // namespace quenby
