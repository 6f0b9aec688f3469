/*
 * Picks the single kind of work a drop does from its offer, the list's kind and the proposed
 * action: a link request first, then a folder target, then a list that takes messages through its
 * handler.
 */
#include "transfer/DropPlan.h"

#include <algorithm>

#include "platform/Paths.h"

namespace quenby {

namespace {

bool IsMessageFile(const std::string& path) {
  // A ".lnk" is enough to choose an import here, though DroppedMessageFile later accepts only
  // ".eml" and ".msg" files.
  return HasExtension(path, ".eml") || HasExtension(path, ".msg") || HasExtension(path, ".lnk");
}

}  // namespace

TDropKind PlanDrop(const TDropOffer& offer, bool toFolder, TDropAction proposed) {
  // The program's own drag counts as prepared streams unless its files belong to a message-file
  // folder.
  const bool ownStreams = offer.Own && !offer.OwnRealFiles;
  const bool move = proposed == TDropAction::Move || offer.Cut;
  // Links are made only into a folder and only from real files.
  if (proposed == TDropAction::Link)
    return toFolder && !ownStreams && !offer.Files.empty() ? TDropKind::Links : TDropKind::None;
  if (toFolder) {
    // Own streams are copied even when a move was asked for.
    if (ownStreams) return TDropKind::CopyFiles;
    if (!offer.Files.empty()) return move ? TDropKind::MoveFiles : TDropKind::CopyFiles;
    return offer.HasMessageData ? TDropKind::WriteMessageData : TDropKind::None;
  }
  if (ownStreams) return TDropKind::ImportOwnStreams;
  // One message file among many is enough; the import skips the rest.
  if (std::any_of(offer.Files.begin(), offer.Files.end(), IsMessageFile))
    return move ? TDropKind::MoveImportFiles : TDropKind::ImportFiles;
  return offer.HasMessageData ? TDropKind::ImportMessageData : TDropKind::None;
}

}  // namespace quenby
