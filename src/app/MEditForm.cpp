/*
 * A window for one message, shown in a TMesgEditor pane and taken either from an .eml or .msg file
 * or from an item of a bound explorer list. BindList ties the window to a list: previous and next
 * step through its rows, and the actions' enabled states follow its row inserts, row removals and
 * current-row changes. FileName_ and Kind_ record where the message came from. Save writes there,
 * and DefineIniProperties stores a file-backed window and restores it. The free functions open a
 * file in a new window, register the class so the manager can create it by name, and make an empty
 * new message.
 */
#include "app/MEditForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "app/ManagerForm.h"
#include "app/MesgEditor.h"
#include "app/StoreDialogs.h"
#include "app/ViewsDialog.h"
#include "controls/FileError.h"
#include "controls/FindRichEdit.h"
#include "controls/MessageForm.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "settings/FileDialogFilter.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/IniFiler.h"
#include "settings/LanguageKeys.h"
#include "settings/OptionsDialogs.h"
#include "stores/MesgFiles.h"
#include "text/MesgSave.h"
#include "text/MesgUtils.h"
#include "text/MimeMessage.h"

namespace quenby {

QString& LastMesgSaveFolder() {
  // Shared by every message window for the whole run; it stays empty until the first Save As, and
  // the default save folder is used until then.
  static QString folder;
  return folder;
}

TMEditForm::TMEditForm(TManagerForm& manager, const TExplorerContext& context)
    : TCommonForm(manager), Context_(context) {
  setObjectName(QStringLiteral("MEditForm"));
  Pane_ = new TMesgEditor(Context_.Options, Context_.Dialogs, this);
  Pane_->Init();
  setCentralWidget(Pane_);
  // Wide enough for a text of the form 000000:000 in the window's font.
  StatusPanel(1)->setMinimumWidth(
      QFontMetrics(font()).horizontalAdvance(QStringLiteral("000000:000")));
  BuildMenus();
  InitCommonMenus();
  Pane_->Body()->setFocus();
  resize(640, 560);
  // With no list bound yet, New Message, Previous and Next start disabled.
  UpdateActions();
}

void TMEditForm::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = AddMenu(nullptr, "mFile");
  QMenu* fileNew = AddMenu(file, "mFileNew");
  connect(AddAction(fileNew, "ANewMessage", QKeySequence(QStringLiteral("Ctrl+N"))),
          &QAction::triggered, this, [this] { NewWindow(); });
  connect(AddAction(fileNew, "mFileNewExpl", QKeySequence(QStringLiteral("Alt+N"))),
          &QAction::triggered, this, &TMEditForm::NewExplorerWindow);
  connect(AddAction(file, "mOpenFile", QKeySequence(QStringLiteral("Ctrl+O"))), &QAction::triggered,
          this, &TMEditForm::AskOpenFile);
  connect(AddAction(file, "mSave", QKeySequence(QStringLiteral("Ctrl+S"))), &QAction::triggered,
          this, &TMEditForm::SaveMessage);
  connect(AddAction(file, "mSaveAs"), &QAction::triggered, this, &TMEditForm::SaveMessageAs);
  file->addSeparator();
  AddAction(file, "mExit", QKeySequence(Qt::Key_Escape));

  AddEditMenu();

  QMenu* view = AddMenu(nullptr, "ViewMenu");
  connect(AddAction(view, "mViews"), &QAction::triggered, this,
          [this] { SaveIf(EditViews(*this)); });
  view->addSeparator();
  QAction* prev = AddAction(view, "APrevMesg");
  // Two shortcuts each, so either key pair steps.
  prev->setShortcuts(
      {QKeySequence(QStringLiteral("Alt+Up")), QKeySequence(QStringLiteral("Ctrl+,"))});
  connect(prev, &QAction::triggered, this, [this] { StepMessage(-1); });
  QAction* next = AddAction(view, "aNextMesg");
  next->setShortcuts(
      {QKeySequence(QStringLiteral("Alt+Down")), QKeySequence(QStringLiteral("Ctrl+."))});
  connect(next, &QAction::triggered, this, [this] { StepMessage(1); });

  AddOptionsWindowHelpMenus(Context_.Options, [this]() -> IMesgPane* { return Pane_; });
}

QString TMEditForm::GetTaskCaption() const {
  return Pane_->SubjectText();
}

bool TMEditForm::IsSaved() const {
  // A name alone is not enough: the kind must also be the file kind.
  return Kind_ == ekEmlFiles && !FileName_.empty();
}

TTaskForm* TMEditForm::NewWindow() {
  TMEditForm* window = NewMessageWindow(Manager(), Context_);
  // The new window shares the list and the kind, so it can step through the same rows.
  window->BindList(MesgList_);
  window->SetMesgExplKind(Kind_);
  return window;
}

void TMEditForm::NewExplorerWindow() {
  // Another explorer like the one the message came from.
  if (MesgList_)
    if (auto* owner = qobject_cast<TTaskForm*>(MesgList_->window())) {
      owner->NewWindow();
      return;
    }
  NewExplorer(Manager(), Context_, Kind_);
}

void TMEditForm::BindList(TMesgListView* list) {
  // Rebinding the same list neither rewires nor refreshes the actions.
  if (list == MesgList_) return;
  // Drops every link to the previous list, so its signals no longer reach this window.
  for (const QMetaObject::Connection& link : ListLinks_) disconnect(link);
  ListLinks_.clear();
  MesgList_ = list;
  if (list) {
    // Stepping follows the list's rows and selection, also while it loads.
    const auto update = [this] { UpdateActions(); };
    ListLinks_ = {
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, update),
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, update),
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, update),
        connect(list, &QObject::destroyed, this, update, Qt::QueuedConnection)};
  }
  UpdateActions();
}

void TMEditForm::UpdateActions() {
  // Without a list the row is -1 and the count 0, which disables both steps.
  const int row = MesgList_ ? MesgList_->ItemIndex() : -1;
  const int count = MesgList_ ? MesgList_->Count() : 0;
  auto enable = [this](const char* name, bool on) {
    if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(on);
  };
  enable("ANewMessage", MesgList_ != nullptr);
  enable("APrevMesg", count > 0 && row > 0);
  // With count 5, Next is on for rows 0 to 3 and off at row 4, while Previous is off only at row
  // 0.
  enable("aNextMesg", count > 0 && row >= 0 && row < count - 1);
}

void TMEditForm::Shown() {
  // Renumbers the windows and refreshes the status bar and the actions after each load or save.
  Manager().RenumberWindows();
  UpdateStatusBar();
  UpdateActions();
}

void TMEditForm::LoadFile(const std::string& path) {
  // The extension is checked before any bytes are read.
  if (!IsMessageFilePath(path))
    throw EStreamError(TStreamErrorKind::Stream, path, "not a message file (.eml, .msg)");
  std::string bytes = ReadRegularFile(path);
  // An Outlook .msg is a binary compound file, not a message to show.
  if (!LooksLikeMesg(bytes))
    throw EStreamError(TStreamErrorKind::Stream, path, "not a mail message");
  // Parsed aside: a failure leaves the pane and the name as they were.
  TMimeMessage message;
  message.Parse(bytes, false, path);
  Pane_->LoadMesg(message, std::move(bytes), false);
  // Stored as an absolute path, so a later save does not depend on the working folder.
  FileName_ = AbsolutePath(path);
  Kind_ = ekEmlFiles;
  Shown();
}

bool TMEditForm::ShowItem(TMesgItem* item) {
  if (!item) return false;
  // When the pane cannot show the item, nothing else changes and false is returned.
  if (!ShowItemInPane(item, Pane_)) return false;
  // Seen now, its attachments known: the bound list counts and orders it
  // anew, and its window shows the new unread count.
  if (MesgList_ && item->Owner() == &MesgList_->Items()) {
    item->MesgOwner()->Recount();
    MesgList_->MesgChanged(item);
    if (MesgList_->OnUpdateStatus) MesgList_->OnUpdateStatus();
  }
  // Save then writes back to the file the message came from.
  if (const auto* file = dynamic_cast<const TMesgFileItem*>(item))
    FileName_ = file->FullPath();
  else
    FileName_.clear();
  Shown();
  return true;
}

void TMEditForm::ShowSelectedMessage() {
  if (!MesgList_) return;
  const TItemRef<TVirtItem> ref = MesgList_->ItemAtRow(MesgList_->ItemIndex());
  auto* item = static_cast<TMesgItem*>(ref.get());
  if (!item) return;
  // The collection's read lock is held while the pane shows the item.
  TReadLock read(MesgList_->Items().Lock());
  ShowItem(item);
}

void TMEditForm::StepMessage(int step) {
  if (!MesgList_) return;
  const int row = MesgList_->ItemIndex();
  const int next = row + step;
  // Out-of-range steps return before MayReplaceMesg, so the user is asked about unsaved edits only
  // when a step can happen; for example, row 0 with step -1 returns at once.
  if (row < 0 || next < 0 || next >= MesgList_->Count() || !MayReplaceMesg()) return;
  MesgList_->SetItemIndex(next);
  ShowSelectedMessage();
}

void TMEditForm::AskOpenFile() {
  if (!Context_.Dialogs) return;
  const QString chosen = Context_.Dialogs->OpenFile(
      this, ToQString(CommonText(u"OpenFile")),
      ToQString(FileDialogFilter({u"eml", u"msg", u"all"})),
      FileName_.empty() ? DefaultOpenFolder() : QString::fromStdString(FileName_));
  // Returns on an empty choice or a refused replacement; a load failure is reported by
  // GuardedFileCall, and the pane keeps its message.
  if (chosen.isEmpty() || !MayReplaceMesg()) return;
  const std::string path = chosen.toStdString();
  GuardedFileCall(path, [&] { LoadFile(path); });
}

bool TMEditForm::WriteEml(const std::string& path) {
  // The name and the caption change only after a successful write.
  if (!GuardedFileCall(path, [&] { Pane_->SaveAsEml(path); })) return false;
  FileName_ = path;
  Shown();
  return true;
}

bool TMEditForm::SaveMessage() {
  // A received message is never written back over its own file: the
  // user names a file for its bytes.
  if (FileName_.empty() || Pane_->ReadOnly()) return SaveMessageAs();
  // Writes under the .eml form of the current name.
  return WriteEml(EmlFileName(FileName_));
}

bool TMEditForm::SaveMessageAs() {
  if (!Context_.Dialogs) return false;
  const QString proposed =
      FileName_.empty()
          ? QDir(LastMesgSaveFolder().isEmpty() ? DefaultSaveFolder() : LastMesgSaveFolder())
                .filePath(QString::fromStdString(
                    ProposedMesgFileName(Pane_->SubjectText().toStdU16String()) + ".eml"))
          : QString::fromStdString(EmlFileName(FileName_));
  const QString chosen = Context_.Dialogs->SaveFile(
      this, ToQString(CommonText(u"SaveFile")),
      ToQString(FileDialogFilter({u"eml", u"txt", u"all"})), proposed, QStringLiteral("eml"));
  if (chosen.isEmpty()) return false;
  // The folder is remembered as soon as it is chosen, even if the write then fails.
  LastMesgSaveFolder() = QFileInfo(chosen).absolutePath();
  const std::string path = chosen.toStdString();
  if (HasExtension(path, ".txt")) {
    // A text is no copy of the message: it stays unsaved.
    GuardedFileCall(path, [&] { Pane_->SaveAsText(path); });
    return false;
  }
  // The dialog asked about the name it gave; a name that still changes
  // here ("notes.v2", "x.msg") is asked about again before it is replaced.
  const std::string eml = EmlFileName(path);
  // Asked only when the .eml name differs from the chosen one and that file already exists.
  if (eml != path && std::filesystem::exists(eml) && !MayReplaceFile(eml)) return false;
  return WriteEml(eml);
}

bool TMEditForm::MayReplaceMesg() {
  // There is nothing to lose when the pane is read-only or unmodified.
  if (Pane_->ReadOnly() || !Pane_->IsModified()) return true;
  switch (AskYesNoCancel(ToQString(LangText(lang::mesg_expl::Confirm)))) {
    // Yes counts only if the save succeeds; a cancelled Save As keeps the message. No clears the
    // modified flag and lets it be replaced.
    case mrYes: return SaveMessage();
    case mrNo: Pane_->SetModified(false); return true;
    default: return false;
  }
}

void TMEditForm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open.
  if (!CanClose()) {
    event->ignore();
    return;
  }
  TCommonForm::closeEvent(event);
}

void TMEditForm::DefineIniProperties(TIniFiler& filer, bool reading) {
  // Writing stores the kind, and the file name only for the file kind.
  if (!reading) {
    filer.WriteValue("MesgExplKind", ExplKindName(Kind_));
    if (Kind_ == ekEmlFiles) filer.WriteValue("FileName", FileName_);
    return;
  }
  // An unknown or missing kind name becomes ekNone, and nothing more is read.
  Kind_ = ExplKindFromName(filer.ReadValue("MesgExplKind")).value_or(ekNone);
  if (Kind_ != ekEmlFiles) return;
  const std::string name = filer.ReadValue("FileName");
  // A file that is gone or no longer a message is reported by its name,
  // and the window is not restored.
  if (!name.empty() && !GuardedFileCall(name, [&] { LoadFile(name); })) throw ECancelled();
}

bool IsMessageFilePath(const std::string& path) {
  // A folder named like x.eml is rejected.
  return (HasExtension(path, ".eml") || HasExtension(path, ".msg")) &&
         !QFileInfo(QString::fromStdString(path)).isDir();
}

TMEditForm* OpenMessageFile(TManagerForm& manager, const TExplorerContext& context,
                            const std::string& path) {
  auto* window = new TMEditForm(manager, context);
  // A failed load is reported by its path, and the window is deleted before it is ever shown.
  if (!GuardedFileCall(path, [&] { window->LoadFile(path); })) {
    delete window;
    return nullptr;
  }
  manager.PlaceNewWindow(window);
  window->show();
  manager.RenumberWindows();
  return window;
}

void RegisterMessageWindow(TManagerForm& manager, const TExplorerContext& context) {
  // The context is captured by reference, so it must outlive the registration.
  manager.RegisterWindowClass("TMEditForm", [&context](TManagerForm& owner) -> TTaskForm* {
    return new TMEditForm(owner, context);
  });
}

TMEditForm* NewMessageWindow(TManagerForm& manager, const TExplorerContext& context) {
  auto* window = new TMEditForm(manager, context);
  // The empty message is set up before the window is placed and shown.
  window->MesgPane()->NewMesg();
  manager.PlaceNewWindow(window);
  window->show();
  manager.RenumberWindows();
  return window;
}

}  // namespace quenby
