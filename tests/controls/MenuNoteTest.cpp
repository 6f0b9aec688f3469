// A disabled explaining item in a menu: long texts are cut to a width a
// menu can take; the whole text stays in the tool and status tips.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include "controls/MenuNote.h"

namespace quenby {
namespace {

TEST(MenuNote, CutsLongTextsAndKeepsTheWholeInTheTips) {
  QMenu menu;
  QAction* item = menu.addAction(QString());
  item->setEnabled(false);
  const QString full = QStringLiteral(
      "No speech engine can speak here: the first engine cannot play sound (no sound device); "
      "the second engine does not answer on its socket & was never started");
  SetMenuNote(item, full);
  EXPECT_TRUE(item->isVisible());
  EXPECT_EQ(item->toolTip(), full);
  EXPECT_EQ(item->statusTip(), full);
  EXPECT_TRUE(menu.toolTipsVisible());
  const QFontMetrics metrics(item->font());
  EXPECT_LT(metrics.horizontalAdvance(item->text()), metrics.horizontalAdvance(full) / 2);
  EXPECT_TRUE(item->text().startsWith(QStringLiteral("No speech engine can speak here")));
  EXPECT_TRUE(item->text().endsWith(QChar(0x2026)));

  const QString shortText = QStringLiteral("Tom & Jerry");
  SetMenuNote(item, shortText);
  EXPECT_EQ(item->text(), QStringLiteral("Tom && Jerry")) << "no mnemonic from '&'";
  EXPECT_EQ(item->toolTip(), shortText);

  SetMenuNote(item, QString());
  EXPECT_FALSE(item->isVisible());
}

}  // namespace
}  // namespace quenby
