#pragma once
// The messages of one Outlook Express folder file. A folder loads on the
// collection's folder monitor: every message record becomes a TMesgOeItem,
// filled from a headers-only parse of its text and placed at its sorted
// position. The text stays in the file; each item remembers which file it
// came from and reads it again through that file when it is shown, saved
// or dragged, also while another folder loads.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/ExtThread.h"
#include "model/FastMemoryStream.h"
#include "model/mail/MesgItems.h"
#include "platform/Errors.h"
#include "stores/HeaderBlock.h"
#include "stores/OEFile.h"
#include "transfer/MonitorFolders.h"

namespace quenby {

// Raised for a read through a folder file that changed on disk since its
// load opened it: the load's offsets would read another message's text.
class EFolderFileChanged : public EStreamError {
 public:
  explicit EFolderFileChanged(const std::string& path);
};

// A folder file opened for reading message texts; shared by the items of
// one load and by the loader's header reads. It is never reopened: once
// the file on disk is another (the mail program compacted it, or a newer
// copy replaced it), every read raises EFolderFileChanged and appends
// nothing.
class TOeTextFile {
 public:
  explicit TOeTextFile(std::string path) : Path_(std::move(path)) {}
  const std::string& Path() const noexcept { return Path_; }
  // Opens the file as the load sees it; raises the "cannot open" error.
  void Open();
  // deferCheck: the change check after the read is left to CheckUnchanged,
  // which a caller of many reads makes once for all of them.
  void ReadMessage(std::int64_t bodyOffset, TStream& stream, bool headersOnly,
                   bool deferCheck = false);
  // The message's first bytes through its header block, at least atLeast
  // of them: one read for most messages.
  TMessageStart ReadStart(std::int64_t bodyOffset, std::int64_t atLeast);
  // False when the file changed on disk since it was opened; every read
  // from then on raises.
  bool CheckUnchanged();
  // True once, for the first read that found the file changed.
  bool TakeChangeReport();
  // What the reads skipped since the last call.
  std::vector<TDbxProblem> TakeProblems();

 private:
  // Reads the text in place of what text held, under Lock_; raises
  // EFolderFileChanged when the file changed before or during the read.
  // Returns what TOEFile::ReadMessage returns.
  std::int64_t ReadChecked(std::int64_t bodyOffset, TFastMemoryStream& text, bool headersOnly,
                           std::int64_t limit, bool deferCheck = false);

  const std::string Path_;
  std::mutex Lock_;  // the reader keeps a window of the file
  TOEFile File_;
  bool Changed_ = false;  // under Lock_
  bool Reported_ = false;
};

class TMesgOeItems;

class TMesgOeItem : public TMesgItem {
 public:
  TMesgOeItem(TMesgOeItems* owner, std::shared_ptr<TOeTextFile> file);

  // Keeps info and adds what it says to the fields: the mapped flags, Size
  // and DateReceived.
  void SetInfo(std::unique_ptr<Toe5_MessageInfo> info);
  const Toe5_MessageInfo* Info() const noexcept { return Info_.get(); }
  const std::string& FilePath() const noexcept { return File_->Path(); }

  std::string GetKey() const override;  // MessageIndex
  std::int64_t FilePlace() const override { return Info_ ? Info_->BodyOffset : 0; }
  std::string GetFileName() const override;
  void LoadMessage(TMimeMessage& message, bool headersOnly) const override;
  void SaveToStream(TStream& stream) const override;

 private:
  // A changed folder file is reported to the list before the error goes on.
  void ReadText(TStream& stream, bool headersOnly) const;

  const std::shared_ptr<TOeTextFile> File_;
  std::unique_ptr<Toe5_MessageInfo> Info_;  // set before the item is added
};

// The item flags that the record's OeFlags add.
TMesgFlags MesgFlagsFromOeFlags(std::uint32_t oeFlags);

class TMesgOeItems : public TMesgItems {
 public:
  TMesgOeItems();
  ~TMesgOeItems() override;

  // For an existing file: empties the list at once and loads the file on
  // the monitor, abandoning a load that runs. Another name changes nothing.
  void SetFile(const std::string& name);
  std::string FileName() const;
  bool Loading() const noexcept { return Loading_.load(); }

  // Reads the file into the list on the calling thread. A message that
  // fails is left out, with the status text; an error of the file itself
  // is raised. A stop requested of thread breaks the read off.
  void ReadFile(const std::string& name, TExtThread* thread = nullptr);
  // What the reads skipped since the last call, in the file's structure
  // and in the texts read; only once the load has ended.
  std::vector<TDbxProblem> TakeProblems();
  // The file the last load read, whose offsets the problems give; only
  // once the load has ended.
  std::string LoadedFileName() const { return TextFile_ ? TextFile_->Path() : std::string(); }
  // An item found its folder file changed on disk: when that is still the
  // list's file, it is read again on the monitor, and the status text of
  // that load says why. Any thread.
  void FolderFileChanged(const std::string& path);

 private:
  void Load();
  void AddRecord(std::unique_ptr<Toe5_MessageInfo> info);
  void CheckPlan();

  mutable std::mutex NameLock_;
  std::string FileName_;
  std::atomic<bool> Loading_{false};
  std::int64_t RecordsRead_ = 0;           // by this load, on the monitor's thread
  std::atomic<bool> ChangeNotice_{false};  // the next load says the file changed
  // The loader's own: the walk, the texts of the load, one message's text.
  TOEFile OEFile_;
  std::shared_ptr<TOeTextFile> TextFile_;
  TThreadRef Monitor_{nullptr};
  TExtThread* Reader_ = nullptr;  // the thread of a ReadFile, whose stop is checked
};

}  // namespace quenby
