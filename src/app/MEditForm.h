#pragma once
// The message window: one message pane filling the window. It shows a
// message opened from an explorer's list and steps through that list,
// writes new messages, opens message files and saves the message as .eml
// or as text. Only a window that shows a message file is kept across
// restarts, with its file.

#include <QMetaObject>
#include <QPointer>
#include <string>
#include <vector>

#include "app/CommonForm.h"
#include "app/ExplorerKind.h"
#include "app/TriForm.h"
#include "model/mail/qt/MesgListView.h"

namespace quenby {

class TMesgEditor;
class TMesgItem;

class TMEditForm : public TCommonForm {
  Q_OBJECT

 public:
  TMEditForm(TManagerForm& manager, const TExplorerContext& context);

  std::string ClassName() const override { return "TMEditForm"; }
  // The Subject field.
  QString GetTaskCaption() const override;
  // A window showing a message file, and only one.
  bool IsSaved() const override;
  // An empty editable message in a new window bound to the same list.
  TTaskForm* NewWindow() override;
  bool CanClose() override { return MayReplaceMesg(); }
  void DefineIniProperties(TIniFiler& filer, bool reading) override;
  void UpdateActions() override;

  TMesgEditor* MesgPane() const { return Pane_; }
  TMesgListView* MesgList() const { return MesgList_; }
  // The list stepped through; the window forgets it when it is destroyed.
  void BindList(TMesgListView* list);

  // The kind of store the message came from.
  TMesgExplKind MesgExplKind() const { return Kind_; }
  void SetMesgExplKind(TMesgExplKind kind) { Kind_ = kind; }
  // The message file shown, or the one the message was last saved to.
  const std::string& FileName() const { return FileName_; }
  // Shows the message file (".eml" or ".msg" holding a mail message) and
  // takes its name; raises EStreamError naming path, the window unchanged.
  void LoadFile(const std::string& path);

  // Shows item; a message file's path becomes FileName, and the bound
  // list, when it holds item, counts and orders it anew. False when the
  // message could not be read (said to the user).
  bool ShowItem(TMesgItem* item);
  // The list's row above (-1) or below (1), shown here.
  void StepMessage(int step);
  void AskOpenFile();
  // Back to FileName for an editable message, else as SaveMessageAs.
  // False when nothing was saved.
  bool SaveMessage();
  // Asks for a name: ".txt" writes the text (and gives false, the message
  // still unsaved); any other name is written as ".eml".
  bool SaveMessageAs();
  // An editable message changed: asks whether to save it first. False
  // keeps it (cancelled, or the save failed).
  bool MayReplaceMesg();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void NewExplorerWindow();
  void ShowSelectedMessage();
  bool WriteEml(const std::string& path);
  void Shown();

  TExplorerContext Context_;
  TMesgEditor* Pane_ = nullptr;
  QPointer<TMesgListView> MesgList_;
  std::vector<QMetaObject::Connection> ListLinks_;
  TMesgExplKind Kind_ = ekNone;
  std::string FileName_;
};

// The folder a message window last saved to in this run, where the next
// new message's save dialog starts; shared by the message windows.
QString& LastMesgSaveFolder();
// Registers the window class with the manager; context must outlive it.
void RegisterMessageWindow(TManagerForm& manager, const TExplorerContext& context);
// Creates, places and shows a message window with an empty message.
TMEditForm* NewMessageWindow(TManagerForm& manager, const TExplorerContext& context);
// A file (not a folder) named ".eml" or ".msg" in any case.
bool IsMessageFilePath(const std::string& path);
// A new message window showing the file; null when it cannot be shown,
// which is said with the file's name and the cause.
TMEditForm* OpenMessageFile(TManagerForm& manager, const TExplorerContext& context,
                            const std::string& path);

}  // namespace quenby
