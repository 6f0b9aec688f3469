/*
 * Turns the argument list into a TCommandLine in one pass. The first non-option word picks the
 * verb from kVerbs, and later ones become operands. Each option is accepted only when the verb
 * seen so far allows it, so an option before the verb fails unless it is --help, -h or --version.
 * After the pass the operand count and each verb's needs are checked, and every rejection raises
 * EUsage naming the verb whose usage applies.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace quenby::cli {

namespace {

struct TVerbName {
  const char* Name;
  TVerb Verb;
  // The exact number of non-option words after the verb, STORE or FILE first.
  std::size_t Operands;
};

const TVerbName kVerbs[] = {
    {"folders", TVerb::Folders, 1}, {"dbx-records", TVerb::DbxRecords, 1},
    {"list", TVerb::List, 1},       {"show", TVerb::Show, 2},
    {"export", TVerb::Export, 1},   {"split-digest", TVerb::SplitDigest, 1},
    {"read", TVerb::Read, 2},       {"attachments", TVerb::Attachments, 2},
    {"speak", TVerb::Speak, 2},     {"search", TVerb::Search, 2},
};

bool WritesMessages(TVerb verb) {
  return verb == TVerb::Export || verb == TVerb::SplitDigest;
}

bool OverCollection(TVerb verb) {
  return verb == TVerb::List || verb == TVerb::Show || verb == TVerb::Export ||
         verb == TVerb::Read || verb == TVerb::Attachments || verb == TVerb::Speak ||
         verb == TVerb::Search;
}

// The verbs whose second operand is a message's key.
bool OfOneMessage(TVerb verb) {
  return verb == TVerb::Show || verb == TVerb::Read || verb == TVerb::Attachments ||
         verb == TVerb::Speak;
}

bool PrintsTable(TVerb verb) {
  return verb == TVerb::List || verb == TVerb::Search;
}

bool Speaks(TVerb verb) {
  return verb == TVerb::Speak;
}

// The options that take a value, as "--name VALUE" or "--name=VALUE"; each
// applies to the verbs it names.
struct TValueOption {
  std::string_view Name;
  bool (*Applies)(TVerb);
  std::string TCommandLine::*Target;
};

const TValueOption kValueOptions[] = {
    {"--eml", WritesMessages, &TCommandLine::EmlDir},
    {"--mbox", WritesMessages, &TCommandLine::MboxFile},
    {"--folder", OverCollection, &TCommandLine::Folder},
    {"--options", OverCollection, &TCommandLine::OptionsDir},
    {"--legacy-codepage", OverCollection, &TCommandLine::LegacyCodePage},
    {"--sort", PrintsTable, &TCommandLine::Sort},
    {"--charset", [](TVerb v) { return v == TVerb::Read; }, &TCommandLine::Charset},
    {"--save", [](TVerb v) { return v == TVerb::Attachments; }, &TCommandLine::SaveDir},
    {"--voice", Speaks, &TCommandLine::Voice},
    {"--wav", Speaks, &TCommandLine::WavFile},
};

std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  // Looping while from is at most the size keeps empty fields: "a,,b" gives a, empty, b; "a,"
  // gives a and empty; an empty text gives one empty field.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    fields.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return fields;
}

// The name and value of a value option at args[i] (which then moves past
// the value); nothing when args[i] is no value option of verb.
std::optional<std::pair<std::string, std::string>> ValueOf(TVerb verb,
                                                           const std::vector<std::string>& args,
                                                           std::size_t& i) {
  const std::string& arg = args[i];
  // Without '=' find returns npos, so the whole argument is the name.
  const std::string name = arg.substr(0, arg.find('='));
  const bool known =
      (name == "--fields" && PrintsTable(verb)) ||
      std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                  [&](const TValueOption& o) { return o.Name == name && o.Applies(verb); });
  if (!known) return std::nullopt;
  std::string value;
  // A name shorter than the argument means --name=VALUE. Otherwise the value is the next argument,
  // and i is left on it so the caller's loop skips it. "--name=" or a last argument without a
  // value both end empty and raise EUsage.
  if (name.size() < arg.size()) {
    value = arg.substr(name.size() + 1);
  } else if (++i < args.size()) {
    value = args[i];
  }
  if (value.empty()) throw EUsage(verb, name + " needs a value");
  return std::make_pair(name, value);
}

}  // namespace

std::string VerbName(TVerb verb) {
  for (const auto& v : kVerbs)
    if (v.Verb == verb) return v.Name;
  return {};
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  std::vector<std::string> operands;
  const TVerbName* verb = nullptr;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const TVerb current = verb ? verb->Verb : TVerb::None;
    // An empty word, a word without a leading dash, a lone "-" or anything after "--" is the verb
    // while none has been seen, else an operand.
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      if (verb) {
        operands.push_back(arg);
        continue;
      }
      // Verb names in kVerbs are distinct, so at most one entry matches.
      for (const auto& v : kVerbs)
        if (arg == v.Name) verb = &v;
      if (!verb) throw EUsage(TVerb::None, "unknown verb '" + arg + "'");
      line.Verb = verb->Verb;
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help" || arg == "-h") {
      line.Help = true;
    } else if (arg == "--version" && !verb) {
      line.Version = true;
    } else if (OverCollection(current) && arg == "--autorus") {
      line.AutoRus = true;
    } else if (PrintsTable(current) && arg == "--json") {
      line.Json = true;
    } else if (PrintsTable(current) && arg == "--invert") {
      line.Invert = true;
    } else if (current == TVerb::Read && arg == "--raw-body") {
      line.RawBody = true;
    } else if (const auto value = ValueOf(current, args, i)) {
      if (value->first == "--fields") {
        line.Fields = SplitFields(value->second);
      } else {
        // Option names are distinct, so exactly one target receives the value.
        for (const auto& o : kValueOptions)
          if (o.Name == value->first) line.*o.Target = value->second;
      }
    } else {
      throw EUsage(current, "unknown option '" + arg + "'");
    }
  }
  // Help and version skip the operand checks, so "quenby list --help" needs no STORE.
  if (line.Help || line.Version) return line;
  if (!verb) throw EUsage(TVerb::None, "no verb given");
  if (operands.size() != verb->Operands)
    throw EUsage(verb->Verb,
                 operands.size() < verb->Operands ? "missing operand" : "too many operands");
  // The count matched kVerbs above, and every entry there needs at least one operand, so
  // operands[0] exists.
  line.Input = operands[0];
  if (OfOneMessage(verb->Verb)) line.Key = operands[1];
  if (verb->Verb == TVerb::Search) {
    line.Query = operands[1];
    if (line.Query.find_first_not_of(" \t\r\n") == std::string::npos)
      throw EUsage(verb->Verb, "empty search");
  }
  // Equal emptiness means both or neither was given; exactly one of --eml and --mbox is required.
  if (WritesMessages(verb->Verb) && line.EmlDir.empty() == line.MboxFile.empty())
    throw EUsage(verb->Verb, VerbName(verb->Verb) + " needs either --eml DIR or --mbox FILE");
  return line;
}

}  // namespace quenby::cli
