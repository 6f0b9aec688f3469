/*
 * Writes and reads the drag and clipboard formats. MakeDragMimeData fills a QMimeData from a
 * TDragContent, and ReadDropOffer turns any QMimeData back into a TDropOffer. The private tag
 * holds the process id, the drag serial and the kind, and it is how a drop recognises this
 * process's own drag.
 */
#include "app/DragMime.h"

#include <QList>
#include <QUrl>

#include <unistd.h>

namespace quenby {

namespace {

QString Format(const char* format) {
  return QString::fromLatin1(format);
}

}  // namespace

std::unique_ptr<QMimeData> MakeDragMimeData(const TDragContent& content) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  QByteArray gnome = content.Cut ? "cut" : "copy";
  for (const std::string& file : content.Files) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    urls << url;
    gnome += '\n' + url.toEncoded();
  }
  data->setUrls(urls);
  if (content.Cut) {
    data->setData(Format(kGnomeCutFormat), gnome);
    data->setData(Format(kKdeCutFormat), "1");
  }
  if (!content.Message.isEmpty()) data->setData(Format(kMessageFormat), content.Message);
  // The tag reads like "1234 7 files": the process id, the serial and the kind, separated by
  // spaces.
  data->setData(Format(kOwnDragFormat), QByteArray::number(static_cast<qint64>(::getpid())) + ' ' +
                                            QByteArray::number(content.Serial) + ' ' +
                                            (content.RealFiles ? "files" : "messages"));
  return data;
}

TDropOffer ReadDropOffer(const QMimeData& data, std::uint64_t serial) {
  TDropOffer offer;
  // Only local URLs with no host or "localhost" count as files.
  for (const QUrl& url : data.urls())
    if (url.isLocalFile() && (url.host().isEmpty() || url.host() == QStringLiteral("localhost")))
      offer.Files.push_back(url.toLocalFile().toStdString());
  offer.HasMessageData = data.hasFormat(Format(kMessageFormat));
  // Either desktop's mark alone makes the offer a cut.
  offer.Cut = data.data(Format(kKdeCutFormat)) == "1" ||
              data.data(Format(kGnomeCutFormat)).startsWith("cut\n");
  const QList<QByteArray> own = data.data(Format(kOwnDragFormat)).split(' ');
  // The tag must have exactly three parts and match both this process and the serial asked for;
  // anything else leaves Own false.
  if (own.size() == 3 && own[0].toLongLong() == ::getpid() && own[1].toULongLong() == serial) {
    offer.Own = true;
    offer.OwnRealFiles = own[2] == "files";
  }
  return offer;
}

}  // namespace quenby
