/*
 * Registers TSpeechOptions' persisted fields on top of TMultiSapiEngines' class info, so the
 * engine name, speed, pitch and volume are saved together with the address, date, subject,
 * message-number and test-phrase options.
 */
#include "speech/SpeechOptions.h"

namespace quenby {

namespace {

const TOrdinalType& AddrOptionType() {
  // The names follow the enumerators of TAddrOption in their order, spelled exactly as those
  // enumerators are.
  static const TOrdinalType type = TOrdinalType::Enumeration({"oaNone", "aoRealName", "aoFull"});
  return type;
}

const TOrdinalType& SubjOptionType() {
  static const TOrdinalType type = TOrdinalType::Enumeration({"soNever", "soAlways", "soChanged"});
  return type;
}

}  // namespace

const TClassInfo& TSpeechOptions::StaticInfo() {
  using B = TClassBuilder<TSpeechOptions>;
  // The function-local static is built once, on the first call, and then shared.
  static const TClassInfo info = B("TSpeechOptions", &TMultiSapiEngines::StaticInfo())
                                     .Enum("FromAddr", AddrOptionType(), &TSpeechOptions::FromAddr)
                                     .Enum("ToAddr", AddrOptionType(), &TSpeechOptions::ToAddr)
                                     .Boolean("Date", &TSpeechOptions::Date)
                                     .Enum("Subj", SubjOptionType(), &TSpeechOptions::Subj)
                                     .Boolean("MesgNumber", &TSpeechOptions::MesgNumber)
                                     .WideString("TestPhrase", &TSpeechOptions::TestPhrase)
                                     .Build(true);
  return info;
}

}  // namespace quenby
