// The speech engine dialog over fake engine families: order, preselection,
// ranges per family, values applied at once and kept on Cancel.
#include "app/SpeechDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include "../speech/FakeSpeechFamily.h"
#include "controls/Dialog.h"
#include "speech/SpeechOptions.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using test::TFakeSpeechFamily;

// ShowEngineDialog runs its own modal loop and returns only when the dialog closes, so the checks
// are queued on a zero-delay timer that fires inside that loop and finds the widgets by object
// name.
TEST(EngineDialog, AppliesValuesAtOnceAndKeepsThePhraseOnlyOnOk) {
  TSpeechEventQueue queue;
  auto four = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Anna"});
  auto five = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Zed"});
  // Kept before the move so the test can still read and write this family's Values once the
  // options own it.
  TFakeSpeechFamily* sapi5 = five.get();
  TSpeechOptions options(TSpeechFamilies{std::move(four), std::move(five)}, queue);
  // The options answer for their families only after probing; the queue is pumped until then, for
  // at most ten seconds.
  ASSERT_TRUE(queue.RunUntil([&] { return options.Probed(); }, 10s));
  options.SetEngineName(u"gone");  // no longer installed: the first entry is chosen
  // Values[0] is what the speed bar shows, so the bar must open at 3 without the dialog writing
  // anything.
  sapi5->Values[0] = 3;

  // Set only at the end of the timer lambda: an ASSERT failing inside it returns early, and the
  // check after the dialog then fails too.
  bool checked = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("EnginesCombo"));
    auto* speed = dialog->findChild<QSlider*>(QStringLiteral("SpeedBar"));
    auto* volume = dialog->findChild<QSlider*>(QStringLiteral("VolumeBar"));
    auto* phrase = dialog->findChild<QLineEdit*>(QStringLiteral("PhraseEdit"));
    ASSERT_TRUE(combo && speed && volume && phrase);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Zed")) << "the second family listed first";
    EXPECT_EQ(combo->currentText(), QStringLiteral("Zed"));
    EXPECT_EQ(options.EngineName(), u"Zed");
    EXPECT_EQ(speed->minimum(), -10);
    EXPECT_EQ(speed->maximum(), 10);
    EXPECT_EQ(speed->value(), 3);
    EXPECT_EQ(volume->maximum(), 100);
    EXPECT_EQ(volume->value(), 50);
    // Values[2] already held 50, so an unchanged 50 here shows that setting the bars' ranges and
    // positions sent nothing back to the family.
    EXPECT_EQ(sapi5->Values[2], 50) << "configuring the bars wrote nothing";
    speed->setValue(7);
    EXPECT_EQ(sapi5->Values[0], 7) << "applied at once";
    phrase->setText(QStringLiteral("changed"));
    // Index 1 is the entry of the first family, "Anna", since the second family is listed first.
    combo->setCurrentIndex(1);
    EXPECT_EQ(options.Family(), efSapi4);
    EXPECT_EQ(sapi5->Values[0], 7) << "switching family leaves the speed alone";
    checked = true;
    dialog->close();  // Cancel
  });
  ShowEngineDialog(options);
  EXPECT_TRUE(checked);
  // The engine was applied when the combo changed, so the Cancel that closes the dialog does not
  // take it back.
  EXPECT_EQ(options.EngineName(), u"Anna");
  EXPECT_EQ(options.TestPhrase, u"1 2 3 sound check") << "Cancel keeps the old phrase";
}

}  // namespace
}  // namespace quenby
