#include "app/ViewsDialog.h"

#include "app/TriForm.h"
#include "controls/Dialog.h"
#include "controls/MessageForm.h"
#include "settings/GlobStrings.h"
#include "settings/Persistent.h"

namespace quenby {

namespace {

// A copy of the window's views, published for the check boxes' captions
// and hints; the window takes them only on OK.
struct TViews : TPersistent {
  bool ShowTree = false;
  bool ShowEditor = false;
  bool ShowStatusBar = false;

  static const TClassInfo& StaticInfo() {
    using B = TClassBuilder<TViews>;
    static const TClassInfo info = B("TViews", nullptr)
                                       .Boolean("ShowTree", &TViews::ShowTree, 1)
                                       .Boolean("ShowEditor", &TViews::ShowEditor, 1)
                                       .Boolean("ShowStatusBar", &TViews::ShowStatusBar, 1)
                                       .Build();
    return info;
  }
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }
};

}  // namespace

bool EditViews(TTaskForm& window) {
  auto* explorer = dynamic_cast<TTriForm*>(&window);
  TViews views;
  views.ShowStatusBar = window.ShowStatusBar();
  auto dialog = std::make_unique<TDialog>(ToQString(LangText(lang::m_dialogs::ViewsTitle)),
                                          lang::m_dialogs::kSection, &window);
  if (explorer) {
    views.ShowTree = explorer->ShowTree();
    views.ShowEditor = explorer->ShowEditor();
    // A disabled box writes nothing back.
    dialog->AddCheck(views, "ShowTree")->setEnabled(ExplKindMayHaveTree(explorer->MesgExplKind()));
    dialog->AddCheck(views, "ShowEditor");
  }
  // Its caption key is spelt so; property names match in any case.
  dialog->AddCheck(views, "ShowStatusbar");
  const bool ok = TDialog::Execute(std::move(dialog));
  if (ok) {
    window.SetShowStatusBar(views.ShowStatusBar);
    if (explorer) {
      explorer->SetShowTree(views.ShowTree);
      explorer->SetShowEditor(views.ShowEditor);
    }
  }
  if (explorer) explorer->Layout();
  return ok;
}

}  // namespace quenby
