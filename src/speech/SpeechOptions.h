#pragma once
// The speech settings of the process: the engine switch plus which message
// fields are read aloud and the engine dialog's test phrase. Saved in the
// section "SpeechOptions" of options.ini, enumerations by name.

#include "speech/MultiSapiEngines.h"

namespace quenby {

enum TAddrOption : std::int32_t { oaNone, aoRealName, aoFull };
enum TSubjOption : std::int32_t { soNever, soAlways, soChanged };

class TSpeechOptions : public TMultiSapiEngines {
 public:
  using TMultiSapiEngines::TMultiSapiEngines;

  static const TClassInfo& StaticInfo();
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }

  TAddrOption FromAddr = aoRealName;
  TAddrOption ToAddr = aoRealName;
  bool Date = true;
  TSubjOption Subj = soAlways;
  bool MesgNumber = true;
  std::u16string TestPhrase = u"1 2 3 sound check";
};

}  // namespace quenby
