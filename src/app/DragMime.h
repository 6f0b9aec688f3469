#pragma once
// The formats of the program's drags and clipboard data: the files as
// text/uri-list (the only format file managers and mail programs share),
// one message also as message/rfc822, a cut in the two desktops' "cut"
// formats, and a private format naming this process and the drag, so a
// drop onto the program's own lists knows its streams are the ones meant.

#include <QByteArray>
#include <QMimeData>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/DropPlan.h"

namespace quenby {

inline constexpr char kOwnDragFormat[] = "application/x-quenby-mailer-drag";
inline constexpr char kMessageFormat[] = "message/rfc822";
inline constexpr char kGnomeCutFormat[] = "x-special/gnome-copied-files";
inline constexpr char kKdeCutFormat[] = "application/x-kde-cutselection";

struct TDragContent {
  std::vector<std::string> Files;  // local paths, in order
  bool RealFiles = false;          // a message-file folder's own files
  bool Cut = false;                // offered for moving (real files only)
  std::uint64_t Serial = 0;        // of the prepared drag
  QByteArray Message;              // the one message's bytes, or empty
};

std::unique_ptr<QMimeData> MakeDragMimeData(const TDragContent& content);

// What data offers; Own only for this process's drag numbered serial.
// Only local files count; a file:// URL of another host does not.
TDropOffer ReadDropOffer(const QMimeData& data, std::uint64_t serial);

}  // namespace quenby
