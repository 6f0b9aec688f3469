#pragma once
// What a drop or a paste onto a message list does, decided from what it
// offers and how the list takes drops, before anything is copied.

#include <string>
#include <vector>

namespace quenby {

// What the drop's data offers.
struct TDropOffer {
  // The program's own drag or copy, matching the data prepared last: its
  // streams may be used. Anything else is read from the drop's own data.
  bool Own = false;
  bool OwnRealFiles = false;       // own, and the files are a message-file folder's own
  bool Cut = false;                // clipboard data marked as cut
  std::vector<std::string> Files;  // local files, in order
  bool HasMessageData = false;     // one message as data (message/rfc822)
};

enum class TDropAction { Copy, Move, Link };

enum class TDropKind {
  None,
  Links,              // symbolic links in the folder
  CopyFiles,          // the files copied into the folder
  MoveFiles,          // the files moved into the folder
  WriteMessageData,   // the message data written as a file into the folder
  ImportOwnStreams,   // the prepared messages handed to the store, in order
  ImportFiles,        // the message files read into the store
  MoveImportFiles,    // ... and trashed once taken
  ImportMessageData,  // the message data handed to the store
};

// toFolder: the list is a folder of message files; else it takes messages
// through its handler. A move is made only when asked for (the proposed
// action or a cut), never because the offer allows it; the program's own
// prepared messages are copied (their files are temporary).
TDropKind PlanDrop(const TDropOffer& offer, bool toFolder, TDropAction proposed);

// Whether the drop is one the list could take at all (for the cursor).
inline bool DropAcceptable(const TDropOffer& offer, bool toFolder, TDropAction proposed) {
  return PlanDrop(offer, toFolder, proposed) != TDropKind::None;
}

}  // namespace quenby
