// The drag-and-drop service on the offscreen platform: the clipboard works
// there, and a drop is simulated by handing the drop's data to the handler
// (or a drag event to the list). Real lists: an in-memory list and a
// folder of message files in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <semaphore>

#include "FakeTrash.h"
#include "QtWait.h"
#include "TempDirNames.h"
#include "app/DragMime.h"
#include "app/DropVirtualMesgs.h"
#include "controls/MessageForm.h"
#include "controls/ThreadDialog.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/FileTimes.h"
#include "platform/Files.h"
#include "settings/GlobStrings.h"
#include "stores/MemMesgItems.h"
#include "stores/MesgFiles.h"
#include "stores/UnixMesgItems.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

std::string Message(const std::string& subject) {
  return "Received: from a by b; Sat, 1 Jan 2000 12:00:00 +0000\r\nSubject: " + subject +
         "\r\nDate: Sat, 1 Jan 2000 11:00:00 +0000\r\n\r\nbody of " + subject + "\r\n";
}

std::vector<std::string> Subjects(const TMesgItems& items) {
  TReadLock read(items.Lock());
  std::vector<std::string> subjects;
  for (std::int32_t i = 0; i < items.Count(); ++i)
    subjects.emplace_back(items.ItemAt(i)->Subject());
  return subjects;
}

class VirtualDrop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  void SetUp() override { SetMesgDragService(&Service); }
  void TearDown() override {
    SetMesgDragService(nullptr);
    SetMessageBoxAnswerer({});
    QApplication::clipboard()->clear();
  }

  // An in-memory list holding the messages, in this order.
  // add: adds further items of its own before the list is shown.
  std::unique_ptr<TMesgListView> MemoryList(const std::vector<std::string>& subjects,
                                            const std::function<void(TMemMesgItems&)>& add = {}) {
    auto view = std::make_unique<TMesgListView>();
    auto items = std::make_unique<TMemMesgItems>();
    for (const std::string& subject : subjects) {
      TFastMemoryStream stream;
      const std::string text = Message(subject);
      stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
      stream.SetPosition(0);
      items->AddFromStream(stream);
    }
    if (add) add(*items);
    view->SetItems(std::move(items));
    view->StoreKind = TMesgListView::kMemoryStore;
    Service.SetDropTarget(*view, true);
    view->resize(400, 300);
    view->show();
    return view;
  }

  std::unique_ptr<TMesgListView> FolderList(const std::string& folder) {
    auto view = std::make_unique<TMesgListView>();
    auto items = std::make_unique<TMesgFileItems>(std::chrono::milliseconds(20));
    items->SetPath(folder);
    view->SetItems(std::move(items));
    view->StoreKind = TMesgListView::kMessageFiles;
    Service.SetDropTarget(*view, true);
    return view;
  }

  static void Select(TMesgListView& view, const std::vector<int>& rows) {
    view.selectionModel()->clear();
    for (const int row : rows)
      view.selectionModel()->select(view.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  TVirtualDrop Service;
};

TEST_F(VirtualDrop, TheFormatsSayWhoseDragAndWhetherItIsACut) {
  TDragContent content{{"/tmp/a b.eml", "/tmp/c.eml"}, true, true, 7, {}};
  const auto data = MakeDragMimeData(content);
  EXPECT_EQ(data->urls().front().toEncoded(), "file:///tmp/a%20b.eml");
  EXPECT_TRUE(data->data(QString::fromLatin1(kGnomeCutFormat)).startsWith("cut\nfile:///tmp/a"));
  const TDropOffer own = ReadDropOffer(*data, 7);
  EXPECT_TRUE(own.Own);
  EXPECT_TRUE(own.OwnRealFiles);
  EXPECT_TRUE(own.Cut);
  EXPECT_EQ(own.Files, (std::vector<std::string>{"/tmp/a b.eml", "/tmp/c.eml"}));
  EXPECT_FALSE(ReadDropOffer(*data, 8).Own);  // a later drag's data is not this one

  // Another program's: a remote URL is no file of ours; a message as data.
  QMimeData foreign;
  foreign.setUrls({QUrl(QStringLiteral("file://elsewhere/x.eml")),
                   QUrl(QStringLiteral("https://example.org/y.eml")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/z.eml"))});
  foreign.setData(QStringLiteral("message/rfc822"), "Subject: x\r\n\r\n");
  const TDropOffer offer = ReadDropOffer(foreign, 7);
  EXPECT_FALSE(offer.Own);
  EXPECT_FALSE(offer.Cut);
  EXPECT_TRUE(offer.HasMessageData);
  EXPECT_EQ(offer.Files, std::vector<std::string>{"/tmp/z.eml"});
}

TEST_F(VirtualDrop, CopiedMessagesPasteIntoAFolderAsFilesWithTheirNamesBytesAndTimes) {
  TTempDir folder;
  auto source = MemoryList({"first", "second", "third"});
  auto target = FolderList(folder.Path());
  for (std::int32_t i = 0; i < 3; ++i) source->MesgItems().ItemAt(i)->DateReceived = 36526.5 + i;
  Select(*source, {0, 2});
  source->Copy();
  ASSERT_TRUE(target->CanPaste());
  target->Paste();

  EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"first.eml", "third.eml"}));
  EXPECT_EQ(ReadAll(folder / "third.eml"), Message("third"));
  struct stat st {};
  ASSERT_EQ(::stat((folder / "first.eml").c_str(), &st), 0);
  EXPECT_EQ(FileTimeFromTimespec(st.st_mtim), DateTimeToFileTime(36526.5));  // its receipt
  // The folder's rescan lists them.
  EXPECT_TRUE(test::WaitFor([&] { return target->MesgItems().Count() == 2; }));
}

// Many messages are read and written out on the copier's worker, under its
// dialog; the files and their order are the same.
TEST_F(VirtualDrop, ACopyOfManyMessagesIsWrittenOutOnAWorker) {
  std::vector<std::string> subjects;
  for (std::size_t i = 0; i < TVirtualDrop::kWriteOnWorkerFrom + 5; ++i)
    subjects.push_back("m" + std::to_string(i));
  auto source = MemoryList(subjects);
  std::vector<int> rows(subjects.size());
  std::iota(rows.begin(), rows.end(), 0);
  Select(*source, rows);
  source->Copy();
  const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
  const std::vector<std::string> listed = Subjects(source->MesgItems());
  ASSERT_EQ(urls.size(), static_cast<qsizetype>(listed.size()));
  for (std::size_t i = 0; i < listed.size(); ++i)
    EXPECT_EQ(ReadAll(urls[static_cast<qsizetype>(i)].toLocalFile().toStdString()),
              Message(listed[i]));

  TTempDir folder;
  auto target = FolderList(folder.Path());
  target->Paste();
  EXPECT_EQ(FileNames(folder.Path()).size(), listed.size());
  // Their texts are kept only in the files; a list still takes them all,
  // in order, and a move takes them as a copy: the files stay for the
  // next paste and never reach the trash.
  test::TFakeTrash trash;
  const test::TTrashInstalled installed(trash);
  for (const TDropAction action : {TDropAction::Copy, TDropAction::Move}) {
    auto list = MemoryList({});
    Service.Drop(*list, *QApplication::clipboard()->mimeData(), action);
    ASSERT_EQ(list->MesgItems().Count(), static_cast<std::int32_t>(listed.size()));
    for (std::int32_t i = 0; i < list->MesgItems().Count(); ++i)
      EXPECT_EQ(static_cast<TMemMesgItem*>(list->MesgItems().ItemAt(i))->Stream.ToString(),
                Message(listed[static_cast<std::size_t>(i)]));
  }
  EXPECT_TRUE(trash.Trashed.empty());
  EXPECT_TRUE(std::filesystem::exists(urls.front().toLocalFile().toStdString()));
}

// A message whose text, read on the copier's worker, waits at a gate the
// test opens: the test acts while the worker is mid-way.
class TGatedItem : public TMemMesgItem {
 public:
  TGatedItem(TMemMesgItems* owner, const std::string& text) : TMemMesgItem(owner, owner->NewKey()) {
    Stream = TSharedText::Of(text);
    TMimeMessage message;
    LoadMessage(message, true);
    Size = Stream.Size();
    FillFromMessage(message);
  }
  void SaveToStream(TStream& stream) const override {
    Reached.release();
    // Bounded, so a failing test cannot hang on the worker's join.
    (void)Open.try_acquire_for(std::chrono::seconds(20));
    TMemMesgItem::SaveToStream(stream);
  }
  mutable std::binary_semaphore Reached{0};
  mutable std::binary_semaphore Open{0};
};

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Cancel while the worker writes out a large copy: what the clipboard held
// stays (and still pastes), no file of the cancelled copy stays behind, and
// nothing is reported.
TEST_F(VirtualDrop, CancelWhileALargeCopyIsWrittenOutKeepsTheClipboardAndLeavesNoFiles) {
  auto earlier = MemoryList({"earlier"});
  Select(*earlier, {0});
  earlier->Copy();
  const QList<QUrl> before = QApplication::clipboard()->mimeData()->urls();
  ASSERT_EQ(before.size(), 1);

  std::vector<std::string> subjects;
  for (std::size_t i = 0; i < TVirtualDrop::kWriteOnWorkerFrom; ++i)
    subjects.push_back("m" + std::to_string(i));
  TGatedItem* gated = nullptr;
  auto source = MemoryList(subjects, [&](TMemMesgItems& items) {
    gated = new TGatedItem(&items, Message("z, by subject the last"));
    items.AddSorted(gated);
  });
  std::vector<int> rows(subjects.size() + 1);
  std::iota(rows.begin(), rows.end(), 0);
  Select(*source, rows);
  // The last one written: a cancel then comes after the last file's check.
  ASSERT_EQ(source->ItemAtRow(rows.back()).get(), gated);

  const std::vector<std::string> tempBefore = FolderEntries(TempFolder());
  int boxes = 0;
  SetMessageBoxAnswerer([&](const TTntMessageForm&) {
    ++boxes;
    return static_cast<int>(mrOk);
  });
  // Cancel once the worker is inside the gated message, then let it go on.
  bool cancelled = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TThreadDialog*>(QApplication::activeModalWidget());
    if (cancelled || !dialog || !gated->Reached.try_acquire()) return;
    cancelled = true;
    dialog->CancelCopyButton()->click();
    gated->Open.release();
  });
  poll.start();
  source->Copy();
  poll.stop();

  ASSERT_TRUE(cancelled);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), before);
  EXPECT_EQ(FolderEntries(TempFolder()), tempBefore);
  TTempDir folder;
  auto target = FolderList(folder.Path());
  target->Paste();
  EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"earlier.eml"});
}

// An in-memory list that records the messages its handler takes.
class TRecordingItems : public TMemMesgItems {
 public:
  TDropTarget QueryDropTarget() override {
    TDropTarget target = TMemMesgItems::QueryDropTarget();
    target.StreamHandler = [this, add = target.StreamHandler](TStream& stream) {
      if (Taken.size() == FailAt) throw std::runtime_error("store failed");
      Taken.push_back(stream.Size());
      add(stream);
    };
    return target;
  }
  std::vector<std::int64_t> Taken;
  std::size_t FailAt = SIZE_MAX;  // the message the handler refuses
};

TEST_F(VirtualDrop, APasteIntoAListImportsThePreparedMessagesInSelectionOrder) {
  auto source = MemoryList({"a", "bb", "ccc"});
  auto target = MemoryList({});
  auto recording = std::make_unique<TRecordingItems>();
  TRecordingItems& taken = *recording;
  target->SetItems(std::move(recording));
  Select(*source, {2, 0});
  source->Copy();
  target->Paste();
  const auto size = [](const std::string& subject) {
    return static_cast<std::int64_t>(Message(subject).size());
  };
  EXPECT_EQ(taken.Taken, (std::vector<std::int64_t>{size("a"), size("ccc")}));
  EXPECT_EQ(Subjects(target->MesgItems()), (std::vector<std::string>{"a", "ccc"}));
  EXPECT_TRUE(test::WaitFor([&] { return target->Count() == 2; }));
}

// A mailbox list holds pasted messages in memory beside the file's own;
// the file it shows is never written.
TEST_F(VirtualDrop, APasteIntoAMailboxListKeepsItsFileUnchanged) {
  TTempDir dir;
  const std::string old = "From a Mon Jan  1 00:00:00 2001\nSubject: old\n\nx";
  WriteAll(dir / "box.mbox", old);
  auto source = MemoryList({"a", "bb", "ccc"});
  auto target = std::make_unique<TMesgListView>();
  auto owned = std::make_unique<TUnixMesgItems>();
  TUnixMesgItems& mailbox = *owned;
  target->SetItems(std::move(owned));
  target->StoreKind = TMesgListView::kMailboxStore;
  Service.SetDropTarget(*target, true);
  mailbox.SetMBoxFileName(dir / "box.mbox");
  ASSERT_TRUE(test::WaitFor([&] { return !mailbox.Loading(); }));
  Select(*source, {2, 0});
  source->Copy();
  ASSERT_TRUE(target->CanPaste());
  target->Paste();
  EXPECT_EQ(ReadAll(dir / "box.mbox"), old);
  EXPECT_EQ(Subjects(mailbox), (std::vector<std::string>{"a", "ccc", "old"}));
  EXPECT_TRUE(test::WaitFor([&] { return target->Count() == 3; }));
}

TEST_F(VirtualDrop, DroppedFilesOfAnotherProgramAreReadFromTheDropNotFromOurLastDrag) {
  TTempDir outside;
  WriteAll(outside / "x.eml", Message("outside"));
  WriteAll(outside / "notes.txt", "not a message");
  auto source = MemoryList({"ours"});
  auto target = MemoryList({});
  Select(*source, {0});
  source->Copy();  // prepared streams the foreign drop must not use

  QMimeData foreign;
  foreign.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside / "x.eml")),
                   QUrl::fromLocalFile(QString::fromStdString(outside / "notes.txt"))});
  Service.Drop(*target, foreign, TDropAction::Copy);
  EXPECT_EQ(Subjects(target->MesgItems()), std::vector<std::string>{"outside"});
  EXPECT_EQ(ReadAll(outside / "x.eml"), Message("outside"));  // a copy keeps the file

  // A message offered only as data.
  QMimeData data;
  data.setData(QStringLiteral("message/rfc822"), QByteArray::fromStdString(Message("data")));
  Service.Drop(*target, data, TDropAction::Copy);
  EXPECT_EQ(Subjects(target->MesgItems()), (std::vector<std::string>{"data", "outside"}));
}

// Clipboard data that counts the reads of each format: another program's
// clipboard is fetched from it per read.
class TCountingMimeData : public QMimeData {
 public:
  mutable std::map<QString, int> Reads;

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    ++Reads[format];
    return QMimeData::retrieveData(format, type);
  }
};

TEST_F(VirtualDrop, APasteReadsTheClipboardsFilesOnceAndNotTheMessageItDoesNotTake) {
  TTempDir outside;
  WriteAll(outside / "x.eml", Message("outside"));
  auto target = MemoryList({});
  auto* data = new TCountingMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(outside / "x.eml"))});
  data->setData(QStringLiteral("message/rfc822"), QByteArray::fromStdString(Message("data")));
  QApplication::clipboard()->setMimeData(data);
  ASSERT_EQ(QApplication::clipboard()->mimeData(), data);
  target->Paste();
  EXPECT_EQ(Subjects(target->MesgItems()), std::vector<std::string>{"outside"});
  EXPECT_EQ(data->Reads[QStringLiteral("text/uri-list")], 1);
  EXPECT_EQ(data->Reads[QStringLiteral("message/rfc822")], 0);
}

TEST_F(VirtualDrop, DroppedFilesAreCopiedIntoAFolderAndTheirOwnFolderIsRefused) {
  TTempDir outside, folder;
  WriteAll(outside / "x.eml", Message("x"));
  WriteAll(folder / "mine.eml", Message("mine"));
  auto target = FolderList(folder.Path());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside / "x.eml"))});
  Service.Drop(*target, files, TDropAction::Copy);
  EXPECT_EQ(ReadAll(folder / "x.eml"), Message("x"));
  EXPECT_EQ(ReadAll(outside / "x.eml"), Message("x"));

  QStringList shown;
  SetMessageBoxAnswerer([&](const TTntMessageForm& box) {
    shown << box.MessageLabel()->text();
    return static_cast<int>(mrOk);
  });
  QMimeData own;
  own.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder / "mine.eml"))});
  Service.Drop(*target, own, TDropAction::Move);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(ToQString(SectionText(29, TLangSection::Error))));
  EXPECT_EQ(ReadAll(folder / "mine.eml"), Message("mine"));
}

// The list under the cursor decides how it takes the drop.
TEST_F(VirtualDrop, ADragIsTakenOnlyByAListWhoseStoreTakesDrops) {
  auto list = MemoryList({"a"});
  auto other = MemoryList({});
  Select(*list, {0});
  list->Copy();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  auto enter = [&](TMesgListView& view) {
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(enter(*other));

  auto readOnly = std::make_unique<TMesgListView>();
  readOnly->SetItems(std::make_unique<TMesgItems>());
  Service.SetDropTarget(*readOnly, true);
  EXPECT_FALSE(enter(*readOnly));
}

// A move of own messages is carried out by the drop: the source list loses
// what the target took, whether a few handed over at once, many read back
// from their files or written into a folder by the copier, dragged or cut
// and pasted. The drag is shown a move but told of a copy once dropped, so
// it never removes them all itself.
TEST_F(VirtualDrop, AMoveOfOwnMessagesRemovesFromTheSourceWhatTheTargetTook) {
  constexpr std::size_t kMany = TVirtualDrop::kWriteOnWorkerFrom;
  const struct {
    std::size_t Count;
    bool ToFolder;
    bool Cut;
  } cases[] = {{2, false, false}, {kMany, false, false}, {2, true, false},
               {2, false, true},  {kMany, false, true},  {kMany, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " folder " << c.ToFolder << " cut " << c.Cut);
    const TTempDir folder;
    std::vector<std::string> subjects;
    for (std::size_t i = 0; i < c.Count; ++i) subjects.push_back("m" + std::to_string(i));
    auto source = MemoryList(subjects);
    auto target = c.ToFolder ? FolderList(folder.Path()) : MemoryList({});
    std::vector<int> rows(subjects.size());
    std::iota(rows.begin(), rows.end(), 0);
    Select(*source, rows);
    if (c.Cut) {
      source->Cut();
      target->Paste();
    } else {
      source->Copy();  // prepares them as a drag does
      const QMimeData* data = QApplication::clipboard()->mimeData();
      // Shift proposes a move.
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            Qt::ShiftModifier);
      QCoreApplication::sendEvent(target->viewport(), &enter);
      EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
      QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                      Qt::ShiftModifier);
      QCoreApplication::sendEvent(target->viewport(), &drop);
      EXPECT_TRUE(drop.isAccepted());
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    EXPECT_TRUE(test::WaitFor([&] { return source->MesgItems().Count() == 0; }));
    const std::size_t arrived = c.ToFolder ? FileNames(folder.Path()).size()
                                           : static_cast<std::size_t>(target->MesgItems().Count());
    EXPECT_EQ(arrived, c.Count);
  }
}

// Only what the target took leaves the source: a message whose name is
// taken in the folder and skipped stays, and so do the messages after a
// list's failure. A cut moves once: a second paste copies.
TEST_F(VirtualDrop, AMessageAMoveDidNotDeliverStaysInTheSource) {
  SetMessageBoxAnswerer([](const TTntMessageForm&) { return static_cast<int>(mrIgnore); });
  TTempDir folder;
  WriteAll(folder / "b.eml", "kept");
  auto source = MemoryList({"a", "b", "c"});
  auto toFolder = FolderList(folder.Path());
  Select(*source, {0, 1, 2});
  source->Cut();
  toFolder->Paste();
  EXPECT_EQ(Subjects(source->MesgItems()), std::vector<std::string>{"b"});
  EXPECT_EQ(ReadAll(folder / "b.eml"), "kept");
  EXPECT_EQ(FileNames(folder.Path()), (std::vector<std::string>{"a.eml", "b.eml", "c.eml"}));

  // A list whose store fails on the second message it is handed.
  auto failing = MemoryList({});
  auto items = std::make_unique<TRecordingItems>();
  items->FailAt = 1;
  failing->SetItems(std::move(items));
  auto others = MemoryList({"x", "y", "z"});
  Select(*others, {0, 1, 2});
  others->Cut();
  failing->Paste();
  EXPECT_EQ(Subjects(others->MesgItems()), (std::vector<std::string>{"y", "z"}));
  auto copyTarget = MemoryList({});
  copyTarget->Paste();
  EXPECT_EQ(Subjects(others->MesgItems()), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(copyTarget->MesgItems().Count(), 3);
}

// The messages written out for other programs stay while a paste may read
// them, and go with the service at exit.
TEST_F(VirtualDrop, TheFilesWrittenForADragGoAtExit) {
  std::string written;
  {
    TVirtualDrop service;
    SetMesgDragService(&service);
    auto list = MemoryList({"a"});
    Select(*list, {0});
    list->Copy();
    written = QApplication::clipboard()->mimeData()->urls().value(0).toLocalFile().toStdString();
    EXPECT_EQ(ReadAll(written), Message("a"));
    SetMesgDragService(&Service);
  }
  EXPECT_FALSE(std::filesystem::exists(written));
}

}  // namespace
}  // namespace quenby
