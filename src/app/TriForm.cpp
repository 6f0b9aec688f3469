/*
 * Runs one explorer window: a message list with a search field above it, an optional folder tree,
 * an optional message pane, a load progress bar and a speech helper, all driven by a store object
 * made for the chosen explorer kind. SetMesgExplKind swaps the store. It detaches the list, asks
 * the kind's registered factory for a new store, hands the list that store's collection, hooks the
 * store's callbacks and builds the tree. OpenLocation and AskOpenFile then point the collection at
 * a path, and LocationChanged shows or frees the tree, lays out and renumbers windows. Callbacks
 * from the list keep the status bar, the action states and the search in step. DefineIniProperties
 * must restore the kind before the list's settings and the location.
 */
#include "app/TriForm.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <algorithm>

#include "app/ColumnEditor.h"
#include "app/ExplorerSearch.h"
#include "app/ExplorerSpeech.h"
#include "app/KindChooser.h"
#include "app/LoadProgressBar.h"
#include "app/MEditForm.h"
#include "app/MailerApp.h"
#include "app/ManagerForm.h"
#include "app/MesgEditor.h"
#include "app/OpenPath.h"
#include "app/SortDialog.h"
#include "app/StoreDialogs.h"
#include "app/TriLayout.h"
#include "app/ViewsDialog.h"
#include "controls/ActionRouter.h"
#include "controls/EditCommands.h"
#include "controls/FileError.h"
#include "controls/GlobDataModule.h"
#include "controls/MessageForm.h"
#include "controls/ShellOpen.h"
#include "model/FastMemoryStream.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/FolderTreeView.h"
#include "model/mail/qt/MesgDragService.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/FileDialogFilter.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/IniFiler.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"
#include "settings/SafeFileWriter.h"
#include "settings/StreamErrorText.h"
#include "speech/SpeechOptions.h"
#include "stores/DigestParser.h"
#include "stores/UnixMesgItems.h"

namespace quenby {

namespace {

// How long the status bar says where an export went.
constexpr int kExportNoticeMs = 10000;

// Writes the exact spelling that ReadBool compares against, so a value written here reads back as
// the same bool.
std::string BoolText(bool value) {
  return value ? "True" : "False";
}

// A missing or empty value gives fallback. Any other text reads true only if it equals "True" in
// any case, so "yes" reads false even when fallback is true.
bool ReadBool(const TIniFiler& filer, std::string_view key, bool fallback) {
  const std::string text = filer.ReadValue(key);
  if (text.empty()) return fallback;
  return QString::fromStdString(text).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// The kind's caption from the explorer-type language section; GetTaskCaption uses it when there is
// no file name to show.
QString KindText(TMesgExplKind kind) {
  return ToQString(SectionTextByName(kind, lang::mesg_expl_type::kSection));
}

// Only the last path component, so "/home/x/in.mbx" gives "in.mbx"; an empty path gives an empty
// string.
QString FileNameOnly(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName();
}

}  // namespace

// Total count and unseen-flag count of the collection; with no store the status bar shows 0 and 0.
std::pair<int, int> StatusCounts(const TMesgItems* items) {
  if (!items) return {0, 0};
  return {items->Count(), items->FlagCount(TFlagCounter::Unseen)};
}

// AskOpenFile compares these results, not the window kinds: a mailbox picked in a Eudora window
// maps to ekUnixBox on both sides and opens in place.
TMesgExplKind ReaderKind(TMesgExplKind kind) {
  return kind == ekEudora ? ekUnixBox : kind;
}

// Decides from the file system alone. A directory is Outlook when it holds a file named
// folders.dbx in any case, otherwise a folder of message files. A path that does not exist is not
// a directory, so its suffix decides.
TMesgExplKind ExplKindOfPath(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (info.isDir()) {
    // A copied store may spell it "Folders.dbx".
    for (const QString& name : QDir(info.filePath()).entryList(QDir::Files))
      if (name.compare(QLatin1String("folders.dbx"), Qt::CaseInsensitive) == 0) return ekOutlook;
    return ekEmlFiles;
  }
  // The suffix is lowered, so "INBOX.DBX" matches; it is the text after the last dot, so
  // "a.tar.dbx" gives "dbx".
  const QString suffix = info.suffix().toLower();
  if (suffix == QLatin1String("dbx")) return ekOutlook;
  // A message file opens its folder.
  if (suffix == QLatin1String("eml") || suffix == QLatin1String("msg")) return ekEmlFiles;
  // Anything else, including a file with no suffix, is read as a Unix mailbox.
  return ekUnixBox;
}

// The list is built first because the search, the progress bar and the speech helper all capture
// it. Every callback here captures this, so none may run after the window is destroyed.
TTriForm::TTriForm(TManagerForm& manager, const TExplorerContext& context)
    : TCommonForm(manager), Context_(context) {
  setObjectName(QStringLiteral("TriForm"));
  // Parented to the window for now and moved under the central widget once that exists below.
  MesgList_ = new TMesgListView(this);
  MesgList_->setObjectName(QStringLiteral("MesgList"));
  // Called under the collection's read lock.
  MesgList_->OnSelectMesg = [this](TMesgListView*, TMesgItem* item) { ShowSelected(item); };
  MesgList_->OnOpenMesg = [this](TMesgListView*, TMesgItem* item) { OpenItem(item); };
  // Fired when the list's rows change: the counts, the action states and the search's view of the
  // list are refreshed together.
  MesgList_->OnItemsChanged = [this] {
    UpdateStatusBar();
    UpdateActions();
    if (Search_) Search_->ListChanged();
  };
  MesgList_->OnStatusText = [this](const QString& text) { StatusText(text); };
  // A loader merged a batch: the counts and the folder's unread count move.
  MesgList_->OnUpdateStatus = [this] { UpdateStatusBar(); };
  // The message shown is gone and nothing took its place.
  MesgList_->OnCurrentGone = [this] {
    if (Pane_) Pane_->ClearMesg();
    UpdateActions();
  };
  // The list shares the options pointer, which may be null.
  MesgList_->FindOptions = Context_.Options;
  // A key pressed right after a click must find the actions already
  // following the new selection, not the timer's last look.
  connect(MesgList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [] { ActionRouter().UpdateActions(); });
  // The central widget holds the tree, the search field, the list and the pane, all placed by hand
  // in Layout.
  setCentralWidget(new QWidget(this));
  MesgList_->setParent(centralWidget());
  // With no store the bar gets an empty progress value instead of a collection's.
  Progress_ = new TLoadProgressBar(statusBar(), [this] {
    TMesgItems* items = Items();
    return items ? items->LoadProgress() : TMesgItems::TLoadProgress{};
  });
  // The search reads its source from the current store's collection and gets an empty source while
  // the kind has no store.
  Search_ = new TExplorerSearch(centralWidget(), statusBar(), *MesgList_, [this] {
    TMesgItems* items = Items();
    return items ? Store_->SearchSource(*items) : TExplorerStore::TSearchSource{};
  });
  // Search messages stay on the status bar for the same ten seconds as export notices.
  Search_->OnMessage = [this](const QString& text) {
    statusBar()->showMessage(text, kExportNoticeMs);
  };
  BuildMenus();
  // Speech gets a getter, not the pane itself, because SetShowEditor creates and deletes the pane.
  // The dynamic_cast gives null when there are no options or their speech options are another
  // type.
  Speech_ = std::make_unique<TExplorerSpeech>(
      *this, *MesgList_, [this] { return Pane_ ? Pane_->Widget() : nullptr; },
      Context_.Options ? dynamic_cast<TSpeechOptions*>(Context_.Options->SpeechOptions())
                       : nullptr);
  InitCommonMenus();
  // Pane_ is still null, so this creates the message editor pane and lays the window out.
  SetShowEditor(true);
  resize(800, 600);
}

// The order of teardown matters: each step frees something that a later member still points at.
TTriForm::~TTriForm() {
  // Goes first because it holds the list and the pane getter.
  Speech_.reset();
  // Its indexing thread ends before the list goes.
  delete Search_;
  Search_ = nullptr;
  // The tree is linked to the collection, and the collection to the list.
  FreeTree();
  // Nulling it makes Layout return at its guard if anything calls it during teardown.
  delete MesgList_;
  MesgList_ = nullptr;
}

// UpdateActions finds actions with findChild by the same names used here, so a renamed action must
// change in both places.
void TTriForm::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = AddMenu(nullptr, "mFile");
  QMenu* fileNew = AddMenu(file, "mFileNew");
  connect(AddAction(fileNew, "ANewMessage", QKeySequence(QStringLiteral("Ctrl+N"))),
          &QAction::triggered, this, [this] { OpenInMessageWindow(nullptr); });
  connect(AddAction(fileNew, "mFileNewExpl", QKeySequence(QStringLiteral("Alt+N"))),
          &QAction::triggered, this, [this] { NewWindow(); });
  connect(AddAction(file, "AOpenFile", QKeySequence(QStringLiteral("Ctrl+O"))), &QAction::triggered,
          this, &TTriForm::AskOpenFile);
  connect(AddAction(file, "MExportToMBox"), &QAction::triggered, this, &TTriForm::ExportToMailbox);
  file->addSeparator();
  AddAction(file, "mSaveWindowsAndExit");
  AddAction(file, "mExit");

  AddEditMenu();

  QMenu* view = AddMenu(nullptr, "ViewMenu");
  // Each dialog's result is passed to SaveIf; EditViews, for one, returns true only on OK.
  connect(AddAction(view, "mColumns"), &QAction::triggered, this,
          [this] { SaveIf(EditColumns(*MesgList_)); });
  connect(AddAction(view, "mMesgSort"), &QAction::triggered, this,
          [this] { SaveIf(EditMessageSort(MesgList_)); });
  connect(AddAction(view, "mViews"), &QAction::triggered, this,
          [this] { SaveIf(EditViews(*this)); });
  connect(AddAction(view, "mMesgSource"), &QAction::triggered, this, &TTriForm::ChooseSource);
  view->addSeparator();
  // SelectRelative ignores a step past either end of the list.
  connect(AddAction(view, "APrevMesg", QKeySequence(QStringLiteral("Ctrl+,"))), &QAction::triggered,
          this, [this] { SelectRelative(-1); });
  connect(AddAction(view, "aNextMesg", QKeySequence(QStringLiteral("Ctrl+."))), &QAction::triggered,
          this, [this] { SelectRelative(1); });
  view->addSeparator();
  connect(AddAction(view, "ASearchField", QKeySequence(QStringLiteral("Ctrl+Shift+F"))),
          &QAction::triggered, this, [this] {
            // Focus comes first, then select all, so typing replaces the previous search text.
            Search_->Field()->setFocus(Qt::ShortcutFocusReason);
            Search_->Field()->selectAll();
          });

  QMenu* speak = AddMenu(nullptr, "SpeakMenu");
  // An empty key string gives an empty QKeySequence, so the first two entries have no shortcut.
  const std::pair<const char*, const char*> speakItems[] = {
      {"ASpeechEngines", ""},          {"AFieldsToSpeech", ""},
      {"AStartSpeak", "Ctrl+Shift+S"}, {"AStopSpeak", "Ctrl+Shift+O"},
      {"APauseSpeak", "Ctrl+Shift+P"}, {"AResumeSpeak", "Ctrl+Shift+R"}};
  for (const auto& [name, keys] : speakItems)
    AddAction(speak, name, QKeySequence(QString::fromLatin1(keys)), false);
  // Says why reading aloud cannot start, when it cannot.
  speak->addSeparator();
  AddAction(speak, "ASpeechState", {}, false)->setVisible(false);

  // Given a getter because the pane can be created and deleted while the window lives.
  AddOptionsWindowHelpMenus(Context_.Options, [this] { return Pane_; });
}

// The list always holds some collection object, but with no store this returns null; callers test
// Items(), not the list.
TMesgItems* TTriForm::Items() const {
  return Store_ ? &MesgList_->MesgItems() : nullptr;
}

// Empty when the kind has no store.
std::string TTriForm::Location() const {
  TMesgItems* items = Items();
  return items ? Store_->Location(*items) : std::string();
}

bool TTriForm::Loading() const {
  TMesgItems* items = Items();
  return items && Store_->Loading(*items);
}

// Does nothing without a store or with an empty path; the store's tree-change result drives the
// rest.
void TTriForm::OpenLocation(const std::string& path) {
  TMesgItems* items = Items();
  if (!items || path.empty()) return;
  // Absolute: the location is saved, and a later start may run elsewhere.
  LocationChanged(Store_->SetLocation(*items, AbsolutePath(path)));
}

// Clearing ErrorReported_ lets the new location report its own first error. MakeTree does nothing
// when a tree exists, so Show keeps an existing tree. Layout follows because the tree may have
// appeared or gone, and windows are renumbered because captions follow the location.
void TTriForm::LocationChanged(TExplorerStore::TTreeChange change) {
  ErrorReported_ = false;
  Search_->SourceChanged();
  switch (change) {
    case TExplorerStore::TTreeChange::Show: MakeTree(); break;
    case TExplorerStore::TTreeChange::Free: FreeTree(); break;
    case TExplorerStore::TTreeChange::Keep: break;
  }
  SetTabOrder();
  Layout();
  Manager().RenumberWindows();
  UpdateStatusBar();
}

void TTriForm::SetMesgExplKind(TMesgExplKind kind) {
  // Choosing the current kind or an out-of-range value does nothing, so reselecting a kind never
  // reloads it. ekNone is recorded without touching the store or the list.
  if (kind == Kind_ || kind < ekNone || kind >= kExplKindCount) return;
  Kind_ = kind;
  if (kind == ekNone) return;
  ErrorReported_ = false;
  // A Eudora window starts its file dialogs in the configured Eudora folder.
  if (kind == ekEudora && Context_.Options)
    MailboxFolder_ = QString::fromStdString(Context_.Options->EudoraFolder());
  // The tree goes before the old store because the tree is linked to that store's collection.
  FreeTree();
  if (Pane_) Pane_->ClearMesg();
  const TExplorerStoreFactory* factory = nullptr;
  if (Context_.Stores) {
    auto found = Context_.Stores->find(kind);
    if (found != Context_.Stores->end()) factory = &found->second;
  }
  // A kind without a store (Office Outlook, or one this build lacks)
  // shows an empty list.
  MesgList_->SetItems(nullptr);
  Search_->SourceChanged();
  // The factory returns a new store; assigning it destroys the previous one.
  Store_ = factory ? (*factory)() : nullptr;
  if (Store_) {
    MesgList_->SetItems(Store_->MakeCollection());
    MesgList_->StoreKind = static_cast<std::uint8_t>(ExplKindStoreKind(kind));
    // Without a drag service the list gets no drop setting.
    if (IMesgDragService* service = MesgDragService())
      service->SetDropTarget(*MesgList_, ExplKindAcceptsDrops(kind));
    Store_->OnFolderChanged = [this] {
      ErrorReported_ = false;
      Search_->SourceChanged();
      Manager().RenumberWindows();
      UpdateStatusBar();
    };
    Store_->OnStatusText = [this](const QString& text) { StatusText(text); };
    // Asked once the window is up, and only when nothing was opened
    // meanwhile: a restore or a given path sets the location first.
    Store_->OpenDefault(*Items(), Context_.Options, [this, store = Store_.get()] {
      QMetaObject::invokeMethod(
          this,
          [this, store] {
            if (Store_.get() == store && Location().empty()) AskOpenFile();
          },
          Qt::QueuedConnection);
    });
    // A new store shows its tree at first; DefineIniProperties may hide it afterwards.
    MakeTree();
  }
  Layout();
  SetTabOrder();
  Manager().RenumberWindows();
  UpdateStatusBar();
  UpdateActions();
}

// The list is unlinked first so it never reaches a freed tree. If the tree was deleted elsewhere,
// the QPointer is already null and the delete does nothing.
void TTriForm::FreeTree() {
  MesgList_->SetFolderTree(nullptr);
  delete Tree_.data();
  Tree_ = nullptr;
}

// Runs only with a store and no tree yet. The store may return no tree. qobject_cast gives null
// when the tree is not a TFolderTreeView, which leaves the list unlinked.
void TTriForm::MakeTree() {
  if (Tree_ || !Store_) return;
  Tree_ = Store_->MakeTree(centralWidget(), *Items());
  if (Tree_) {
    Tree_->setObjectName(QStringLiteral("TreePane"));
    Tree_->show();
    // A re-read folder list selects the list's message again through the link.
    MesgList_->SetFolderTree(qobject_cast<TFolderTreeView*>(Tree_.data()));
  }
}

// Showing can still leave no tree when the store makes none; ShowTree then reports false.
void TTriForm::SetShowTree(bool show) {
  if (show)
    MakeTree();
  else
    FreeTree();
  Layout();
  SetTabOrder();
}

void TTriForm::SetShowEditor(bool show) {
  // Asking for the current state does nothing, so the pane is never rebuilt in place.
  if (show == ShowEditor()) return;
  if (show) {
    auto* pane = new TMesgEditor(Context_.Options, Context_.Dialogs, centralWidget());
    pane->Init();
    Pane_ = pane;
    pane->show();
  } else {
    // Hiding deletes the pane's widget and forgets the pane.
    delete Pane_->Widget();
    Pane_ = nullptr;
  }
  Layout();
  SetTabOrder();
}

// Chains the widgets that exist in the order tree, field, list, pane, skipping absent ones:
// without a tree, Tab goes field, list, pane.
void TTriForm::SetTabOrder() {
  QWidget* previous = nullptr;
  for (QWidget* next : {Tree_.data(), static_cast<QWidget*>(Search_->Field()),
                        static_cast<QWidget*>(MesgList_), Pane_ ? Pane_->Widget() : nullptr}) {
    if (!next) continue;
    if (previous) setTabOrder(previous, next);
    previous = next;
  }
}

void TTriForm::Layout() {
  // Also guards against calls during construction and teardown, when members are not all set.
  if (!MesgList_ || !Search_ || !centralWidget()) return;
  // The central widget already lies between the tool bar and the status bar.
  const TTriLayout layout = TriLayout(centralWidget()->rect(), Tree_ != nullptr, Pane_ != nullptr);
  if (Tree_) Tree_->setGeometry(layout.Tree);
  // The search field tops the list's place.
  QRect list = layout.List;
  // Example: a 300-pixel list place with a 24-pixel field hint gives a 24-pixel field and 276
  // pixels of rows. A 10-pixel place gives the field all 10 and the list none.
  const int fieldHeight = std::min(list.height(), Search_->Field()->sizeHint().height());
  Search_->Field()->setGeometry(list.x(), list.y(), list.width(), fieldHeight);
  list.setTop(list.top() + fieldHeight);
  MesgList_->setGeometry(list);
  if (Pane_) Pane_->Widget()->setGeometry(layout.Pane);
  // Sized so a six-digit count, a colon and three more digits fit in the window's font.
  StatusPanel(1)->setMinimumWidth(
      QFontMetrics(font()).horizontalAdvance(QStringLiteral("000000:000")));
}

void TTriForm::resizeEvent(QResizeEvent* event) {
  TCommonForm::resizeEvent(event);
  Layout();
}

void TTriForm::contextMenuEvent(QContextMenuEvent* event) {
  // The window's pop-up menu is the shared text menu, for the control the
  // menu was asked over (a keyboard request comes from the focused one).
  QWidget* target = event->reason() == QContextMenuEvent::Keyboard
                        ? QApplication::focusWidget()
                        : childAt(mapFromGlobal(event->globalPos()));
  // Walks up the parents to the first widget offering edit or find commands. Reaching the window
  // itself falls back to the focused widget.
  while (target && target != this && !dynamic_cast<IEditCommands*>(target) &&
         !dynamic_cast<IFindCommands*>(target))
    target = target->parentWidget();
  if (target == this) target = QApplication::focusWidget();
  // Ignoring the event lets Qt pass it on when no menu was shown.
  if (!PopupTextEditFor(target, event->globalPos())) event->ignore();
}

void TTriForm::UpdateStatusBar() {
  TCommonForm::UpdateStatusBar();
  const auto [count, unseen] = StatusCounts(Items());
  // While a search narrows the list, the hits are counted against all.
  if (ShowStatusBar())
    StatusPanel(0)->setText(ToQString(
        MesgList_->RowFilterActive()
            ? FormatText(LangText(lang::search::HitCount),
                         {TFormatArg(MesgList_->Count()), TFormatArg(count), TFormatArg(unseen)})
            : FormatText(LangText(lang::mesg_expl::StatusBar),
                         {TFormatArg(count), TFormatArg(unseen)})));
  // The unread count goes to the tree's selected folder even while the status bar is hidden.
  if (Tree_ && Store_) Store_->SetSelectedUnread(Tree_, unseen);
  if (Progress_) Progress_->Watch();
}

QString TTriForm::GetTaskCaption() const {
  switch (Kind_) {
    // Outlook prefers the selected folder's name, then the file name, then the kind's caption.
    case ekOutlook: {
      if (Tree_ && Store_) {
        const QString name = Store_->SelectedFolderName(Tree_);
        if (!name.isEmpty()) return name;
      }
      const QString file = FileNameOnly(Location());
      return file.isEmpty() ? KindText(ekOutlook) : file;
    }
    case ekEudora:
    case ekUnixBox: return FileNameOnly(Location());
    // A folder of message files shows its whole path.
    case ekEmlFiles: return QString::fromStdString(Location());
    case ekVirtual: return KindText(ekVirtual);
    default: return {};
  }
}

// The pane is set before the kind, and the tree after it, because MakeTree needs the store. Only a
// folder of message files copies the location; other kinds are left to their store's default
// opening.
TTaskForm* TTriForm::NewWindow() {
  auto* window = new TTriForm(Manager(), Context_);
  window->SetShowEditor(ShowEditor());
  window->SetMesgExplKind(Kind_);
  window->SetShowTree(ShowTree());
  window->SetShowToolbar(ShowToolbar());
  window->SetShowStatusBar(ShowStatusBar());
  if (Kind_ == ekEmlFiles) window->OpenLocation(Location());
  Manager().PlaceNewWindow(window);
  window->show();
  Manager().RenumberWindows();
  return window;
}

void TTriForm::ShowSelected(TMesgItem* item) {
  // While a message is read aloud the pane keeps it.
  if (!item || !Pane_ || (Speech_ && Speech_->SpeechHoldsPane())) return;
  // When the pane took the message, its owner recounts, the row repaints and the counts refresh.
  if (ShowItemInPane(item, Pane_)) {
    item->MesgOwner()->Recount();
    MesgList_->MesgChanged(item);
    UpdateStatusBar();
  }
  UpdateActions();
}

void TTriForm::OpenItem(TMesgItem* item) {
  // No store means no collection, and so no lock to read under.
  if (!item || !Items()) return;
  bool digest;
  {
    // The lock covers only the subject read and is released before any window opens.
    TReadLock read(Items()->Lock());
    digest = IsDigestSubjectText(item->Subject());
  }
  if (!digest) {
    if (Context_.Options && Context_.Options->MessageEditorType == meExternal)
      OpenInExternalProgram(item);
    else
      OpenInMessageWindow(item);
    return;
  }
  // A digest opens in a new virtual-kind window whose store is given the digest message to split.
  auto* window = new TTriForm(Manager(), Context_);
  Manager().PlaceNewWindow(window);
  window->show();
  window->SetMesgExplKind(ekVirtual);
  window->SetShowEditor(ShowEditor());
  // Skipped when the virtual kind has no store.
  if (TMesgItems* parts = window->Items()) window->Store()->AddDigest(*parts, item);
  window->UpdateStatusBar();
}

// An item may only be given while a store exists, since its lock comes from Items(); the menu's
// new-message action passes null.
TMEditForm* TTriForm::OpenInMessageWindow(TMesgItem* item) {
  TMEditForm* window = NewMessageWindow(Manager(), Context_);
  window->BindList(MesgList_);
  window->SetMesgExplKind(Kind_);
  if (item) {
    TReadLock read(Items()->Lock());
    window->ShowItem(item);
  }
  return window;
}

void TTriForm::OpenInExternalProgram(TMesgItem* item) {
  try {
    TFastMemoryStream bytes;
    {
      // The message is written to memory under the read lock, and the file is written after the
      // lock is released.
      TReadLock read(Items()->Lock());
      item->SaveToStream(bytes);
    }
    // A new private file each time: the program it goes to may keep it open.
    const std::string path = CreatePrivateTempFile("quenbymail", ".eml");
    TSafeWriteOptions options;
    // No backup is kept because the path is a fresh file.
    options.Backup = false;
    SaveFileWhole(path, bytes.ToString(), options);
    ShellOpen(path);
  } catch (...) {
    ShowFailure(std::current_exception());
  }
}

// The folder is remembered even when the export is then refused because the list is loading. Rows
// are exported, so during a search only the hits are written.
void TTriForm::ExportToMailbox() {
  TMesgItems* items = Items();
  if (!items || !Context_.WriteMailbox || !Context_.Dialogs) return;
  const QString chosen = Context_.Dialogs->SaveFile(
      this, ToQString(CommonText(u"SaveFile")), ToQString(FileDialogFilter({u"mbx", u"all"})),
      MailboxFolder_.isEmpty() ? DefaultSaveFolder() : MailboxFolder_, QStringLiteral("mbox"));
  if (chosen.isEmpty()) return;
  MailboxFolder_ = QFileInfo(chosen).absolutePath();
  // A list still loading would export only what has arrived so far.
  if (Loading()) {
    ShowError(ToQString(LangText(lang::error::ExportWhileLoading)));
    return;
  }
  const QString named = MailboxExportName(chosen);
  const std::string path = named.toStdString();
  // Asks before replacing only when MailboxExportName changed the chosen name and a file of that
  // name exists.
  if (named != chosen && QFileInfo::exists(named) && !MayReplaceFile(path)) return;
  // Each message is held while it is written: a loader may delete it.
  const std::vector<TItemRef<TMesgItem>> held = MesgList_->RowItems();
  std::vector<const TMesgItem*> messages;
  for (const TItemRef<TMesgItem>& item : held) messages.push_back(item.get());
  try {
    Context_.WriteMailbox(messages, path);
  } catch (...) {
    ShowFileError(path, std::current_exception());
    return;
  }
  // Reports the message count and the path for ten seconds.
  statusBar()->showMessage(
      ToQString(FormatText(LangText(lang::mesg_expl::Exported),
                           {TFormatArg(static_cast<std::int64_t>(messages.size())),
                            TFormatArg(std::string_view(path))})),
      kExportNoticeMs);
}

void TTriForm::StatusText(const QString& text) {
  // Once per store: a damaged store reports an error for every bad message
  // of a load. The report names the file and the place when the
  // collection knows them.
  if (text.isEmpty() || ErrorReported_) return;
  ErrorReported_ = true;
  // A failure recorded by the collection is preferred to the text that was passed in.
  const std::optional<EStreamError> failure = Items() ? Items()->LoadFailure() : std::nullopt;
  ShowError(failure ? QString::fromStdString(StreamErrorText(*failure)) : text);
}

// Does nothing without a store, without dialogs, or when the store gives no file filter key.
void TTriForm::AskOpenFile() {
  TMesgItems* items = Items();
  if (!items || !Context_.Dialogs) return;
  const std::u16string key = Store_->OpenFilterKey();
  if (key.empty()) return;
  const std::string current = Store_->Location(*items);
  // The dialog starts in the folder of the current location when there is one.
  if (!current.empty()) MailboxFolder_ = QFileInfo(QString::fromStdString(current)).absolutePath();
  const QString chosen = Context_.Dialogs->OpenFile(
      this, ToQString(CommonText(u"OpenFile")), ToQString(FileDialogFilter({key, u"all"})),
      MailboxFolder_.isEmpty() ? DefaultOpenFolder() : MailboxFolder_);
  if (chosen.isEmpty()) return;
  MailboxFolder_ = QFileInfo(chosen).absolutePath();
  const std::string path = chosen.toStdString();
  // A file another kind of window reads (a mailbox chosen in an Outlook
  // Express window) opens in one of those: read here it was refused as
  // damaged, the store lost, and its name saved for the next start.
  if (ReaderKind(ExplKindOfPath(path)) != ReaderKind(Kind_)) {
    OpenPath(Manager(), Context_, path);
    return;
  }
  LocationChanged(Store_->OpenChosenFile(*items, path, Context_.Options));
}

void TTriForm::ChooseSource() {
  // Without options only the Outlook Express kind is offered; a window of no kind proposes
  // Outlook.
  const std::uint8_t available =
      Context_.Options ? Context_.Options->AvailableKinds() : kKindOutlookExpress;
  SetMesgExplKind(ChooseExplorerKind(Kind_ == ekNone ? ekOutlook : Kind_, available));
}

void TTriForm::SelectRelative(int step) {
  const int row = MesgList_->ItemIndex();
  const int next = row + step;
  // With no selection the row is -1 and nothing moves. In a 5-row list, step +1 from row 4 gives 5
  // and is ignored.
  if (row < 0 || next < 0 || next >= MesgList_->Count()) return;
  MesgList_->SetItemIndex(next);
  UpdateActions();
}

void TTriForm::UpdateActions() {
  const int row = MesgList_->ItemIndex();
  const int count = MesgList_->Count();
  auto enable = [this](const char* name, bool on) {
    if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(on);
  };
  enable("APrevMesg", count > 0 && row > 0);
  // With 5 rows, "next" is enabled on rows 0 to 3.
  enable("aNextMesg", count > 0 && row >= 0 && row < count - 1);
  // Outlook Express lists take no new messages.
  enable("ANewMessage", Items() && MesgList_->Modifiable());
  // Enabled only for stores that give an open filter, the same test AskOpenFile makes.
  enable("AOpenFile", Store_ && !Store_->OpenFilterKey().empty());
  enable("MExportToMBox", Items() && Context_.WriteMailbox);
  if (Speech_) Speech_->UpdateActions();
}

std::string TTriForm::LocationKey() const {
  // A collection with settings of its own writes them with the list.
  if (!Store_ || dynamic_cast<TPersistent*>(&MesgList_->MesgItems())) return {};
  return Store_->LocationKey();
}

void TTriForm::DefineIniProperties(TIniFiler& filer, bool reading) {
  // The kind comes before the views and the list: it makes the collection
  // whose location the list's settings then restore.
  if (reading) {
    // The pane is set first; the kind then makes the store and its collection.
    SetShowEditor(ReadBool(filer, "ShowEditor", true));
    // A missing or unknown name gives ekNone, which leaves the current store in place.
    SetMesgExplKind(ExplKindFromName(filer.ReadValue("MesgExplKind")).value_or(ekNone));
    SetShowToolbar(ReadBool(filer, "ShowToolbar", false));
    SetShowTree(ReadBool(filer, "ShowTree", true));
    SetShowStatusBar(ReadBool(filer, "ShowStatusBar", true));
    // Read after ShowTree, so the tree it fills exists.
    if (Tree_ && Store_) Store_->DefineTreeProperties(Tree_, filer, true);
    // The sort settings, the message to select, the columns, then where
    // the collection reads from.
    filer.ReadProperties(MesgList_);
    // The location is opened last, after the list's sort, selection and columns are restored.
    if (const std::string key = LocationKey(); !key.empty()) {
      const std::string location = filer.ReadValue(key);
      if (!location.empty()) OpenLocation(location);
    }
    Manager().RenumberWindows();
    return;
  }
  // Writes the same keys in the same order that the read branch reads them.
  filer.WriteValue("ShowEditor", BoolText(ShowEditor()));
  filer.WriteValue("MesgExplKind", ExplKindName(Kind_));
  filer.WriteValue("ShowToolbar", BoolText(ShowToolbar()));
  filer.WriteValue("ShowTree", BoolText(ShowTree()));
  filer.WriteValue("ShowStatusBar", BoolText(ShowStatusBar()));
  if (Tree_ && Store_) Store_->DefineTreeProperties(Tree_, filer, false);
  filer.WriteProperties(MesgList_);
  if (const std::string key = LocationKey(); !key.empty()) filer.WriteValue(key, Location());
}

// Wraps the program's own mailbox writer, so this context always offers the export.
TExplorerContext BuiltInExplorerContext(TOptions* options, IStoreDialogs* dialogs) {
  TExplorerContext context;
  context.Options = options;
  context.Stores = &BuiltInExplorerStores();
  context.Dialogs = dialogs;
  context.WriteMailbox = [](const std::vector<const TMesgItem*>& messages,
                            const std::string& path) { WriteMailbox(messages, path); };
  return context;
}

void RegisterExplorer(TManagerForm& manager, const TExplorerContext& context) {
  // The factory keeps context by reference, so each window made later copies whatever it holds at
  // that time.
  manager.RegisterWindowClass("TTriForm", [&context](TManagerForm& owner) -> TTaskForm* {
    return new TTriForm(owner, context);
  });
}

// Shown before the kind is set, so the store's default opening runs once the window is up.
TTriForm* NewExplorer(TManagerForm& manager, const TExplorerContext& context, TMesgExplKind kind) {
  auto* window = new TTriForm(manager, context);
  manager.PlaceNewWindow(window);
  window->show();
  window->SetMesgExplKind(kind);
  return window;
}

}  // namespace quenby
