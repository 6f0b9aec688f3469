/*
 * Draws the image shown while messages are dragged. The count text is set in the bold application
 * font and measured first. DragImageLayout then sizes the pixmap and places the icon, the count
 * badge and the hot spot within it. The icon is painted onto a transparent background. When the
 * badge has a width, a rounded highlight is drawn with the count centred in it.
 */
#include "app/DragImage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include "controls/DragImageLayout.h"

namespace quenby {

namespace {

QRect ToQRect(const TLayoutRect& rect) {
  return {rect.Left, rect.Top, rect.Width, rect.Height};
}

}  // namespace

TDragImage DragImage(std::size_t count) {
  const QString text = QString::fromStdString(DragCountText(count));
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  const TDragImageLayout layout =
      DragImageLayout(count, metrics.horizontalAdvance(text), metrics.height());
  QPixmap pixmap(layout.Width, layout.Height);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // The desktop's icon of a read message; a document where the theme has none.
  const QIcon icon = QIcon::fromTheme(QStringLiteral("mail-read"),
                                      QApplication::style()->standardIcon(QStyle::SP_FileIcon));
  icon.paint(&painter, ToQRect(layout.Icon));
  // A badge of zero width from the layout means no count is drawn.
  if (layout.Badge.Width > 0) {
    const QRect badge = ToQRect(layout.Badge);
    const QPalette palette = QApplication::palette();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Highlight));
    // A radius of half the height makes the badge's ends round: a badge 18 pixels high gets a
    // radius of 9.
    painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    painter.setPen(palette.color(QPalette::HighlightedText));
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
  }
  return {pixmap, QPoint(layout.HotX, layout.HotY)};
}

}  // namespace quenby
