// What a drop onto a message list does, by what it offers and the list.
#include <gtest/gtest.h>

#include "transfer/DropPlan.h"

namespace quenby {
namespace {

TEST(DropPlan, DecidesByOfferListAndAction) {
  // The offers are built by position. The case names below tell what each one stands for: the
  // program's own messages as temporary files under a drag folder, its own files, its own files
  // cut, and files or message data from elsewhere. The offer named nothing is value-initialized
  // and has no paths.
  const TDropOffer ownMessages{true, false, false, {"/tmp/q/drag-1/a.eml"}, true};
  const TDropOffer ownFiles{true, true, false, {"/mail/a.eml"}, false};
  const TDropOffer ownCut{true, true, true, {"/mail/a.eml"}, false};
  const TDropOffer foreignFiles{false, false, false, {"/home/u/a.eml", "/home/u/b.txt"}, false};
  const TDropOffer foreignText{false, false, false, {"/home/u/notes.txt"}, false};
  const TDropOffer foreignMessage{false, false, false, {}, true};
  const TDropOffer nothing{};
  struct TCase {
    const char* Name;
    // A reference to one of the offers above, which live for the whole test and so outlive the
    // cases array.
    const TDropOffer& Offer;
    bool ToFolder;
    TDropAction Action;
    TDropKind Expected;
  };
  // ToFolder true drops into a folder of message files; false drops into a store. Own messages are
  // copied whatever action is asked. Own files that were cut are moved even for Copy. Link is
  // planned only for foreign files into a folder. A foreign drop with no .eml file imports
  // nothing.
  const TCase cases[] = {
      // Into a folder of message files.
      {"own messages", ownMessages, true, TDropAction::Copy, TDropKind::CopyFiles},
      {"own messages moved stay a copy", ownMessages, true, TDropAction::Move,
       TDropKind::CopyFiles},
      {"own messages never link their temporary files", ownMessages, true, TDropAction::Link,
       TDropKind::None},
      {"own files", ownFiles, true, TDropAction::Copy, TDropKind::CopyFiles},
      {"own files cut", ownCut, true, TDropAction::Copy, TDropKind::MoveFiles},
      {"foreign files moved", foreignFiles, true, TDropAction::Move, TDropKind::MoveFiles},
      {"foreign files linked", foreignFiles, true, TDropAction::Link, TDropKind::Links},
      {"message data", foreignMessage, true, TDropAction::Copy, TDropKind::WriteMessageData},
      {"nothing usable", nothing, true, TDropAction::Copy, TDropKind::None},
      // Into a store that takes messages.
      {"own messages imported", ownMessages, false, TDropAction::Move, TDropKind::ImportOwnStreams},
      {"own files imported", ownFiles, false, TDropAction::Copy, TDropKind::ImportFiles},
      {"foreign files imported by move", foreignFiles, false, TDropAction::Move,
       TDropKind::MoveImportFiles},
      {"no message file among them", foreignText, false, TDropAction::Copy, TDropKind::None},
      {"message data imported", foreignMessage, false, TDropAction::Copy,
       TDropKind::ImportMessageData},
      {"links into a store", foreignFiles, false, TDropAction::Link, TDropKind::None},
  };
  for (const TCase& c : cases) {
    // Puts the case name on any failure from the one check that all cases share.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PlanDrop(c.Offer, c.ToFolder, c.Action), c.Expected);
  }
}

}  // namespace
}  // namespace quenby
