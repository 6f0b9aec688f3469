// The edit actions and their router: against fake targets without focus,
// and on the offscreen platform with real focus changes, menus and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <string>

#include "controls/ActionRouter.h"
#include "controls/EditActions.h"
#include "controls/GlobDataModule.h"

namespace quenby {
namespace {

// Answers every query with its flag and logs each command it runs.
struct TAnswers {
  bool Copy = false, Cut = false, Paste = false, Delete = false, SelectAll = false;
  bool Undo = false, Redo = false, Search = false;
};

template <class Base>
class TLogging : public Base {
 public:
  TAnswers Can;
  std::string Log;
};

class TEditTarget : public TLogging<QWidget>, public IEditCommands {
 public:
  bool CanCopy() override { return Can.Copy; }
  void Copy() override { Log += "copy "; }
  bool CanCut() override { return Can.Cut; }
  void Cut() override { Log += "cut "; }
  bool CanPaste() override { return Can.Paste; }
  void Paste() override { Log += "paste "; }
  bool CanDelete() override { return Can.Delete; }
  void Delete() override { Log += "delete "; }
  bool CanSelectAll() override { return Can.SelectAll; }
  void SelectAll() override { Log += "selectall "; }
};

// An editor: edit and undo commands.
class TEditorTarget : public TEditTarget, public IUndoCommands {
 public:
  TEditorTarget() { setFocusPolicy(Qt::StrongFocus); }
  bool CanUndo() override { return Can.Undo; }
  void Undo() override { Log += "undo "; }
  bool CanRedo() override { return Can.Redo; }
  void Redo() override { Log += "redo "; }
};

// A list: edit and find commands.
class TListTarget : public TEditTarget, public IFindCommands {
 public:
  TListTarget() { setFocusPolicy(Qt::StrongFocus); }
  bool CanSearch() override { return Can.Search; }
  void Find() override { Log += "find "; }
  void FindNext() override { Log += "findnext "; }
};

// Each action's enabled and visible state as one text, in menu order:
// "E" enabled, "-" disabled, "h" hidden.
std::string States(const TEditActions& actions) {
  std::string states;
  for (QAction* action : actions.All())
    states += !action->isVisible() ? 'h' : action->isEnabled() ? 'E' : '-';
  return states;
}

class EditActions : public ::testing::Test {
 protected:
  EditActions() : Set(MakeEditActions(&Owner, TShortcutScope::Window)) {
    for (QAction* action : Set.All()) Router.AddAction(action);
  }
  QObject Owner;
  TEditActions Set;
  TActionRouter Router;
};

struct TStateCase {
  const char* Name;
  const char* Kind;  // "editor", "list", "plain" or "none"
  TAnswers Can;
  const char* Expected;  // undo redo cut copy paste delete selectall find searchagain
};

class EditActionStates : public EditActions, public ::testing::WithParamInterface<TStateCase> {};

TEST_P(EditActionStates, FollowTheTargetsAnswers) {
  const TStateCase& c = GetParam();
  TEditorTarget editor;
  TListTarget list;
  QWidget plain;
  QObject* target = nullptr;
  if (std::string(c.Kind) == "editor") target = &editor;
  if (std::string(c.Kind) == "list") target = &list;
  if (std::string(c.Kind) == "plain") target = &plain;
  editor.Can = list.Can = c.Can;
  Router.UpdateActions(target);
  EXPECT_EQ(States(Set), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, EditActionStates,
    ::testing::Values(
        // A read-only editor with a selection: only copy (and select all).
        TStateCase{"ReadOnlyEditor", "editor", {.Copy = true, .SelectAll = true}, "---E--E--"},
        TStateCase{"EditorWithUndo",
                   "editor",
                   {.Copy = true, .Cut = true, .Paste = true, .Delete = true, .Undo = true},
                   "E-EEEE---"},
        TStateCase{"EditorCanRedo", "editor", {.Redo = true}, "-E-------"},
        // The list: undo and redo hidden, find follows CanSearch.
        TStateCase{
            "List", "list", {.Delete = true, .SelectAll = true, .Search = true}, "hh---EEEE"},
        TStateCase{"EmptyList", "list", {}, "hh-------"},
        // A control with none of the interfaces, and no control at all.
        TStateCase{"PlainControl", "plain", {.Copy = true}, "hh-------"},
        TStateCase{"NoTarget", "none", {}, "hh-------"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(EditActions, ExecuteRunsTheCommandOfTheTargetGiven) {
  TEditorTarget editor;
  TListTarget list;
  for (QAction* action : Set.All()) {
    Router.Execute(action, &editor);
    Router.Execute(action, &list);
  }
  EXPECT_EQ(editor.Log, "undo redo cut copy paste delete selectall ");
  EXPECT_EQ(list.Log, "cut copy paste delete selectall find findnext ");
  QWidget plain;
  EXPECT_FALSE(Router.Execute(Set.Copy, &plain));
  EXPECT_FALSE(Router.Execute(Set.Copy, nullptr));
}

// A window as the program has them: two controls that take part, one that
// does not, the window's own set in its menu bar.
class RoutedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Set = MakeEditActions(&Window, TShortcutScope::Window);
    QMenu* edit = Window.menuBar()->addMenu(QStringLiteral("Edit"));
    AddEditMenuItems(edit, Set, true);
    for (QAction* action : Set.All()) ActionRouter().AddAction(action);
    ActionRouter().AddMenu(edit);
    auto* central = new QWidget(&Window);
    Editor = new TEditorTarget;
    Editor->setParent(central);
    List = new TListTarget;
    List->setParent(central);
    List->move(0, 40);
    Plain = new QLineEdit(central);
    Plain->move(0, 80);
    Window.setCentralWidget(central);
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  }
  void Focus(QWidget* widget) {
    widget->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }));
  }

  QMainWindow Window;
  TEditActions Set{};
  TEditorTarget* Editor = nullptr;
  TListTarget* List = nullptr;
  QLineEdit* Plain = nullptr;
};

TEST_F(RoutedWindow, FocusChangesShowAndHideUndoAndRedo) {
  Editor->Can.Undo = true;
  Editor->Can.Copy = true;
  List->Can.SelectAll = true;
  List->Can.Search = true;
  Focus(Plain);
  Focus(Editor);
  EXPECT_EQ(States(Set), "E--E-----");
  Focus(List);
  EXPECT_EQ(States(Set), "hh----EEE");
  Focus(Plain);
  EXPECT_EQ(States(Set), "hh-------") << "a control of none of the interfaces";
  Focus(Editor);
  EXPECT_EQ(States(Set), "E--E-----") << "back with the editor";

  // An answer that changed without a focus change shows on the timer.
  Editor->Can.Paste = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return Set.Paste->isEnabled(); }, 2000));
}

TEST_F(RoutedWindow, TheTargetIsResolvedWhenTheActionFires) {
  Editor->Can.Copy = List->Can.Copy = true;
  Focus(Editor);
  Focus(List);
  Set.Copy->trigger();
  EXPECT_EQ(Editor->Log, "");
  EXPECT_EQ(List->Log, "copy ");
}

TEST_F(RoutedWindow, TheWindowsShortcutsReachTheFocusedControl) {
  // The data module's set in a context menu: its keys are shown there but
  // must not make the window's keys ambiguous.
  QObject module;
  const TEditActions shared = MakeEditActions(&module, TShortcutScope::WidgetShortcuts);
  QMenu popup;
  AddEditMenuItems(&popup, shared, false);
  for (QAction* action : shared.All()) ActionRouter().AddAction(action);
  List->Can.SelectAll = List->Can.Delete = true;
  Focus(List);
  QTest::keyClick(List, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(List, Qt::Key_Delete);
  EXPECT_EQ(List->Log, "selectall delete ");
}

TEST_F(RoutedWindow, AContextMenuWorksOnTheControlItWasOpenedFor) {
  Editor->Can.Copy = true;
  List->Can.Copy = false;
  Focus(List);
  QMenu popup;
  AddEditMenuItems(&popup, Set, false);
  bool enabledInMenu = false;
  QTimer::singleShot(0, &popup, [&] {
    enabledInMenu = Set.Copy->isEnabled();
    Set.Copy->trigger();
    popup.close();
  });
  ActionRouter().Popup(&popup, Editor, Window.mapToGlobal(QPoint(5, 5)));
  EXPECT_TRUE(enabledInMenu) << "updated for the editor, not the focused list";
  EXPECT_EQ(Editor->Log, "copy ");
  EXPECT_EQ(List->Log, "");
  EXPECT_FALSE(Set.Copy->isEnabled()) << "back with the focused list";
}

TEST_F(RoutedWindow, TheMenuBarTakingTheFocusKeepsTheControlAsTarget) {
  Focus(List);
  Window.menuBar()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Window.menuBar(); }));
  EXPECT_EQ(ActionRouter().Target(), List);
}

// Any other action goes to the nearest control that takes actions.
class TTargetEdit : public QLineEdit, public IActionTarget {
 public:
  int Executed = 0;
  bool ExecuteAction(QAction*) override { return ++Executed > 0; }
  bool UpdateAction(QAction* action) override {
    action->setEnabled(true);
    return true;
  }
};

TEST_F(RoutedWindow, PlainActionsOfTheDataModuleGoToAnActionTarget) {
  auto* edit = new TTargetEdit;
  edit->setParent(Window.centralWidget());
  edit->show();
  TGlobDataModule module;
  auto* property = new QAction(QStringLiteral("Property"), &module);
  module.AddAction(property);
  EXPECT_EQ(MainDataModule(), &module);
  EXPECT_EQ(FindAction<QAction>(), property);
  EXPECT_EQ(FindAction<TAEditCopy>(), nullptr);
  Focus(edit);
  property->trigger();
  EXPECT_EQ(edit->Executed, 1);
  EXPECT_TRUE(property->isEnabled());
  Focus(Plain);
  EXPECT_FALSE(property->isEnabled()) << "no control takes it";
  EXPECT_FALSE(ActionRouter().Execute(property, Plain));
}

}  // namespace
}  // namespace quenby
