/*
 * Writes mailbox files from a message list. The list overload refuses a mailbox list that is still
 * loading. It then takes a reference on every item under the list's read lock and passes plain
 * pointers to the vector overload. That overload streams each message to the file writer as a
 * "From" line followed by its escaped text.
 */
#include <vector>

#include "model/FastMemoryStream.h"
#include "model/MultiReadSync.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/SafeFileWriter.h"
#include "stores/MailboxScan.h"
#include "stores/UnixMesgItems.h"
#include "text/CharsetConvert.h"
#include "text/MesgDates.h"

namespace quenby {

void WriteMailbox(const std::vector<const TMesgItem*>& items, const std::string& path,
                  const TMesgWritten& written) {
  if (path.empty()) return;
  // Message by message: a mailbox of gigabytes is never held whole.
  SaveFileStreamed(path, [&items, &written](TFileTextSink& sink) {
    std::string out;
    TFastMemoryStream text(65536);
    for (const TMesgItem* item : items) {
      out.clear();
      {
        // Only the sender and date are read under the item's own lock; the text is saved after the
        // lock is released.
        TReadLock read(item->Lock());
        out.append("From ").append(item->FromEMail()).append(" ");
        out.append(MboxDateStr(item->DateSent)).append("\r\n");
      }
      // One stream is reused for every message and reset before each save, so a shorter text
      // carries nothing over from the message before it.
      text.Clear();
      text.SetPosition(0);
      item->SaveToStream(text);
      if (written) written(*item);
      AppendMailboxText(text.ToString(), out);
      sink.Append(out);
    }
  });
}

void WriteMailbox(const TMesgItems& items, const std::string& path, const TMesgWritten& written) {
  if (path.empty()) return;
  const auto* mailbox = dynamic_cast<const TUnixMesgItems*>(&items);
  if (mailbox && mailbox->Loading())
    throw EExportRefused(
        WideToUtf8(SectionText(lang::error::ExportWhileLoading.Number, TLangSection::Error)));
  // A loader may delete items meanwhile: each is held while it is written.
  std::vector<TItemRef<TMesgItem>> held;
  // held keeps each item referenced until this function returns, which outlasts the write at the
  // end; order lists the same items as plain pointers, in list order. Items for which AcquireItem
  // gives null are skipped.
  std::vector<const TMesgItem*> order;
  {
    TReadLock read(items.Lock());
    held.reserve(static_cast<std::size_t>(items.Count()));
    for (std::int32_t i = 0; i < items.Count(); ++i)
      if (auto* item = static_cast<TMesgItem*>(items.AcquireItem(i))) {
        held.emplace_back(item);
        order.push_back(item);
      }
  }
  WriteMailbox(order, path, written);
}

}  // namespace quenby
