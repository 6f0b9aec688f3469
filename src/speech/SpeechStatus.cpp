#include "speech/SpeechStatus.h"

#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/WideText.h"

namespace quenby {

std::u16string SpeechUnavailableReason(const TMultiSapiEngines& engines) {
  if (engines.Family() != efNone) return {};
  // A chosen voice of a family still probing is taken when it answers.
  if (!engines.Probed()) return LangText(lang::synth_dlg::Probing);
  std::vector<std::u16string> voices;
  engines.ListEngines(&voices);
  if (!voices.empty()) return LangText(lang::synth_dlg::NotChosen);
  std::u16string reasons;
  for (TEngineFamily family : {efSapi4, efSapi5}) {
    const std::string& error = engines.ProbeError(family);
    // A family this program was made without has nothing to say.
    if (error.empty() && !engines.Available(family)) continue;
    if (!reasons.empty()) reasons += u"; ";
    reasons += error.empty() ? LangText(lang::synth_dlg::NoVoice) : Utf8ToUtf16(error);
  }
  if (reasons.empty()) reasons = LangText(lang::synth_dlg::NoVoice);
  return FormatText(LangText(lang::synth_dlg::NoEngine), {reasons});
}

}  // namespace quenby
