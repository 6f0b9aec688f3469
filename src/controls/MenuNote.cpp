#include "controls/MenuNote.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

namespace quenby {

namespace {
// Wide enough for a sentence, narrow enough for a menu on a small screen.
constexpr int kNoteChars = 72;
}  // namespace

void SetMenuNote(QAction* item, const QString& text) {
  const QFontMetrics metrics(item->font());
  QString shown = metrics.elidedText(text, Qt::ElideRight, metrics.averageCharWidth() * kNoteChars);
  item->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
  item->setToolTip(text);
  item->setStatusTip(text);
  item->setVisible(!text.isEmpty());
  // Menus hide tool tips unless asked; the cut text needs its whole.
  for (QObject* widget : item->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(widget)) menu->setToolTipsVisible(true);
}

}  // namespace quenby
