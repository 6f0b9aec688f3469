// TWideRichEditStrings: loading and saving files and streams.
#include "controls/WideRichEdit.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "controls/RichTextDocument.h"
#include "platform/Errors.h"
#include "settings/SafeFileWriter.h"
#include "settings/WideText.h"

namespace quenby {

namespace {

std::string ReadStream(std::istream& in, const std::string& fileName) {
  std::ostringstream bytes;
  // An empty stream sets failbit on the copy; only a bad stream failed.
  bytes << in.rdbuf();
  if (in.bad()) throw EStreamError(TStreamErrorKind::Read, fileName);
  return bytes.str();
}

}  // namespace

void TWideRichEditStrings::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EStreamError(TStreamErrorKind::CannotOpen, fileName);
  LoadBytes(ReadStream(in, fileName));
}

void TWideRichEditStrings::LoadFromStream(std::istream& in) {
  LoadBytes(ReadStream(in, {}));
}

void TWideRichEditStrings::LoadBytes(std::string_view bytes) {
  const QString text = QString::fromStdU16String(DecodeIniText(bytes));
  BeginUpdate();
  if (!PlainText_ && IsRichText(text))
    SetRichText(Document_, text);
  else if (!PlainText_ && text.startsWith(u"<!DOCTYPE HTML", Qt::CaseInsensitive))
    // What a rich save wrote must load back.
    Document_.setHtml(text);
  else
    SetText(text);
  EndUpdate();
}

std::string TWideRichEditStrings::SavedBytes() const {
  if (!PlainText_) return Document_.toHtml().toStdString();
  return "\xEF\xBB\xBF" + Text().toStdString();
}

void TWideRichEditStrings::SaveToFile(const std::string& fileName) const {
  // A document of the user's: replaced in one step, with no backup beside
  // it that the user never asked for.
  TSafeWriteOptions options;
  options.Backup = false;
  SaveFileWhole(fileName, SavedBytes(), options);
}

void TWideRichEditStrings::SaveToStream(std::ostream& out) const {
  const std::string bytes = SavedBytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw EStreamError(TStreamErrorKind::Write, {});
}

}  // namespace quenby
