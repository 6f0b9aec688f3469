/*
 * Builds and prints the message table for list and search. ListingOf resolves --fields and --sort
 * into a TListing before the store is opened. PrintListing resorts the items when asked, then
 * prints a header and one row per item under the items' read lock, skipping those an optional
 * filter rejects. Field names are first looked up among the tool's own fields, then among the list
 * view's columns, whose dates are rewritten in UTC.
 */
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>

#include "cli/Listing.h"
#include "cli/Tool.h"
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "model/MultiReadSync.h"
#include "model/mail/MailColumns.h"

namespace quenby::cli {
namespace {

// A local message date as ISO 8601 in UTC, so that the output does not
// depend on the machine's time zone; empty for no date.
std::string UtcText(TDateTime local) {
  // Zero stands for no date, and a NaN or infinite value is not one either.
  if (local == 0 || !std::isfinite(local)) return {};
  using namespace std::chrono;
  // The value counts days since 30 December 1899, with the time as the fraction; e.g. 1.5 gives
  // total 129600, days 1 and seconds 43200, which is 1899-12-31 12:00.
  const auto total = static_cast<std::int64_t>(std::llround(local * 86400.0));
  // Rounding down keeps seconds within 0..86399 before the epoch: total -3600 gives days -1 and
  // seconds 82800.
  const std::int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  const std::int64_t seconds = total - days * 86400;
  const year_month_day date(sys_days(year(1899) / December / 30) + std::chrono::days(days));
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(unsigned(date.month())) - 1;
  fields.tm_mday = static_cast<int>(unsigned(date.day()));
  fields.tm_hour = static_cast<int>(seconds / 3600);
  fields.tm_min = static_cast<int>(seconds / 60 % 60);
  fields.tm_sec = static_cast<int>(seconds % 60);
  // mktime reads the fields as local time and decides daylight saving itself; gmtime_r then spells
  // the same instant in UTC.
  fields.tm_isdst = -1;
  const std::time_t utc = std::mktime(&fields);
  std::tm out{};
  if (utc == -1 || !::gmtime_r(&utc, &out)) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &out) == 0) return {};
  return text;
}

std::string Person(std::string_view name, std::string_view address) {
  if (name.empty() || name == address) return std::string(address);
  if (address.empty()) return std::string(name);
  return std::string(name).append(" <").append(address).append(">");
}

std::string FlagLetters(TMesgFlags flags) {
  static constexpr struct {
    TMesgFlag Flag;
    char Letter;
  } kLetters[] = {
      {mfAttachment, 'A'}, {mfAnswered, 'R'}, {mfFlagged, 'F'}, {mfDraft, 'D'}, {mfSeen, 'S'}};
  std::string letters;
  // Letters follow the table's order, not the bits' order: a seen, flagged message gives "FS".
  for (const auto& l : kLetters)
    if (flags & l.Flag) letters += l.Letter;
  return letters;
}

const std::vector<TListField>& OwnFields() {
  static const std::vector<TListField> fields = {
      {"key", [](const TMesgItem& m) { return TField::OfLine(m.GetKey()); }},
      {"date", [](const TMesgItem& m) { return TField::OfLine(UtcText(m.DateSent)); }},
      {"from",
       [](const TMesgItem& m) { return TField::OfLine(Person(m.FromRealName(), m.FromEMail())); }},
      {"to",
       [](const TMesgItem& m) { return TField::OfLine(Person(m.ToRealName(), m.ToEmail())); }},
      {"subject", [](const TMesgItem& m) { return TField::OfLine(std::string(m.Subject())); }},
      {"size", [](const TMesgItem& m) { return TField::OfInteger(m.Size); }},
      {"flags", [](const TMesgItem& m) { return TField::OfLine(FlagLetters(m.Flags)); }},
  };
  return fields;
}

std::optional<TMailColumnType> ColumnNamed(const std::string& name) {
  // A field or sort name is looked up with "mc" put before it.
  return MailColumnFromName("mc" + name);
}

// Dates in UTC as the tool's own; flags as 0 or 1 and the priority as its
// X-Priority number, where the list view shows icons.
TField ColumnField(const TMesgItem& item, TMailColumnType type) {
  static constexpr struct {
    TMailColumnType Type;
    TMesgFlag Flag;
  } kFlags[] = {{mcAttachment, mfAttachment},
                {mcSeen, mfSeen},
                {mcDraft, mfDraft},
                {mcAnswered, mfAnswered},
                {mcFlagged, mfFlagged}};
  if (type == mcDateSent) return TField::OfLine(UtcText(item.DateSent));
  if (type == mcDateReceived) return TField::OfLine(UtcText(item.DateReceived));
  // Adding 1 turns the stored priority into the X-Priority number, so a stored 2 prints as 3.
  if (type == mcPriority) return TField::OfInteger(item.Priority + 1);  // as X-Priority
  for (const auto& f : kFlags)
    if (f.Type == type) return TField::OfInteger((item.Flags & f.Flag) ? 1 : 0);
  return TField::OfLine(MailColumnText(item, type, ddDateAndTime));
}

TListField FieldNamed(const TCommandLine& line, const std::string& name) {
  // The tool's own names come before a column of the same name.
  for (const auto& f : OwnFields())
    if (f.Name == name) return f;
  if (const auto type = ColumnNamed(name))
    return {name, [type = *type](const TMesgItem& m) { return ColumnField(m, type); }};
  throw EUsage(line.Verb, "unknown field '" + name + "'");
}

}  // namespace

TListing ListingOf(const TCommandLine& line) {
  TListing listing;
  if (line.Fields.empty())
    listing.Fields = OwnFields();
  else
    for (const auto& name : line.Fields) listing.Fields.push_back(FieldNamed(line, name));
  // The assignment inside the condition stores the column and tests it, so an unknown name throws
  // before RunList opens the store.
  if (!line.Sort.empty() && !(listing.SortColumn = ColumnNamed(line.Sort)))
    throw EUsage(line.Verb, "unknown column '" + line.Sort + "'");
  return listing;
}

void PrintListing(const TCommandLine& line, TPrinter& printer, const TListing& listing,
                  TMesgItems& items, const std::function<bool(const TMesgItem&)>& shown) {
  if (listing.SortColumn || line.Invert) {
    // As the list view orders it: by one column, or the collection's own
    // order, inverted on request.
    TMesgSortOrder order = items.SortOrder();
    if (listing.SortColumn) {
      order.MessageSort = msColumns;
      order.Columns = {*listing.SortColumn};
    }
    order.InvertSort = line.Invert;
    items.SetSortOrder(std::move(order));
    items.Resort();
  }
  std::vector<std::string> names;
  for (const auto& f : listing.Fields) names.push_back(f.Name);
  printer.SetJson(line.Json);
  printer.Table(names, true);
  // Rows are read under the collection's read lock, taken after any resort and held until the loop
  // ends.
  TReadLock read(items.Lock());
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    const TMesgItem& item = *items.ItemAt(i);
    // RunList passes no filter, so every item prints.
    if (shown && !shown(item)) continue;
    std::vector<TField> row;
    for (const auto& f : listing.Fields) row.push_back(f.Get(item));
    printer.Row(row);
  }
}

int RunList(const TCommandLine& line, TPrinter& printer) {
  const TListing listing = ListingOf(line);
  TToolStore store = OpenToolStore(line, printer);
  PrintListing(line, printer, listing, *store.Items);
  // When CollectionsLeftToExit holds, the items are released rather than destroyed.
  if (CollectionsLeftToExit()) (void)store.Items.release();
  return 0;
}

}  // namespace quenby::cli
