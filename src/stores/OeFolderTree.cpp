#include "stores/OeFolderTree.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "platform/CaseFold.h"
#include "platform/LegacyCodePage.h"
#include "settings/WideText.h"
#include "text/Collation.h"

namespace quenby {
namespace {

constexpr std::string_view kRootName = "Outlook Express";

std::u16string Folded(const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  std::u16string folded(text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                    static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return text;
  folded.resize(static_cast<std::size_t>(length));
  return folded;
}

// A crafted folder list may chain its records into any depth or tie them
// into cycles: the tree is built with an explicit stack, each record is
// taken once (linear time), and nothing below kOeMaxFolderDepth is shown.
class TTreeBuilder {
 public:
  explicit TTreeBuilder(std::vector<std::unique_ptr<Toe5_FolderInfo>> records)
      : Records_(std::move(records)) {}

  TOeFolderNode Build() {
    TOeFolderNode top;
    const auto root = std::find_if(Records_.begin(), Records_.end(), [](const auto& r) {
      return r && r->FolderFile.empty() && SameTextUtf8(r->FolderName, kRootName);
    });
    if (root == Records_.end()) return top;
    top = MakeNode(std::move(*root));
    top.Info->FolderId = 0;
    Records_.erase(root);
    Records_.erase(std::remove(Records_.begin(), Records_.end(), nullptr), Records_.end());
    for (std::size_t i = 0; i < Records_.size() && i < kOeSpecialFolders; ++i)
      Specials_.push_back(Records_[i].get());
    if (!Records_.empty()) Records_.front()->ParentId = 0;
    AttachChildren(top);
    Sort(top);
    return top;  // what is left in Records_ has no parent and goes with it
  }

 private:
  static TOeFolderNode MakeNode(std::unique_ptr<Toe5_FolderInfo> info) {
    TOeFolderNode node;
    node.Name = LegacyToUtf8(info->FolderName);
    node.Info = std::move(info);
    return node;
  }

  // Depth first, each node takes the first record still waiting for its
  // id, attaches that record's children, then takes the next one: a record
  // whose id another record repeats hangs under the first of them reached.
  void AttachChildren(TOeFolderNode& top) {
    // The records waiting for each parent id, as lists in file order.
    constexpr std::size_t kNone = SIZE_MAX;
    std::unordered_map<std::int32_t, std::size_t> waiting;  // ParentId -> first record
    waiting.reserve(Records_.size());
    std::vector<std::size_t> next(Records_.size(), kNone);
    for (std::size_t i = Records_.size(); i-- > 0;) {
      auto [first, fresh] = waiting.try_emplace(Records_[i]->ParentId, i);
      if (!fresh) next[i] = std::exchange(first->second, i);
    }
    struct TFrame {
      TOeFolderNode* Node;  // only the top frame's children grow, so this stays valid
      std::size_t Depth;
    };
    std::vector<TFrame> stack{{&top, 0}};
    while (!stack.empty()) {
      const TFrame frame = stack.back();
      const auto children = frame.Depth < kOeMaxFolderDepth
                                ? waiting.find(frame.Node->Info->FolderId)
                                : waiting.end();
      if (children == waiting.end() || children->second == kNone) {
        stack.pop_back();
        continue;
      }
      const std::size_t i = children->second;
      children->second = next[i];
      frame.Node->Children.push_back(MakeNode(std::move(Records_[i])));
      stack.push_back({&frame.Node->Children.back(), frame.Depth + 1});
    }
    Records_.erase(std::remove(Records_.begin(), Records_.end(), nullptr), Records_.end());
  }

  std::ptrdiff_t SpecialRank(const TOeFolderNode& node) const {
    const auto it = std::find(Specials_.begin(), Specials_.end(), node.Info.get());
    return it == Specials_.end() ? -1 : it - Specials_.begin();
  }

  // The specials first in file order, then by the user's collation of the
  // case-folded names (some locales, the POSIX one among them, put every
  // capital first even at secondary strength), one key per name. The
  // recursion is as deep as the tree, which kOeMaxFolderDepth bounds.
  void Sort(TOeFolderNode& node) {
    auto& children = node.Children;
    if (children.size() > 1) SortLevel(children);
    for (auto& child : children) Sort(child);
  }

  void SortLevel(std::vector<TOeFolderNode>& children) const {
    std::vector<std::ptrdiff_t> ranks(children.size());
    std::vector<std::string> keys(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      ranks[i] = SpecialRank(children[i]);
      if (ranks[i] < 0) keys[i] = CollationKey(Folded(children[i].Name));
    }
    std::vector<std::size_t> order(children.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const auto ra = ranks[a], rb = ranks[b];
      if (ra >= 0 || rb >= 0) return ra >= 0 && (rb < 0 || ra < rb);
      return keys[a] < keys[b];
    });
    std::vector<TOeFolderNode> sorted;
    sorted.reserve(children.size());
    for (const std::size_t i : order) sorted.push_back(std::move(children[i]));
    children = std::move(sorted);
  }

  std::vector<std::unique_ptr<Toe5_FolderInfo>> Records_;
  std::vector<const Toe5_FolderInfo*> Specials_;
};

}  // namespace

TOeFolderNode BuildOeFolderTree(std::vector<std::unique_ptr<Toe5_FolderInfo>> records) {
  return TTreeBuilder(std::move(records)).Build();
}

const TOeFolderNode* FindOeFolder(const TOeFolderNode& tree, std::int32_t folderId) {
  if (tree.Info && tree.Info->FolderId == folderId) return &tree;
  for (const auto& child : tree.Children)
    if (const TOeFolderNode* found = FindOeFolder(child, folderId)) return found;
  return nullptr;
}

const TOeFolderNode* PendingOeFolder(const TOeFolderNode& tree, std::int32_t pendingId) {
  if (!tree.Info) return nullptr;
  if (pendingId > 0)
    if (const TOeFolderNode* found = FindOeFolder(tree, pendingId)) return found;
  if (tree.Children.empty() || tree.Children.front().Children.empty()) return nullptr;
  return &tree.Children.front().Children.front();
}

}  // namespace quenby
