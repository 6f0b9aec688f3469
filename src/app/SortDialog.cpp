#include "app/SortDialog.h"

#include "controls/Dialog.h"
#include "controls/MessageForm.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/GlobStrings.h"
#include "settings/Persistent.h"

namespace quenby {

namespace {

// The dialog edits a copy of the two settings, bound by their property
// names for captions and hints; the view takes both at once afterwards,
// where its own setters would re-sort once each.
struct TSortChoice : TPersistent {
  TMessageSort MessageSort = msSubject;
  bool InvertSort = false;

  static const TClassInfo& StaticInfo() {
    using B = TClassBuilder<TSortChoice>;
    static const TOrdinalType sortType = TOrdinalType::Enumeration(
        {"msColumns", "msSubject", "msFrom", "msTo", "msDateSent", "msDateReceived"});
    static const TClassInfo info =
        B("TSortChoice", nullptr)
            .Enum("MessageSort", sortType, &TSortChoice::MessageSort, msSubject)
            .Boolean("InvertSort", &TSortChoice::InvertSort, 0)
            .Build();
    return info;
  }
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }
};

}  // namespace

bool EditMessageSort(TMesgListView* view) {
  if (!view) return false;
  TSortChoice choice;
  choice.MessageSort = view->MessageSort();
  choice.InvertSort = view->InvertSort();
  auto dialog = std::make_unique<TDialog>(ToQString(LangText(lang::mesg_sort::Title)),
                                          lang::mesg_sort::kSection, view->window());
  dialog->AddLabel(ToQString(LangText(lang::mesg_sort::Label)));
  dialog->AddRadio(choice, "MessageSort", 0);
  dialog->AddCheck(choice, "InvertSort");
  if (!TDialog::Execute(std::move(dialog))) return false;
  view->SetSortOrder(choice.MessageSort, choice.InvertSort);
  return true;
}

}  // namespace quenby
