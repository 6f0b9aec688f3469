/*
 * Runs a modal dialog with one radio button for each kind from ekOutlook up to kExplKindCount - 1,
 * where button k - 1 stands for kind k. Kinds that ExplKindOffered rejects are disabled. The
 * choice is read from a byte after the dialog closes; UINT8_MAX, the value for no button, is
 * passed on as -1.
 */
#include "app/KindChooser.h"

#include <QRadioButton>

#include "controls/Dialog.h"
#include "controls/MessageForm.h"
#include "settings/GlobStrings.h"

namespace quenby {

TMesgExplKind ChooseExplorerKind(TMesgExplKind preset, std::uint8_t availableKinds) {
  namespace keys = lang::mesg_expl_type;
  auto dialog = std::make_unique<TDialog>(ToQString(LangText(keys::Title)), keys::kSection);
  dialog->AddLabel(ToQString(LangText(keys::Label)));
  // No item, for ekNone, is a byte no item has.
  const std::int32_t presetItem = ExplKindChooserItem(preset);
  std::uint8_t item = presetItem < 0 ? UINT8_MAX : static_cast<std::uint8_t>(presetItem);
  TVarRadio* group = dialog->AddRadioFilled(
      item,
      [](QStringList& items) {
        for (std::int32_t k = ekOutlook; k < kExplKindCount; ++k)
          items << ToQString(SectionTextByName(k, keys::kSection));
      },
      -1);
  for (std::int32_t k = ekOutlook; k < kExplKindCount; ++k)
    group->Button(k - 1)->setEnabled(
        ExplKindOffered(static_cast<TMesgExplKind>(k), availableKinds));
  // A cancelled dialog returns the preset unchanged.
  if (!TDialog::Execute(std::move(dialog))) return preset;
  return ExplKindOfChooserItem(item == UINT8_MAX ? -1 : item, preset, availableKinds);
}

}  // namespace quenby
